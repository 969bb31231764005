#include "plugins/preferences_plugin.h"

PreferencesPlugin::PreferencesPlugin() : _settings(std::make_unique<QSettings>()) {}

PreferencesPlugin::PreferencesPlugin(const QString& fileName)
    : _settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

void PreferencesPlugin::registerWithRegistrar(PluginRegistrar& registrar) {
    registrar.publish<Preferences>(std::make_shared<PreferencesPlugin>());
}

QVariant PreferencesPlugin::value(const QString& key) {
    return _settings->value(key);
}

void PreferencesPlugin::setValue(const QString& key, const QVariant& value) {
    _settings->setValue(key, value);
}

void PreferencesPlugin::remove(const QString& key) {
    _settings->remove(key);
}

QStringList PreferencesPlugin::keys() {
    return _settings->allKeys();
}
