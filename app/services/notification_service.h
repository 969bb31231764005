#pragma once

#include "app/core/alive_guard.h"
#include "app/core/clock.h"
#include "app/models/incoming_call.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class DesktopNotifications;

// Announces incoming calls by desktop notifications and reports clicks on them (or on
// their "View Details" button) through the click callback.
class NotificationService {
public:
    explicit NotificationService(DesktopNotifications& notifications,
                                 Clock& clock = Clock::system());
    ~NotificationService();
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    // Sets the desktop facility up once; later calls return at once. A failed set-up
    // throws and is tried again by the next call.
    QCoro::Task<> initialize();

    // Shows the notification for `call`, titled with `displayName` when given. Returns
    // whether the desktop took it; a notification that could not be shown is logged and
    // gives false, so that the owner can announce the call another way. The one failure
    // passed on is that of the first-use set-up.
    QCoro::Task<bool> showIncomingCallNotification(IncomingCall call,
                                                   std::optional<QString> displayName);

    // Called on a click on any notification of this service or on its button. Read when
    // the click arrives, so a click on an older notification reaches the callback set last.
    void setOnNotificationClicked(std::function<void()> callback);

private:
    DesktopNotifications& _notifications;
    Clock& _clock;
    bool _initialized = false;
    std::function<void()> _onNotificationClicked;
    // Running operations and the notifications' callbacks may outlive the service; they
    // do nothing once it is gone.
    AliveGuard _alive;
};
