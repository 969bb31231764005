#include "plugins/desktop_notifications_plugin.h"

#include "engine/engine_log.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <QVariantMap>

#include <qcoro/qcorodbuspendingcall.h>

#include <stdexcept>

namespace {

const QString notificationService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationPath = QStringLiteral("/org/freedesktop/Notifications");
const QString notificationInterface = QStringLiteral("org.freedesktop.Notifications");
const QString clickActionKey = QStringLiteral("default");

NotificationCloseReason closeReason(uint reason) {
    switch (reason) {
        case 1:
            return NotificationCloseReason::expired;
        case 2:
            return NotificationCloseReason::dismissedByUser;
        case 3:
            return NotificationCloseReason::closedByApplication;
        default:
            return NotificationCloseReason::unknown;
    }
}

// Servers may read markup in the body (and some in the summary); the texts come from
// outside, so they must show as written.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

}  // namespace

DesktopNotificationsPlugin::DesktopNotificationsPlugin(QDBusConnection bus)
    : _bus(std::move(bus)) {}

DesktopNotificationsPlugin::~DesktopNotificationsPlugin() = default;

void DesktopNotificationsPlugin::registerWithRegistrar(PluginRegistrar& registrar) {
    registrar.publish<DesktopNotifications>(std::make_shared<DesktopNotificationsPlugin>());
}

QCoro::Task<> DesktopNotificationsPlugin::setup(const QString& appName) {
    if (!_bus.isConnected()) {
        throw std::runtime_error("No D-Bus session bus: " +
                                 _bus.lastError().message().toStdString());
    }
    if (!_subscribed) {
        // Only the owner of the notification service may report clicks and closes.
        const bool actions = _bus.connect(notificationService, notificationPath,
                                          notificationInterface, QStringLiteral("ActionInvoked"),
                                          this, SLOT(_onActionInvoked(uint, QString)));
        const bool closes = _bus.connect(
            notificationService, notificationPath, notificationInterface,
            QStringLiteral("NotificationClosed"), this, SLOT(_onNotificationClosed(uint, uint)));
        if (!actions || !closes) {
            throw std::runtime_error("Cannot follow the notification service's signals: " +
                                     _bus.lastError().message().toStdString());
        }
        _subscribed = true;
    }
    _appName = appName;
    co_return;
}

QCoro::Task<> DesktopNotificationsPlugin::show(DesktopNotification notification) {
    if (!_subscribed) {
        throw std::logic_error("Desktop notifications are not set up");
    }
    QStringList actions{clickActionKey, QStringLiteral("Open")};
    for (qsizetype index = 0; index < notification.actions.size(); ++index) {
        actions << QString::number(index) << notification.actions[index].text;
    }
    QString body = escaped(notification.body);
    if (notification.subtitle && !notification.subtitle->isEmpty()) {
        body = escaped(*notification.subtitle) + QLatin1Char('\n') + body;
    }
    QVariantMap hints;
    if (notification.silent) {
        hints.insert(QStringLiteral("suppress-sound"), true);
    }

    QDBusMessage call = QDBusMessage::createMethodCall(
        notificationService, notificationPath, notificationInterface, QStringLiteral("Notify"));
    call << _appName << uint(0) << QString() << escaped(notification.title) << body << actions
         << hints << int(-1);

    QPointer<DesktopNotificationsPlugin> self(this);
    // A server that takes the call and never answers must not hold the caller for the
    // bus's default of 25 seconds.
    const QDBusMessage reply = co_await _bus.asyncCall(call, replyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        throw std::runtime_error("The notification service refused the notification: " +
                                 reply.errorMessage().toStdString());
    }
    const QList<QVariant> arguments = reply.arguments();
    if (arguments.isEmpty() || !arguments.first().canConvert<uint>()) {
        throw std::runtime_error("The notification service sent no notification id");
    }
    if (!self) {
        co_return;
    }
    const uint id = arguments.first().toUInt();
    const std::function<void()> onShow = notification.onShow;
    _remember(id, std::move(notification));
    if (onShow) {
        onShow();
    }
}

void DesktopNotificationsPlugin::_remember(uint id, DesktopNotification notification) {
    _openOrder.removeOne(id);  // a server may hand out an id again once it is closed
    _open.insert(id, std::move(notification));
    _openOrder.append(id);
    while (_openOrder.size() > maxRemembered) {
        _open.remove(_openOrder.takeFirst());
    }
}

void DesktopNotificationsPlugin::_onActionInvoked(uint id, const QString& actionKey) {
    const auto found = _open.constFind(id);
    if (found == _open.constEnd()) {
        // Closed, forgotten as one of the oldest, or another program's notification.
        engineLog(QStringLiteral("[Notification] Click on a notification no longer remembered: ") +
                  QString::number(id));
        return;
    }
    // Copies: a callback may show or close notifications and so change _open.
    if (actionKey == clickActionKey) {
        const std::function<void()> onClick = found->onClick;
        if (onClick) {
            onClick();
        }
        return;
    }
    bool isIndex = false;
    const int index = actionKey.toInt(&isIndex);
    if (isIndex && index >= 0 && index < found->actions.size()) {
        const std::function<void(int)> onClickAction = found->onClickAction;
        if (onClickAction) {
            onClickAction(index);
        }
    }
}

void DesktopNotificationsPlugin::_onNotificationClosed(uint id, uint reason) {
    _openOrder.removeOne(id);
    const DesktopNotification closed = _open.take(id);
    if (closed.onClose) {
        closed.onClose(closeReason(reason));
    }
}
