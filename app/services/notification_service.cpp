/*
 * Shows incoming-call desktop notifications and forwards clicks on them. `initialize` sets the
 * desktop facility up under the application name, once. `showIncomingCallNotification` runs that
 * set-up on first use, then builds one notification with a title, the formatted phone number and a
 * single "View Details" button, and hands it to the desktop. After each wait, and inside every
 * click callback, an `AliveGuard` token is checked first, so code resumed or called after the
 * service is destroyed returns without touching it.
 */
#include "app/services/notification_service.h"

#include "app/core/exception_type.h"
#include "app/core/log.h"
#include "engine/desktop_notifications.h"

#include <exception>
#include <typeinfo>
#include <utility>

namespace {

const QString appName = QStringLiteral("Tesmarin Brevlok");

}  // namespace

NotificationService::NotificationService(DesktopNotifications& notifications, Clock& clock)
    : _notifications(notifications), _clock(clock) {}

NotificationService::~NotificationService() = default;

void NotificationService::setOnNotificationClicked(std::function<void()> callback) {
    _onNotificationClicked = std::move(callback);
}

QCoro::Task<> NotificationService::initialize() {
    if (_initialized) {
        co_return;
    }
    const AliveGuard::Token alive = _alive.token();
    co_await _notifications.setup(appName);
    // The service may have been destroyed during `setup`. The token stays valid after that, so
    // this returns before `_initialized` is written.
    if (!alive.alive()) {
        co_return;
    }
    _initialized = true;
    logLine(QStringLiteral("[Notification] Service initialized"));
}

QCoro::Task<bool> NotificationService::showIncomingCallNotification(
    IncomingCall call, std::optional<QString> displayName) {
    const AliveGuard::Token alive = _alive.token();
    if (!_initialized) {
        co_await initialize();  // a failure here ends this call; the next one tries again
        if (!alive.alive()) {
            co_return false;
        }
    }

    // Picks the first name that is present: `displayName`, then the call's caller name, then fixed
    // text. For example, no `displayName` and a caller name of "Ana" gives the title "Ana".
    const QString title = displayName         ? *displayName
                          : call.callerName() ? *call.callerName()
                                              : QStringLiteral("Incoming Call");
    const QString body = call.formattedPhone();
    logLine(QStringLiteral("[Notification] Creating notification: title=\"") + title +
            QStringLiteral("\", body=\"") + body + QStringLiteral("\""));

    DesktopNotification notification;
    // Two notifications made within the same millisecond get the same identifier.
    notification.identifier = QStringLiteral("call_") + QString::number(_clock.nowMillis());
    notification.title = title;
    notification.body = body;
    notification.silent = false;
    notification.actions = {
        NotificationAction{QStringLiteral("button"), QStringLiteral("View Details")}};
    notification.onShow = [title] { logLine(QStringLiteral("[Notification] Shown: ") + title); };
    notification.onClose = [](NotificationCloseReason reason) {
        logLine(QStringLiteral("[Notification] Closed: ") + toString(reason));
    };
    // Both clicks read the callback when they arrive, not when the notification was made.
    const auto reportClick = [this, alive] {
        if (alive.alive() && _onNotificationClicked) {
            const auto callback = _onNotificationClicked;  // may reassign itself
            callback();
        }
    };
    notification.onClick = [reportClick] {
        logLine(QStringLiteral("[Notification] Clicked"));
        reportClick();
    };
    // The index is only logged. A button click and a body click both reach the same callback.
    notification.onClickAction = [reportClick](int actionIndex) {
        logLine(QStringLiteral("[Notification] Action clicked: ") + QString::number(actionIndex));
        reportClick();
    };

    try {
        // Nothing of the service is touched after this wait but through `alive`.
        co_await _notifications.show(std::move(notification));
        logLine(QStringLiteral("[Notification] show() completed successfully"));
        co_return true;
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[Notification] ERROR showing notification: ") +
                QString::fromUtf8(error.what()));
        // A `std::exception` is logged with its message and its dynamic type. Anything else thrown
        // is caught below and logged by type alone.
        logLine(QStringLiteral("[Notification] Stack: ") + describeExceptionType(typeid(error)));
    } catch (...) {
        logLine(QStringLiteral("[Notification] ERROR showing notification: unknown error"));
        logLine(QStringLiteral("[Notification] Stack: ") + describeCurrentExceptionType());
    }
    // Reached only when `show` threw, in either catch branch, so the owner can announce the call
    // another way.
    co_return false;
}
