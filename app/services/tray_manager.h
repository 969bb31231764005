#pragma once

#include "app/services/connection_status.h"
#include "engine/tray.h"

#include <QList>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

class AssetBundle;
class StandardDirectories;

// The program's tray icon: its tooltip follows the connection status, and its clicks and
// menu entries call the callbacks the root has set. It decides nothing itself; an entry
// whose callback is unset does nothing.
class TrayManager {
public:
    // The number "Test: Simulate Call" announces.
    static const QString kSimulatedCallNumber;

    TrayManager(Tray& tray, AssetBundle& assets, StandardDirectories& directories);

    std::function<void()> onToggleWindow;
    std::function<void()> onOpenSettings;
    std::function<void()> onReconnect;
    std::function<void()> onQuit;
    std::function<void(const QString& phoneNumber)> onSimulateCall;

    // Puts the icon with the first tooltip into the tray, attaches the menu and starts
    // taking tray events. Never throws: a failure is logged and the rest is skipped.
    QCoro::Task<> initialize();
    // True when initialize() found no tray host running: the icon shows up only once one
    // starts, and until then the tray reaches nothing.
    bool startedWithoutTrayHost() const { return _startedWithoutTrayHost; }
    // Shows `status` in the tooltip. Throws when the tray fails.
    QCoro::Task<> updateStatus(ConnectionStatus status);
    // Removes the icon. Throws when the tray fails.
    QCoro::Task<> dispose();

    static QString toolTipFor(ConnectionStatus status);

private:
    // Copies the icon into the temporary directory and returns the copy's path, or the
    // empty text when that failed (which is logged).
    QCoro::Task<QString> _getIconPath();
    QList<TrayMenuItem> _menuItems();
    void _handleTrayEvent(const QString& eventName);

    Tray& _systemTray;
    AssetBundle& _assets;
    StandardDirectories& _directories;
    bool _startedWithoutTrayHost = false;
};
