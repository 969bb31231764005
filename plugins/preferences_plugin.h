#pragma once

#include "engine/plugin_registry.h"
#include "engine/preferences.h"

#include <QSettings>

#include <memory>

// Preferences in the application's QSettings file.
class PreferencesPlugin : public Preferences {
public:
    PreferencesPlugin();
    // For tests: preferences kept in the given file.
    explicit PreferencesPlugin(const QString& fileName);

    static void registerWithRegistrar(PluginRegistrar& registrar);

    QVariant value(const QString& key) override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    QStringList keys() override;

private:
    std::unique_ptr<QSettings> _settings;
};
