#pragma once

#include "engine/desktop_notifications.h"
#include "engine/plugin_registry.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

// Desktop notifications over the freedesktop.org notification service on the session
// bus. A click on the notification arrives as its "default" action, a button as the
// action named by the button's index.
class DesktopNotificationsPlugin : public QObject, public DesktopNotifications {
    Q_OBJECT
public:
    explicit DesktopNotificationsPlugin(QDBusConnection bus = QDBusConnection::sessionBus());
    ~DesktopNotificationsPlugin() override;

    static void registerWithRegistrar(PluginRegistrar& registrar);

    QCoro::Task<> setup(const QString& appName) override;
    QCoro::Task<> show(DesktopNotification notification) override;

    // How long show() waits for the notification server's answer before it fails.
    static constexpr int replyTimeoutMs = 2000;
    // How many open notifications are remembered for their clicks; the oldest goes first.
    static constexpr int maxRemembered = 50;
    int rememberedCount() const { return int(_open.size()); }

private slots:
    void _onActionInvoked(uint id, const QString& actionKey);
    void _onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection _bus;
    QString _appName;
    bool _subscribed = false;
    void _remember(uint id, DesktopNotification notification);

    // The notifications the server has taken and not yet reported closed, by its id, and
    // their ids oldest first. A server that never reports closes must not make this grow
    // with every call.
    QHash<uint, DesktopNotification> _open;
    QList<uint> _openOrder;
};
