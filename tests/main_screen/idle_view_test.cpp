/*
 * Tests IdleView: its status line with reconnect, call history rows, relative times, window
 * buttons and header drag. The fixture shows a 380 x 640 view driven by a FakeClock and records
 * each callback as a string in actions, so a test can assert which actions a click produced and in
 * what order. present() passes a status and a history, then processes events so the widgets
 * settle. The time tests advance the fake clock to fire the view's timers. They check that rows
 * are updated in place, that the scroll position survives and that a timer exists only while a
 * shown time will change.
 */
#include "app/main_screen/idle_view.h"

#include "app/widgets/accessible_name.h"
#include "app/widgets/avatar.h"
#include "app/widgets/material_icon.h"
#include "app/widgets/rounded_box.h"
#include "app/widgets/tap_area.h"
#include "app/widgets/text_label.h"
#include "tests/main_screen/screen_test_helpers.h"
#include "tests/support/fake_clock.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class IdleViewTest : public ::testing::Test {
protected:
    IdleViewTest() {
        view.resize(380, 640);
        view.onReconnect = [this] { actions.append("reconnect"); };
        view.onMinimize = [this] { actions.append("minimize"); };
        view.onCloseToTray = [this] { actions.append("close to tray"); };
        view.onDragStarted = [this] { actions.append("drag"); };
        // Recorded with the number, so a test can tell which row was clicked.
        view.onHistoryEntry = [this](const CallHistoryEntry& entry) {
            actions.append("show " + entry.phoneNumber());
        };
        view.show();
    }

    void present(ConnectionStatus status, const QList<CallHistoryEntry>& history = {}) {
        view.present(statusViewOf(status, "101"), history, theme);
        // Processes pending events so layout and visibility changes apply before the test looks.
        QApplication::processEvents();
    }

    // Two minutes old (120,000,000 µs), so the row reads "2m ago".
    CallHistoryEntry entry(const QString& number, std::optional<QString> customer = std::nullopt,
                           std::optional<QString> caller = std::nullopt) const {
        return CallHistoryEntry(
            number, caller, DateTime::fromMicrosSinceEpoch(clock.nowMicros() - 120'000'000, false),
            customer);
    }

    DateTime calledAgo(std::chrono::microseconds age) const {
        return DateTime::fromMicrosSinceEpoch(clock.nowMicros() - age.count(), false);
    }

    QList<QWidget*> rows() { return view.findChildren<QWidget*>("historyRow"); }
    QString shownTime(int row) { return child<QLabel>(rows().value(row), "historyTime")->text(); }

    FakeClock clock;
    AppTheme theme = lightTheme();
    IdleView view{clock};
    QStringList actions;
};

// The click lands 4 px into the status group at half its height. Only when reconnect is offered
// does the group take it; otherwise it reaches the header as a drag.
TEST_F(IdleViewTest, StatusFollowsTheConnectionAndReconnectsOnlyWhenNotConnected) {
    // What each status shows is a table of its own (screen_views_test); here it must reach
    // the widgets, and a click must do what it says.
    for (const ConnectionStatus status :
         {ConnectionStatus::connected, ConnectionStatus::reconnecting, ConnectionStatus::connecting,
          ConnectionStatus::disconnected}) {
        const StatusView expected = statusViewOf(status, "101");
        SCOPED_TRACE(expected.text.toStdString());
        actions.clear();
        present(status);
        EXPECT_EQ(child<RoundedBox>(&view, "statusDot")->fill(), expected.dotColor);
        EXPECT_EQ(child<QLabel>(&view, "statusText")->text(), expected.text);
        // The refresh icon shows only when a reconnect is offered.
        EXPECT_EQ(child(&view, "refreshIcon")->isVisible(), expected.canReconnect);
        auto* group = child(&view, "statusGroup");
        EXPECT_EQ(group->accessibleName(),
                  expected.text + (expected.canReconnect ? ", click to reconnect" : ""));
        EXPECT_EQ(group->cursor().shape(),
                  expected.canReconnect ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Through the window, so that the press finds its receiver as a real one would.
        QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {},
                          group->mapTo(&view, QPoint(4, group->height() / 2)));
        // While connected the press belongs to the header, which moves the window.
        EXPECT_EQ(actions, QStringList{expected.canReconnect ? "reconnect" : "drag"});
    }
}

// The "waiting for calls" text and the rows swap places once the history has an entry.
TEST_F(IdleViewTest, WaitsForCallsUntilThereIsHistory) {
    present(ConnectionStatus::connected);
    EXPECT_TRUE(child(&view, "waitingForCalls")->isVisible());
    EXPECT_TRUE(rows().isEmpty());

    present(ConnectionStatus::connected, {entry("0298765432")});
    EXPECT_FALSE(child(&view, "waitingForCalls")->isVisible());
    ASSERT_EQ(rows().size(), 1);
    EXPECT_TRUE(rows()[0]->isVisible());
}

// A customer name gives a letter avatar from its upper-cased first letter, with avatar fill and no
// outline. An empty customer falls back to the caller, and neither gives "Unknown"; both show the
// icon with surface fill and border outline. The phone is grouped as "0298 765 432".
TEST_F(IdleViewTest, HistoryRowsShowTheCallerAndBothAvatarForms) {
    present(ConnectionStatus::connected,
            {entry("0298765432", QString("zoë Quinn")),
             entry("111", QString(""), QString("Caller")), entry("222")});
    const QList<QWidget*> shown = rows();
    ASSERT_EQ(shown.size(), 3);

    const auto* initial = child<Avatar>(shown[0], "historyAvatar");
    EXPECT_EQ(initial->initial(), "Z");
    EXPECT_EQ(initial->fill(), theme.avatar());
    EXPECT_FALSE(initial->outline().isValid());
    EXPECT_EQ(child<QLabel>(shown[0], "historyName")->text(), "zoë Quinn");
    EXPECT_EQ(child<QLabel>(shown[0], "historyPhone")->text(), "0298 765 432");
    EXPECT_EQ(child<QLabel>(shown[0], "historyTime")->text(), "2m ago");
    EXPECT_EQ(shown[0]->accessibleName(), "zoë Quinn, 0298 765 432, 2m ago");

    for (int i : {1, 2}) {
        const auto* icon = child<Avatar>(shown[i], "historyAvatar");
        EXPECT_TRUE(icon->showsIcon());
        EXPECT_EQ(icon->fill(), theme.surface());
        EXPECT_EQ(icon->outline(), theme.border());
    }
    EXPECT_EQ(child<QLabel>(shown[1], "historyName")->text(), "Caller");
    EXPECT_EQ(child<QLabel>(shown[2], "historyName")->text(), "Unknown");

    QTest::mouseClick(shown[1], Qt::LeftButton);
    EXPECT_EQ(actions, QStringList{"show 111"});
}

// Thirty rows make the list scroll past 200. A status-only change keeps the same row widgets, and
// a new entry rebuilds the rows; both keep the scroll value.
TEST_F(IdleViewTest, ANotificationKeepsTheListAndItsScrollPosition) {
    QList<CallHistoryEntry> history;
    for (int i = 0; i < 30; ++i)
        history.append(entry(QString::number(1000 + i)));
    present(ConnectionStatus::connected, history);
    QWidget* first = rows().value(0);
    auto* bar = child<QScrollArea>(&view, "historyList")->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);

    present(ConnectionStatus::reconnecting, history);  // the status alone changed
    EXPECT_EQ(rows().value(0), first);
    EXPECT_EQ(bar->value(), 200);

    history.prepend(entry("999"));
    present(ConnectionStatus::connected, history);  // a new entry: rebuilt in place
    EXPECT_EQ(rows().size(), 31);
    EXPECT_EQ(bar->value(), 200);
}

TEST_F(IdleViewTest, TimesMoveOnInPlaceAndTheListKeepsItsScrollPosition) {
    // Half a minute old, so that a notification between two ticks finds the times moved.
    const DateTime called = DateTime::fromMicrosSinceEpoch(clock.nowMicros() - 30'000'000, false);
    QList<CallHistoryEntry> history;
    for (int i = 0; i < 30; ++i)
        history.append(CallHistoryEntry(QString::number(1000 + i), std::nullopt, called));
    present(ConnectionStatus::connected, history);
    const QList<QWidget*> shown = rows();
    ASSERT_EQ(shown.size(), 30);
    const auto time = [&](int row) { return child<QLabel>(shown[row], "historyTime")->text(); };
    EXPECT_EQ(time(0), "Just now");
    auto* bar = child<QScrollArea>(&view, "historyList")->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);

    // Five minutes fire the due timers. The same row widgets get new labels and accessible names,
    // and the scroll position stays.
    clock.advance(std::chrono::minutes(5));
    QApplication::processEvents();
    EXPECT_EQ(rows(), shown);
    EXPECT_EQ(time(0), "5m ago");
    EXPECT_EQ(time(29), "5m ago");
    EXPECT_TRUE(shown[29]->accessibleName().endsWith(", 5m ago"))
        << shown[29]->accessibleName().toStdString();
    EXPECT_EQ(bar->value(), 200);

    clock.advance(std::chrono::seconds(45));  // 6m15s old, the next tick not yet due
    // present() recomputes times itself, so "6m ago" shows before the next tick.
    present(ConnectionStatus::reconnecting, history);
    EXPECT_EQ(rows(), shown);
    EXPECT_EQ(time(0), "6m ago");
    EXPECT_EQ(bar->value(), 200);
}

// A hidden view schedules nothing. Shown 20 s after the call, it still reads "Just now". The
// change to "1m ago" comes 60 s after the call, after 40 more seconds, not 60 s after showing.
TEST_F(IdleViewTest, ATimeChangesOnTheMinuteOfItsCallNotOfTheViewsShowing) {
    view.hide();
    present(ConnectionStatus::connected, {CallHistoryEntry("111", std::nullopt, calledAgo(0s))});
    EXPECT_EQ(clock.pendingTimers(), 0) << "no timer while off screen";

    clock.advance(20s);
    view.show();
    EXPECT_EQ(shownTime(0), "Just now");
    clock.advance(40s);
    EXPECT_EQ(shownTime(0), "1m ago");
    clock.advance(60s);
    EXPECT_EQ(shownTime(0), "2m ago");
}

TEST_F(IdleViewTest, ANewCallOnScreenIsToldOnItsOwnMinute) {
    const CallHistoryEntry older("111", std::nullopt, calledAgo(6 * 24h + 23h + 30min));
    present(ConnectionStatus::connected, {older});
    // 6d23h30m old reads "6d ago" until it turns into a date at exactly 7 days, 30 minutes later.
    EXPECT_EQ(clock.nextTimerInterval(), 30min) << "the next change is the date, a week on";

    clock.advance(10s);
    // Added 10 s after the first present; its minute boundary falls 60 s after its own call time.
    present(ConnectionStatus::connected,
            {CallHistoryEntry("222", std::nullopt, calledAgo(0s)), older});
    clock.advance(60s);
    EXPECT_EQ(shownTime(0), "1m ago");
    // The older entry, now 6d23h31m10s old, still reads "6d ago".
    EXPECT_EQ(shownTime(1), "6d ago");
}

// No rows, or only dates, means no timer. A day-old row changes to "2d ago" almost 23 hours later,
// and a future-stamped row stays "Just now" for a year; both still get a timer of at most one
// hour.
TEST_F(IdleViewTest, NoTimerUnlessAShownTimeWillChange) {
    present(ConnectionStatus::connected);
    EXPECT_EQ(clock.pendingTimers(), 0) << "no rows";

    present(ConnectionStatus::connected,
            {CallHistoryEntry("111", std::nullopt, calledAgo(7 * 24h))});
    EXPECT_EQ(clock.pendingTimers(), 0) << "a date stays";

    // A day old, and stamped a year ahead of the clock ("Just now" all that time): neither
    // waits longer than an hour, which a timer can hold and a suspend cannot make stale
    // for long.
    present(ConnectionStatus::connected,
            {CallHistoryEntry("111", std::nullopt, calledAgo(24h + 1min))});
    EXPECT_EQ(clock.nextTimerInterval(), 1h);
    present(ConnectionStatus::connected,
            {CallHistoryEntry("222", std::nullopt, calledAgo(-365 * 24h))});
    EXPECT_EQ(shownTime(0), "Just now");
    EXPECT_EQ(clock.nextTimerInterval(), 1h);
}

// Buttons and the header press report in the order they happen; the press at (20, 20) in the
// header starts a drag.
TEST_F(IdleViewTest, WindowButtonsAndHeaderDrag) {
    present(ConnectionStatus::disconnected);
    QTest::mouseClick(child(&view, "minimizeButton"), Qt::LeftButton);
    QTest::mouseClick(child(&view, "closeToTrayButton"), Qt::LeftButton);
    QTest::mousePress(child(&view, "idleHeader"), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(actions, (QStringList{"minimize", "close to tray", "drag"}));
    EXPECT_EQ(child(&view, "minimizeButton")->accessibleName(), "Minimize");
    EXPECT_EQ(child(&view, "closeToTrayButton")->accessibleName(), "Close to tray");
    EXPECT_EQ(child(&view, "closeToTrayButton")->toolTip(), "Close to tray");
}

}  // namespace
