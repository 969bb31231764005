/*
 * Puts the program's icon into the system tray and keeps its tooltip in step with the connection
 * status. initialize() runs its steps in a fixed order: it copies the bundled icon to the
 * temporary directory, sets up the tray with the disconnected tooltip, checks for a tray host,
 * attaches the menu and only then takes tray events. Menu entries and clicks only forward to the
 * public callbacks. Unlike initialize(), updateStatus() and dispose() let tray failures reach
 * their caller.
 */
#include "app/services/tray_manager.h"

#include "app/core/detached_task.h"
#include "app/core/exception_type.h"
#include "app/core/log.h"
#include "app/core/private_file.h"
#include "engine/asset_bundle.h"
#include "engine/standard_directories.h"
#include "engine/tray.h"

#include <exception>
#include <typeinfo>

const QString TrayManager::kSimulatedCallNumber = QStringLiteral("0412345678");

namespace {

const QString kIconAsset = QStringLiteral("assets/tray_icon.png");
// A fixed name, so each initialization writes the icon to the same path in the temporary
// directory.
const QString kIconFileName = QStringLiteral("tray_icon.png");

}  // namespace

TrayManager::TrayManager(Tray& tray, AssetBundle& assets, StandardDirectories& directories)
    : _systemTray(tray), _assets(assets), _directories(directories) {}

// The disconnected case breaks out to the final return, which also answers any value outside the
// listed cases.
QString TrayManager::toolTipFor(ConnectionStatus status) {
    switch (status) {
        case ConnectionStatus::connecting:
            return QStringLiteral("Tesmarin Brevlok - Connecting...");
        case ConnectionStatus::connected:
            return QStringLiteral("Tesmarin Brevlok - Connected");
        case ConnectionStatus::reconnecting:
            return QStringLiteral("Tesmarin Brevlok - Reconnecting...");
        case ConnectionStatus::disconnected:
            break;
    }
    return QStringLiteral("Tesmarin Brevlok - Disconnected");
}

QCoro::Task<QString> TrayManager::_getIconPath() {
    try {
        // A failed load or write throws into the catch below, so the caller gets the empty path
        // instead of an exception.
        const QByteArray icon = co_await _assets.load(kIconAsset);
        const QString path = _directories.temporaryDirectory() + QLatin1Char('/') + kIconFileName;
        // Each note that the write reports is logged on its own line.
        for (const QString& note : PrivateFile(path).write(icon)) {
            logLine(QStringLiteral("[TrayManager] ") + note);
        }
        logLine(QStringLiteral("[TrayManager] Icon extracted to: ") + path);
        co_return path;
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[TrayManager] Failed to extract icon: ") +
                QString::fromUtf8(error.what()));
    }
    // Reached only through the catch; setup() then receives the empty path.
    co_return QString();
}

QCoro::Task<> TrayManager::initialize() {
    try {
        const QString iconPath = co_await _getIconPath();
        logLine(QStringLiteral("[TrayManager] Initializing system tray..."));
        co_await _systemTray.setup(iconPath, toolTipFor(ConnectionStatus::disconnected), QString());
        // The icon is set up all the same: the tray facility shows it once a host starts.
        _startedWithoutTrayHost = !(co_await _systemTray.isHostRunning());
        logLine(_startedWithoutTrayHost
                    ? QStringLiteral("[TrayManager] No system tray is running; the icon "
                                     "appears when one starts")
                    : QStringLiteral("[TrayManager] System tray initialized"));

        // Built before the co_await: g++ 12 destroys a capturing lambda that becomes a
        // std::function inside a co_await expression twice.
        QList<TrayMenuItem> menu = _menuItems();
        co_await _systemTray.setContextMenu(std::move(menu));
        logLine(QStringLiteral("[TrayManager] Context menu set"));

        // Registered last: if an earlier step throws, no handler is set and tray events go
        // unanswered.
        _systemTray.setEventHandler([this](const QString& name) { _handleTrayEvent(name); });
        logLine(QStringLiteral("[TrayManager] Event handler registered"));
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[TrayManager] Error initializing tray: ") +
                QString::fromUtf8(error.what()));
        // typeid of a reference to a polymorphic type gives the thrown object's dynamic type, not
        // std::exception.
        logLine(describeExceptionType(typeid(error)));
    }
}

QList<TrayMenuItem> TrayManager::_menuItems() {
    // The entries read the callbacks when chosen, so that an unset one does nothing.
    const auto call = [](const std::function<void()>& callback) {
        if (callback) {
            callback();
        }
    };
    return {
        TrayMenuItem::entry(QStringLiteral("Show Window"), [this, call] { call(onToggleWindow); }),
        TrayMenuItem::entry(QStringLiteral("Reconnect"), [this, call] { call(onReconnect); }),
        TrayMenuItem::separator(),
        TrayMenuItem::entry(QStringLiteral("Settings..."), [this, call] { call(onOpenSettings); }),
        TrayMenuItem::separator(),
        TrayMenuItem::entry(QStringLiteral("Test: Simulate Call"),
                            [this] {
                                // Checked at choice time, like the other entries; the fixed number
                                // is all the callback receives.
                                if (onSimulateCall) {
                                    onSimulateCall(kSimulatedCallNumber);
                                }
                            }),
        TrayMenuItem::separator(),
        TrayMenuItem::entry(QStringLiteral("Quit"), [this, call] { call(onQuit); }),
    };
}

void TrayManager::_handleTrayEvent(const QString& eventName) {
    logLine(QStringLiteral("[TrayManager] Tray event: ") + eventName);
    // Events other than click and right-click are only logged.
    if (eventName == QLatin1String("click")) {
        if (onToggleWindow) {
            onToggleWindow();
        }
    } else if (eventName == QLatin1String("right-click")) {
        // Started, not awaited: the menu opens while further events are handled.
        startDetached(_systemTray.popUpContextMenu(), QStringLiteral("[TrayManager]"));
    }
}

QCoro::Task<> TrayManager::updateStatus(ConnectionStatus status) {
    // No catch here: a tray failure propagates to whoever awaits this task.
    co_await _systemTray.setToolTip(toolTipFor(status));
}

QCoro::Task<> TrayManager::dispose() {
    co_await _systemTray.destroy();
}
