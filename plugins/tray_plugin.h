#pragma once

#include "engine/plugin_registry.h"
#include "engine/tray.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

// The tray over QSystemTrayIcon: a StatusNotifierItem where the desktop offers one, an
// XEmbed tray icon otherwise. The icon shows up whenever a tray host runs, also one that
// starts later.
class TrayPlugin : public QObject, public Tray {
    Q_OBJECT
public:
    TrayPlugin();
    ~TrayPlugin() override;

    static void registerWithRegistrar(PluginRegistrar& registrar);

    QCoro::Task<> setup(const QString& iconPath, const QString& toolTip,
                        const QString& title) override;
    QCoro::Task<bool> isHostRunning() override;
    QCoro::Task<> setContextMenu(QList<TrayMenuItem> items) override;
    void setEventHandler(std::function<void(const QString& eventName)> handler) override;
    QCoro::Task<> popUpContextMenu() override;
    QCoro::Task<> setToolTip(const QString& toolTip) override;
    QCoro::Task<> destroy() override;

    // For tests: the Qt objects behind the tray.
    QSystemTrayIcon* trayIcon() const { return _icon.get(); }
    QMenu* contextMenu() const { return _menu.get(); }

private:
    void _onActivated(QSystemTrayIcon::ActivationReason reason);

    std::unique_ptr<QSystemTrayIcon> _icon;
    std::unique_ptr<QMenu> _menu;
    std::function<void(const QString&)> _eventHandler;
};
