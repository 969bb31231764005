/*
 * Gives each notification close reason its log text, qualified with the enum's name.
 */
#include "engine/desktop_notifications.h"

DesktopNotifications::~DesktopNotifications() = default;

QString toString(NotificationCloseReason reason) {
    switch (reason) {
        case NotificationCloseReason::expired:
            return QStringLiteral("NotificationCloseReason.expired");
        case NotificationCloseReason::dismissedByUser:
            return QStringLiteral("NotificationCloseReason.dismissedByUser");
        case NotificationCloseReason::closedByApplication:
            return QStringLiteral("NotificationCloseReason.closedByApplication");
        // unknown, and any value outside the enum, falls through to the closing return.
        case NotificationCloseReason::unknown:
            break;
    }
    return QStringLiteral("NotificationCloseReason.unknown");
}
