#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

class QWidget;

// What one plug-in gets from the engine when it registers: the engine's view (whose
// window() is the host's main window) and the place to publish its facility.
class PluginRegistrar {
public:
    PluginRegistrar(const PluginRegistrar&) = delete;
    PluginRegistrar& operator=(const PluginRegistrar&) = delete;

    const QString& pluginName() const { return _pluginName; }
    QWidget* view() const { return _view; }

    // Makes `facility` the one the application finds under this plug-in's name, as the
    // interface type `Facility`. A later call replaces it.
    template <class Facility>
    void publish(std::shared_ptr<Facility> facility) {
        _facility = std::move(facility);
        _facilityType = &typeid(Facility);
    }

private:
    friend class PluginRegistry;
    PluginRegistrar(QString pluginName, QWidget* view)
        : _pluginName(std::move(pluginName)), _view(view) {}

    QString _pluginName;
    QWidget* _view;
    std::shared_ptr<void> _facility;
    const std::type_info* _facilityType = nullptr;
};

// The plug-ins by name, in the order they registered. The host registers them; the
// application looks its facilities up here.
class PluginRegistry {
public:
    explicit PluginRegistry(QWidget* view = nullptr) : _view(view) {}
    virtual ~PluginRegistry();
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;

    // The registrar for a new plug-in. Throws std::logic_error when a plug-in of that
    // name has registered already.
    PluginRegistrar& registrarForPlugin(const QString& pluginName);

    QStringList pluginNames() const;
    bool hasPlugin(const QString& pluginName) const;

    // The facility published under `pluginName` as `Facility`, or null when there is
    // none or it was published as another interface.
    template <class Facility>
    std::shared_ptr<Facility> facility(const QString& pluginName) const {
        const PluginRegistrar* registrar = _find(pluginName);
        if (registrar == nullptr || registrar->_facilityType == nullptr ||
            *registrar->_facilityType != typeid(Facility)) {
            return nullptr;
        }
        return std::static_pointer_cast<Facility>(registrar->_facility);
    }

    // As facility(), but a missing facility is an error (std::runtime_error).
    template <class Facility>
    std::shared_ptr<Facility> requireFacility(const QString& pluginName) const {
        if (auto found = facility<Facility>(pluginName)) {
            return found;
        }
        throw std::runtime_error("No plug-in facility registered as " + pluginName.toStdString());
    }

protected:
    void setRegistryView(QWidget* view) { _view = view; }

private:
    const PluginRegistrar* _find(const QString& pluginName) const;

    QWidget* _view;
    std::vector<std::unique_ptr<PluginRegistrar>> _registrars;
};
