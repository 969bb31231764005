#pragma once

#include "engine/app_host.h"
#include "engine/asset_bundle.h"
#include "engine/plugin_registry.h"

#include <QLibrary>
#include <QPointer>
#include <QWidget>

// Where the engine finds the application: its library and its assets.
struct EngineProject {
    QString appLibraryPath;
    QString assetsDirectory;

    // Beside the running program: <dir>/../lib/<program>/libApp.so and
    // <dir>/../share/<program>/, where <dir> holds the program and <program> is its name.
    static EngineProject defaultProject();
};

// The engine's view: it loads the application library when it is made, is the registry
// the host's plug-ins register with, and runs the application's entry point from the
// event loop, so that the plug-ins the host registers right after making it are all
// there. The application's root widget fills it.
class ViewController : public QWidget, public PluginRegistry, public AppHost {
    Q_OBJECT
public:
    explicit ViewController(EngineProject project = EngineProject::defaultProject(),
                            QWidget* parent = nullptr);
    ~ViewController() override;

    PluginRegistry& pluginRegistry() override { return *this; }
    void setRootWidget(QWidget* root) override;
    AssetBundle& assetBundle() override { return _assets; }

    QWidget* rootWidget() const { return _root; }
    bool isAppStarted() const { return _appStarted; }

signals:
    // The application could not be loaded or started; the reason has been logged.
    void appFailed(const QString& reason);

private:
    void _runApp();
    void _fail(const QString& reason);

    EngineProject _project;
    QLibrary _library;
    DirectoryAssetBundle _assets;
    QPointer<QWidget> _root;
    bool _appStarted = false;
};
