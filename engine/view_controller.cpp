/*
 * Builds the engine's view. The constructor loads the application library, then queues either the
 * start or the failure report on the event loop, so callers can connect appFailed and register
 * plug-ins first. _runApp resolves the entry symbol, logs the plug-in names and calls the entry
 * with this view as its host. setRootWidget installs the application's widget inside the view's
 * margin-free layout.
 */
#include "engine/view_controller.h"

#include "engine/engine_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

AppHost::~AppHost() = default;

EngineProject EngineProject::defaultProject() {
    const QString programDirectory = QCoreApplication::applicationDirPath();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // For a program named tool in /opt/x/bin, this gives /opt/x/lib/tool/libApp.so and
    // /opt/x/share/tool, because cleanPath folds away the bin/.. step.
    return EngineProject{
        QDir::cleanPath(programDirectory + QStringLiteral("/../lib/") + program +
                        QStringLiteral("/libApp.so")),
        QDir::cleanPath(programDirectory + QStringLiteral("/../share/") + program),
    };
}

ViewController::ViewController(EngineProject project, QWidget* parent)
    : QWidget(parent),
      PluginRegistry(this),
      _project(std::move(project)),
      _library(_project.appLibraryPath),
      _assets(_project.assetsDirectory) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    if (!_library.load()) {
        const QString reason = _library.errorString();
        // Reported from the event loop, like a start, so that whoever made the view can
        // still connect to appFailed.
        QTimer::singleShot(0, this, [this, reason] { _fail(reason); });
        return;
    }
    QTimer::singleShot(0, this, [this] { _runApp(); });
}

ViewController::~ViewController() {
    // The root widget's code lives in the application library, which stays loaded for
    // the life of the process: delete the widget while its code is certainly there.
    delete _root;
}

void ViewController::setRootWidget(QWidget* root) {
    if (_root == root) {
        return;
    }
    // The old root is deleted, not just detached. If it was already deleted elsewhere, the
    // QPointer reads null and this delete does nothing.
    delete _root;
    _root = root;
    if (root != nullptr) {
        root->setParent(this);
        layout()->addWidget(root);
        root->show();
    }
}

void ViewController::_runApp() {
    auto entry = reinterpret_cast<AppEntryPoint>(_library.resolve(appEntrySymbol));
    if (entry == nullptr) {
        _fail(_library.errorString());
        return;
    }
    engineLog(QStringLiteral("[Engine] Starting %1 with plug-ins: %2")
                  .arg(_project.appLibraryPath, pluginNames().join(QStringLiteral(", "))));
    // Set before the call, so isAppStarted() reports true even when the entry point throws.
    _appStarted = true;
    try {
        entry(this);
    } catch (const std::exception& error) {
        engineLog(QStringLiteral("[Engine] The App's entry point failed: ") +
                  QString::fromUtf8(error.what()));
    }
}

void ViewController::_fail(const QString& reason) {
    engineLog(QStringLiteral("[Engine] Cannot start the App from ") + _project.appLibraryPath +
              QStringLiteral(": ") + reason);
    emit appFailed(reason);
}
