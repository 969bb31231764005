#pragma once

#include "app/core/clock.h"
#include "engine/desktop_notifications.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <optional>

// A desktop that records what it is asked to do. Tests make its operations fail or hold
// set-ups back, and play the user's side by firing a shown notification's callbacks.
class FakeDesktopNotifications final : public QObject, public DesktopNotifications {
    Q_OBJECT
public:
    QCoro::Task<> setup(const QString& appName) override;
    QCoro::Task<> show(DesktopNotification notification) override;

    // The application name of every set-up asked for, failed ones included.
    QStringList setupRequests;
    int completedSetups = 0;
    // Every notification the desktop took, in order; failed shows are not among them.
    QList<DesktopNotification> shown;
    int showRequests = 0;

    // While set, set-ups (or shows) throw std::runtime_error with this text.
    std::optional<QString> failSetupWith;
    std::optional<QString> failShowWith;

    // While set, shows get no answer and fail once `limit` has passed on `clock`, as they do
    // when the notification server takes the call and never replies.
    struct NoAnswer {
        Clock* clock;
        std::chrono::milliseconds limit;
    };
    std::optional<NoAnswer> leaveShowsUnanswered;

    // While true, set-ups wait until releaseSetups() before they complete (or fail).
    bool holdSetups = false;
    void releaseSetups();

    // The desktop's callbacks of the notification shown as number `index` (0 first).
    void reportShown(int index);
    void reportClosed(int index, NotificationCloseReason reason);
    void click(int index);
    void clickAction(int index, int actionIndex);

signals:
    void setupsReleased();
};
