/*
 * Notification fake that records requests and counts completions. Optional fields make set-up or
 * show fail. holdSetups suspends set-up until releaseSetups() emits setupsReleased.
 */
#include "tests/support/fake_desktop_notifications.h"

#include <qcoro/qcorosignal.h>

#include <stdexcept>

QCoro::Task<> FakeDesktopNotifications::setup(const QString& appName) {
    setupRequests.append(appName);
    if (holdSetups) {
        // releaseSetups() clears holdSetups before emitting, so set-ups started later do not wait.
        co_await qCoro(this, &FakeDesktopNotifications::setupsReleased);
    }
    // Checked after the wait, so a held set-up can still fail once released.
    if (failSetupWith) {
        throw std::runtime_error(failSetupWith->toStdString());
    }
    ++completedSetups;
}

QCoro::Task<> FakeDesktopNotifications::show(DesktopNotification notification) {
    ++showRequests;
    if (leaveShowsUnanswered) {
        // Copied so that a test changing the field during the pause does not affect this show.
        const NoAnswer noAnswer = *leaveShowsUnanswered;
        co_await pauseFor(*noAnswer.clock, noAnswer.limit);
        throw std::runtime_error("No reply from the notification service in time");
    }
    if (failShowWith) {
        throw std::runtime_error(failShowWith->toStdString());
    }
    // Reached only when no failure was set, so shown holds successful shows only.
    shown.append(std::move(notification));
    co_return;
}

void FakeDesktopNotifications::releaseSetups() {
    holdSetups = false;
    emit setupsReleased();
}

// Each callback runs from a copy: it may lead to another notification being shown, which
// can move the list's elements.
void FakeDesktopNotifications::reportShown(int index) {
    if (auto callback = shown.at(index).onShow) {
        callback();
    }
}

// at() requires a valid index, so tests may only report on notifications in shown.
void FakeDesktopNotifications::reportClosed(int index, NotificationCloseReason reason) {
    if (auto callback = shown.at(index).onClose) {
        callback(reason);
    }
}

void FakeDesktopNotifications::click(int index) {
    if (auto callback = shown.at(index).onClick) {
        callback();
    }
}

void FakeDesktopNotifications::clickAction(int index, int actionIndex) {
    if (auto callback = shown.at(index).onClickAction) {
        callback(actionIndex);
    }
}
