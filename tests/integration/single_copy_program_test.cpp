// The real program started twice in one desktop session: the second start brings the
// running copy's window in and ends, so that there is one tray icon, one connection to the
// call-event server and one notification for each call.
#include "tests/integration/fake_notification_server.h"
#include "tests/integration/running_program.h"
#include "tests/integration/x11_probe.h"
#include "tests/support/loopback_ws_server.h"

#include <QDBusConnectionInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Only windows of this class are searched; the main window is then told apart from the tray icons
// by `windowName`.
const QString programClass = QStringLiteral("tesmarin-brevlok");
const QString windowName = QStringLiteral("Tesmarin Brevlok");
// A second copy must print this as its very last line before it ends, because
// `expectEndedWithStatusZeroShowingTheOther` compares `lines().last()` with it.
const QString alreadyRunning = QStringLiteral("[App] Already running; showing its window");
const QString startedInTheTray = QStringLiteral("[Window] Starting minimized to tray");

class SingleCopyProgram : public ::testing::Test {
protected:
    // Neither copy is started here; each test starts them in its own order. The "notification"
    // alert mode makes every copy that reacts to a call send a notification, which
    // `expectOneNotificationForACall` counts.
    void SetUp() override {
        // The fake server must hold the notification name on the session bus, or no notification
        // could be counted.
        ASSERT_TRUE(_notifications.isRegistered()) << "no private session bus";
        RunningProgram::writeConfig(
            QStringLiteral(R"({"threecx_ws_url": "%1", "my_extension": "101",
                                   "call_alert_mode": "notification", "start_minimized": true})")
                .arg(_server.url().toString())
                .toUtf8());
    }

    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "First program's output:\n" << _first.output().toStdString() << '\n';
            std::cerr << "Second program's output:\n" << _second.output().toStdString() << '\n';
        }
    }

    // Returns false if the program is still running after 20 s.
    static bool waitUntilEnded(RunningProgram& program) {
        return QTest::qWaitFor([&] { return program.process().state() == QProcess::NotRunning; },
                               20000);
    }

    static void expectEndedWithStatusZeroShowingTheOther(RunningProgram& program) {
        EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process().exitCode(), 0);
        EXPECT_EQ(program.lines().last(), alreadyRunning);
    }

    // Unlike a first-match lookup, this returns 0 unless exactly one window has the name, so the
    // focus checks below cannot be passed by either of two windows.
    xcb_window_t mainWindow() {
        const QList<xcb_window_t> windows = _x11.windowsNamed(windowName);
        return windows.size() == 1 ? windows.first() : 0;
    }

    // The program's icons that the tray host shows.
    QList<xcb_window_t> trayIcons() {
        QList<xcb_window_t> icons;
        for (xcb_window_t window : _x11.windowsOfClass(programClass)) {
            // A window of the program's class counts as an icon when it is not the main window,
            // has been reparented away from the root by the tray host, is mapped and has a
            // non-empty size.
            if (!_x11.windowsNamed(windowName).contains(window) &&
                _x11.parent(window) != _x11.root() && _x11.isViewable(window) &&
                !_x11.geometry(window).isEmpty()) {
                icons.append(window);
            }
        }
        return icons;
    }

    // The running copy shows its window in front, with the keyboard focus.
    void expectTheWindowShownWithFocus() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return _x11.isViewable(mainWindow()); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return _x11.activeWindow() == mainWindow(); }));
    }

    // One call: one notification, and no second one after a while.
    void expectOneNotificationForACall() {
        // With a single connection expected, the latest connection is the running copy's.
        _server.sendToLatest(
            R"({"type": "incoming_call", "caller_number": "0612345678", "extension": "101"})");
        ASSERT_TRUE(QTest::qWaitFor([&] { return _notifications.requests().size() == 1; }));
        // Nothing to wait for but time: a second copy would notify within it.
        QTest::qWait(1000);
        EXPECT_EQ(_notifications.requests().size(), 1);
    }

    FakeNotificationServer _notifications;
    LoopbackWsServer _server;
    RunningProgram _first;
    RunningProgram _second;
    X11Probe _x11;
};

TEST_F(SingleCopyProgram, ASecondStartShowsTheRunningCopysWindowAndEndsWithStatusZero) {
    ASSERT_TRUE(_first.start());
    ASSERT_TRUE(_first.waitForLine(startedInTheTray));
    ASSERT_TRUE(_server.waitForConnections(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trayIcons().size() == 1; }, 10000));
    // The name of the program's id on the session bus is the running copy's.
    EXPECT_TRUE(QDBusConnection::sessionBus()
                    .interface()
                    ->isServiceRegistered(QStringLiteral("com.tesmarin.Brevlok"))
                    .value());

    // Lines the first copy printed before this point are skipped, so a slide from its own start
    // cannot satisfy the check below.
    const qsizetype before = _first.lines().size();
    ASSERT_TRUE(_second.start());
    ASSERT_TRUE(waitUntilEnded(_second));
    expectEndedWithStatusZeroShowingTheOther(_second);
    EXPECT_TRUE(
        _first.waitForLineStartingWith("[Window] slideWindowIn called, focus=true", before));
    expectTheWindowShownWithFocus();

    // The ended copy left no second icon, no second connection and, below, no second notification.
    EXPECT_EQ(trayIcons().size(), 1);
    EXPECT_EQ(_server.connectionCount(), 1);
    expectOneNotificationForACall();
    EXPECT_EQ(_first.process().state(), QProcess::Running);
}

TEST_F(SingleCopyProgram, OfTwoStartsAtOnceOneRunsAndTheOtherShowsItsWindowAndEnds) {
    ASSERT_TRUE(_first.start());
    ASSERT_TRUE(_second.start());
    // Which copy wins the race is not known in advance, so the test waits for whichever one ends
    // first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return _first.process().state() == QProcess::NotRunning ||
                   _second.process().state() == QProcess::NotRunning;
        },
        20000));
    // If both have ended, the first is taken as the ended one, and the running copy's checks fail.
    const bool firstEnded = _first.process().state() == QProcess::NotRunning;
    RunningProgram& ended = firstEnded ? _first : _second;
    RunningProgram& running = firstEnded ? _second : _first;
    expectEndedWithStatusZeroShowingTheOther(ended);

    // The winner still starts into the tray and then shows its window at the loser's request.
    ASSERT_TRUE(running.waitForLine(startedInTheTray));
    expectTheWindowShownWithFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trayIcons().size() == 1; }, 10000));
    ASSERT_TRUE(_server.waitForConnections(1));
    EXPECT_EQ(_server.connectionCount(), 1);
    expectOneNotificationForACall();
    EXPECT_EQ(running.process().state(), QProcess::Running);
}

}  // namespace
