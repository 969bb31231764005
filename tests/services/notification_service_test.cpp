/*
 * Tests the service that turns an incoming call into a desktop notification, run against a fake
 * desktop backend, a fake clock and a capture of the log. Each test goes through the fixture's
 * show(), which runs the service's coroutine to its end with runTask, returns any failure that
 * escaped it and records in `shown` whether the service reported the notification as shown. The
 * tests then check what the desktop received, how often set-up was requested, and the exact log
 * lines. The service holds the desktop and clock it was built with, so it must not outlive them.
 */
#include "app/services/notification_service.h"

#include "tests/support/fake_clock.h"
#include "tests/support/fake_desktop_notifications.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The timestamp is a default DateTime because nothing these tests check reads it; only the number
// and the optional caller name matter.
IncomingCall callFrom(const QString& number, std::optional<QString> callerName = std::nullopt) {
    return IncomingCall(number, DateTime(), std::move(callerName));
}

// Runs a show to its end: the failure that escaped it, or none; whether it was shown goes
// to `shown`.
std::optional<QString> runShow(QCoro::Task<bool> show, bool& shown) {
    // Reset first: if the task throws, the coroutine never assigns `result`, and the caller must
    // then see false rather than an earlier show's value.
    shown = false;
    // The coroutine lambda takes the task and the flag as parameters, not captures, so both live
    // in the coroutine frame; the flag is a reference to runShow's own parameter, which outlives
    // runTask.
    return runTask([](QCoro::Task<bool> task, bool& result) -> QCoro::Task<> {
        result = co_await std::move(task);
    }(std::move(show), shown));
}

class NotificationServiceTest : public ::testing::Test {
protected:
    std::optional<QString> show(const IncomingCall& call,
                                std::optional<QString> displayName = std::nullopt) {
        return runShow(service->showIncomingCallNotification(call, std::move(displayName)), shown);
    }

    bool shown = false;  // what the last show() reported

    FakeDesktopNotifications desktop;
    // The clock counts microseconds; identifiers use whole milliseconds, so 1'700'000'000'123'456
    // µs gives call_1700000000123, with the 456 µs dropped.
    FakeClock clock{1'700'000'000'123'456};
    LogCapture log;
    // Declared last, so it is destroyed first, before the desktop, clock and log it was built on.
    std::unique_ptr<NotificationService> service =
        std::make_unique<NotificationService>(desktop, clock);
};

// A display name that is present wins even when empty: the third case gives an empty title, not
// the caller name.
TEST_F(NotificationServiceTest, TitleIsTheDisplayNameElseTheCallerNameElseIncomingCall) {
    const struct {
        std::optional<QString> displayName;
        std::optional<QString> callerName;
        QString title;
    } cases[] = {
        {std::nullopt, std::nullopt, QStringLiteral("Incoming Call")},
        {std::nullopt, QStringLiteral("Ann"), QStringLiteral("Ann")},
        {QString(), QStringLiteral("Ann"), QString()},
        {QStringLiteral("Acme Ltd"), QStringLiteral("Ann"), QStringLiteral("Acme Ltd")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(show(callFrom(QStringLiteral("555"), c.callerName), c.displayName), std::nullopt);
        // The empty-list guard keeps a failed show from indexing an empty list; it then fails the
        // comparison instead.
        EXPECT_EQ(desktop.shown.isEmpty() ? QString() : desktop.shown.last().title, c.title);
        EXPECT_TRUE(log.contains(QStringLiteral("[Notification] Creating notification: title=\"") +
                                 c.title + QStringLiteral("\", body=\"555\"")));
    }
}

TEST_F(NotificationServiceTest, FirstCallSetsUpOnceAndShowsTheCallsNotification) {
    // The logged body shows the number reformatted: "(01) 2345 6789" becomes "0123 456 789", while
    // "+61 123 456 789" below is kept as given.
    ASSERT_EQ(show(callFrom(QStringLiteral("(01) 2345 6789"), QStringLiteral("Ann"))),
              std::nullopt);
    EXPECT_TRUE(shown);
    EXPECT_EQ(log.lines(),
              QStringList({QStringLiteral("[Notification] Service initialized"),
                           QStringLiteral("[Notification] Creating notification: title=\"Ann\", "
                                          "body=\"0123 456 789\""),
                           QStringLiteral("[Notification] show() completed successfully")}));

    ASSERT_EQ(desktop.shown.size(), 1);
    // This local `shown` hides the fixture's flag of the same name for the rest of the test.
    const DesktopNotification shown = desktop.shown.first();
    EXPECT_EQ(shown.identifier, QStringLiteral("call_1700000000123"));
    EXPECT_EQ(shown.body, QStringLiteral("0123 456 789"));
    EXPECT_EQ(shown.subtitle, std::nullopt);
    EXPECT_FALSE(shown.silent);
    ASSERT_EQ(shown.actions.size(), 1);
    EXPECT_EQ(shown.actions.first().type, QStringLiteral("button"));
    EXPECT_EQ(shown.actions.first().text, QStringLiteral("View Details"));

    log.clear();
    ASSERT_EQ(show(callFrom(QStringLiteral("+61 123 456 789"))), std::nullopt);
    // One set-up request after two shows: set-up happens once per service, and its log line only
    // the first time.
    EXPECT_EQ(desktop.setupRequests, QStringList{QStringLiteral("Tesmarin Brevlok")});
    EXPECT_FALSE(log.contains(QStringLiteral("[Notification] Service initialized")));
    EXPECT_EQ(desktop.shown.last().body, QStringLiteral("+61 123 456 789"));
    // Two notifications within one millisecond share their identifier.
    EXPECT_EQ(desktop.shown.last().identifier, shown.identifier);
    // 5 ms later the identifier moves from …123 to …128.
    clock.advance(std::chrono::milliseconds(5));
    ASSERT_EQ(show(callFrom(QStringLiteral("1"))), std::nullopt);
    EXPECT_EQ(desktop.shown.last().identifier, QStringLiteral("call_1700000000128"));
}

TEST_F(NotificationServiceTest, ClicksReachTheCallbackAssignedLast) {
    ASSERT_EQ(show(callFrom(QStringLiteral("1"), QStringLiteral("Ann"))), std::nullopt);
    ASSERT_EQ(show(callFrom(QStringLiteral("2"))), std::nullopt);
    log.clear();

    // A click with no callback assigned only logs; the second assignment replaces the first rather
    // than adding to it, so `first` stays 0.
    desktop.click(0);  // nothing assigned yet: only the log line
    int first = 0;
    int last = 0;
    service->setOnNotificationClicked([&] { ++first; });
    service->setOnNotificationClicked([&] { ++last; });
    desktop.click(0);
    desktop.clickAction(0, 0);
    desktop.click(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3);

    // Shown and closed reports are only logged; the shown line carries the notification's title.
    desktop.reportShown(0);
    desktop.reportClosed(0, NotificationCloseReason::dismissedByUser);
    EXPECT_EQ(last, 3);  // closing calls nothing of the owner
    EXPECT_EQ(
        log.lines(),
        QStringList(
            {QStringLiteral("[Notification] Clicked"), QStringLiteral("[Notification] Clicked"),
             QStringLiteral("[Notification] Action clicked: 0"),
             QStringLiteral("[Notification] Clicked"), QStringLiteral("[Notification] Shown: Ann"),
             QStringLiteral("[Notification] Closed: "
                            "NotificationCloseReason.dismissedByUser")}));
}

// A failing show is caught inside the service: nothing escapes, yet the task yields false.
TEST_F(NotificationServiceTest, FailedShowIsLoggedAndReportedAsNotShown) {
    desktop.failShowWith = QStringLiteral("desktop went away");
    EXPECT_EQ(show(callFrom(QStringLiteral("1"))), std::nullopt);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(desktop.shown.isEmpty());
    // mid(2) skips the set-up and "Creating notification" lines that come before the failure.
    EXPECT_EQ(log.lines().mid(2),
              QStringList({QStringLiteral("[Notification] ERROR showing notification: desktop "
                                          "went away"),
                           QStringLiteral("[Notification] Stack: exception of type "
                                          "std::runtime_error (no stack trace)")}));
}

// A failing set-up, unlike a failing show, escapes to the caller, requests no show and logs
// nothing; the next call tries set-up again.
TEST_F(NotificationServiceTest, FailedSetUpIsPassedOnAndTriedAgainNextTime) {
    desktop.failSetupWith = QStringLiteral("no notification server");
    EXPECT_EQ(show(callFrom(QStringLiteral("1"))), QStringLiteral("no notification server"));
    EXPECT_EQ(desktop.showRequests, 0);
    EXPECT_TRUE(log.lines().isEmpty());

    desktop.failSetupWith.reset();
    EXPECT_EQ(show(callFrom(QStringLiteral("1"))), std::nullopt);
    EXPECT_EQ(desktop.setupRequests.size(), 2);
    EXPECT_EQ(desktop.shown.size(), 1);
    EXPECT_EQ(log.lines().first(), QStringLiteral("[Notification] Service initialized"));
}

// The second service's task is held past the end of its owner; once set-up is released it must
// finish with false and show nothing.
TEST_F(NotificationServiceTest, NothingReachesAServiceThatIsGone) {
    ASSERT_EQ(show(callFrom(QStringLiteral("1"))), std::nullopt);
    bool clicked = false;
    service->setOnNotificationClicked([&] { clicked = true; });

    // A second service whose set-up is still pending when its owner goes away.
    auto pendingService = std::make_unique<NotificationService>(desktop, clock);
    desktop.holdSetups = true;
    QCoro::Task<bool> pending =
        pendingService->showIncomingCallNotification(callFrom(QStringLiteral("2")), std::nullopt);
    // Both services go away before set-up is released, so the pending task resumes after its
    // service is gone.
    pendingService.reset();
    service.reset();
    desktop.releaseSetups();
    bool pendingShown = true;
    EXPECT_EQ(runShow(std::move(pending), pendingShown), std::nullopt);
    EXPECT_FALSE(pendingShown);

    desktop.click(0);
    EXPECT_FALSE(clicked);
    EXPECT_EQ(desktop.shown.size(), 1);  // the gone service showed nothing
}

}  // namespace
