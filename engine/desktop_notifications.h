#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

// Why a notification went away, as the desktop reports it.
enum class NotificationCloseReason { expired, dismissedByUser, closedByApplication, unknown };

// Text form used in log lines, e.g. "NotificationCloseReason.dismissedByUser".
QString toString(NotificationCloseReason reason);

struct NotificationAction {
    QString type;  // "button"
    QString text;
};

// One desktop notification and the callbacks the facility calls for it.
struct DesktopNotification {
    QString identifier;
    QString title;
    std::optional<QString> subtitle;
    QString body;
    bool silent = false;
    QList<NotificationAction> actions;

    std::function<void()> onShow;
    std::function<void(NotificationCloseReason)> onClose;
    std::function<void()> onClick;
    std::function<void(int actionIndex)> onClickAction;
};

// The desktop-notification facility. Both operations complete once the desktop has
// taken the request and throw std::exception when it could not.
class DesktopNotifications {
public:
    virtual ~DesktopNotifications();

    virtual QCoro::Task<> setup(const QString& appName) = 0;
    // Takes the notification by value: the coroutine may outlive the caller's copy.
    virtual QCoro::Task<> show(DesktopNotification notification) = 0;
};
