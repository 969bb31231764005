/*
 * Keeps registrars in registration order and finds one by a linear name search, so each name can
 * register only once. Each new registrar gets the view the registry holds at that moment.
 */
#include "engine/plugin_registry.h"

PluginRegistry::~PluginRegistry() = default;

PluginRegistrar& PluginRegistry::registrarForPlugin(const QString& pluginName) {
    if (hasPlugin(pluginName)) {
        throw std::logic_error("Plug-in registered twice: " + pluginName.toStdString());
    }
    // Each registrar is heap-allocated and owned by the vector, so the returned reference stays
    // valid when the vector grows.
    _registrars.push_back(std::unique_ptr<PluginRegistrar>(new PluginRegistrar(pluginName, _view)));
    return *_registrars.back();
}

QStringList PluginRegistry::pluginNames() const {
    QStringList names;
    for (const auto& registrar : _registrars) {
        names.append(registrar->pluginName());
    }
    return names;
}

bool PluginRegistry::hasPlugin(const QString& pluginName) const {
    return _find(pluginName) != nullptr;
}

const PluginRegistrar* PluginRegistry::_find(const QString& pluginName) const {
    for (const auto& registrar : _registrars) {
        if (registrar->pluginName() == pluginName) {
            return registrar.get();
        }
    }
    return nullptr;
}
