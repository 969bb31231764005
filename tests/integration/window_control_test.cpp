// The window-control plug-in on a real X server with a window manager.
#include "engine/window_control.h"
#include "plugins/window_control_plugin.h"
#include "tests/integration/x11_probe.h"
#include "tests/support/run_task.h"
#include "tests/support/task_outcome.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Drives the task to its end and fails the test with the task's message. The fatal assertion
// returns only from this helper, so the calling test goes on after a failed task. The message is
// evaluated only when the assertion fails, so failure is dereferenced only when it holds a value.
void run(QCoro::Task<> task) {
    const std::optional<QString> failure = runTask(std::move(task));
    ASSERT_FALSE(failure.has_value()) << failure->toStdString();
}

// Listener that counts onWindowClose calls, so a test can see whether a close request was
// reported.
class CloseCounter : public WindowListener {
public:
    void onWindowClose() override { ++closeRequests; }
    int closeRequests = 0;
};

// _window is declared before _plugin, so the widget exists when the plugin is constructed from its
// address. _control refers to the same plugin, so every test drives it only through the
// WindowControl interface.
class WindowControlOnX11 : public ::testing::Test {
protected:
    WindowControlOnX11() : _plugin(&_window) {
        _window.setWindowTitle(QStringLiteral("window under test"));
    }

    // winId creates the native window when it has none yet, so the X id is valid even before the
    // first show.
    xcb_window_t xid() { return static_cast<xcb_window_t>(_window.winId()); }

    // Waits until the X server shows `condition` true.
    static bool eventually(const std::function<bool()>& condition) {
        // Polls the condition, processing events in between, for up to 5 seconds.
        return QTest::qWaitFor(condition, 5000);
    }

    QWidget _window;
    WindowControlPlugin _plugin;
    WindowControl& _control = _plugin;
    X11Probe _x11;
};

TEST_F(WindowControlOnX11, AppliesTheOptionsThenRunsTheReadyCallback) {
    bool ready = false;
    WindowOptions options;
    options.size = QSizeF(380, 640);
    options.minimumSize = QSizeF(360, 520);
    // An opaque colour given as ARGB: alpha FF, then red FA, green FA, blue FC.
    options.backgroundColor = QColor::fromRgba(0xFFFAFAFC);
    options.titleBarStyle = TitleBarStyle::hidden;
    run(_control.ensureInitialized());
    run(_control.waitUntilReadyToShow(options, [&]() -> QCoro::Task<> {
        ready = true;
        co_return;
    }));

    EXPECT_TRUE(ready);
    EXPECT_EQ(valueOf(_control.getSize()), QSizeF(380, 640));
    EXPECT_EQ(_window.minimumSize(), QSize(360, 520));
    EXPECT_EQ(_window.palette().color(QPalette::Window), QColor::fromRgba(0xFFFAFAFC));
    EXPECT_TRUE(_window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Applying the options, and even running the ready callback, must leave the window unmapped.
    EXPECT_FALSE(_x11.isViewable(xid())) << "applying options must not show the window";
}

TEST_F(WindowControlOnX11, PlacesShowsAndHidesTheWindow) {
    run(_control.ensureInitialized());
    run(_control.waitUntilReadyToShow(
        WindowOptions{QSizeF(380, 640), {}, {}, TitleBarStyle::hidden}, {}));
    // The position is set while the window is hidden; the check below confirms that this does not
    // show it.
    run(_control.setPosition(QPointF(200.0, 60.0)));
    EXPECT_FALSE(valueOf(_control.isVisible()));

    run(_control.show());
    ASSERT_TRUE(eventually([&] { return _x11.isViewable(xid()); }));
    EXPECT_TRUE(valueOf(_control.isVisible()));
    // The window is frameless, so the probe's root-relative rectangle of the client window should
    // be exactly the requested place and size: 200,60 and 380x640.
    ASSERT_TRUE(eventually([&] { return _x11.geometry(xid()) == QRect(200, 60, 380, 640); }))
        << "at " << _x11.geometry(xid()).x() << "," << _x11.geometry(xid()).y();
    EXPECT_TRUE(
        eventually([&] { return valueOf(_control.getPosition()) == QPointF(200.0, 60.0); }));

    run(_control.setPosition(QPointF(1100.0, 400.0)));
    // At x=1100 a 380-wide window reaches x=1480, so this checks that the window manager does not
    // pull a window back into the screen.
    ASSERT_TRUE(eventually([&] { return _x11.geometry(xid()).topLeft() == QPoint(1100, 400); }))
        << "a window may be moved partly beyond the screen's edge, where slides start; at "
        << _x11.geometry(xid()).x() << "," << _x11.geometry(xid()).y();
    EXPECT_TRUE(
        eventually([&] { return valueOf(_control.getPosition()) == QPointF(1100.0, 400.0); }));

    run(_control.hide());
    ASSERT_TRUE(eventually([&] { return !_x11.isViewable(xid()); }));
    EXPECT_FALSE(valueOf(_control.isVisible()));
}

TEST_F(WindowControlOnX11, TurnsAlwaysOnTopOnAndOff) {
    run(_control.show());
    ASSERT_TRUE(eventually([&] { return _x11.isViewable(xid()); }));

    run(_control.setAlwaysOnTop(true));
    EXPECT_TRUE(eventually(
        [&] { return _x11.netWmState(xid()).contains(QStringLiteral("_NET_WM_STATE_ABOVE")); }));
    run(_control.setAlwaysOnTop(false));
    EXPECT_TRUE(eventually(
        [&] { return !_x11.netWmState(xid()).contains(QStringLiteral("_NET_WM_STATE_ABOVE")); }));
    EXPECT_TRUE(_x11.isViewable(xid())) << "changing the hint must not hide the window";
}

// Repeats the steps of a slide-in without focus: place the window beyond the right edge, make it
// stay on top, show it, give up the focus, then move it in to 880,60. The second round checks that
// a window that was on top and hidden before behaves the same.
TEST_F(WindowControlOnX11, AHiddenWindowMadeAlwaysOnTopShowsOnTopWithoutTakingTheFocus) {
    QWidget other;
    ASSERT_TRUE(_x11.showFocused(other));
    run(_control.ensureInitialized());
    run(_control.waitUntilReadyToShow(
        WindowOptions{QSizeF(380, 640), {}, {}, TitleBarStyle::hidden}, {}));

    // As a slide-in without focus does it, from beyond the right edge, twice over.
    for (int round = 0; round < 2; ++round) {
        run(_control.setPosition(QPointF(1290.0, 60.0)));
        run(_control.setAlwaysOnTop(true));
        run(_control.show());
        run(_control.blur());
        run(_control.setPosition(QPointF(880.0, 60.0)));
        ASSERT_TRUE(eventually([&] { return _x11.isViewable(xid()); }));
        EXPECT_TRUE(eventually([&] {
            return _x11.netWmState(xid()).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
        }));
        // Give the window manager the time it would take to hand the focus over.
        QTest::qWait(300);
        // After the wait, the window that had the focus must still be active; the round number
        // tells which pass failed.
        EXPECT_EQ(_x11.activeWindow(), xcb_window_t(other.winId())) << "round " << round;

        run(_control.setAlwaysOnTop(false));
        EXPECT_TRUE(eventually([&] {
            return !_x11.netWmState(xid()).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
        }));
        run(_control.hide());
        ASSERT_TRUE(eventually([&] { return !_x11.isViewable(xid()); }));
    }
}

TEST_F(WindowControlOnX11, FocusesAndShowsWithoutTakingTheFocus) {
    QWidget other;
    ASSERT_TRUE(_x11.showFocused(other));

    run(_control.show());
    ASSERT_TRUE(eventually([&] { return _x11.isViewable(xid()); }));
    // Give the window manager the time it would take to hand the focus over.
    QTest::qWait(300);
    EXPECT_EQ(_x11.activeWindow(), xcb_window_t(other.winId()));
    // Qt's own view must agree with the X server's: the shown window did not become active.
    EXPECT_FALSE(_window.isActiveWindow());

    run(_control.focus());
    EXPECT_TRUE(eventually([&] { return _x11.activeWindow() == xid(); }));
    EXPECT_TRUE(eventually([&] { return _window.isActiveWindow(); }));

    // blur must return the focus to the window that had it before focus was called, not just take
    // it away.
    run(_control.blur());
    EXPECT_TRUE(eventually([&] { return _x11.activeWindow() == xcb_window_t(other.winId()); }))
        << "the focus goes back to the window that had it";
    EXPECT_TRUE(eventually([&] { return !_window.isActiveWindow(); }));
}

// While prevention is on, a close request only reaches the listener, whether the window is hidden
// or shown. Once the listener is removed and prevention is off, a request closes the window and
// the count stays at 2.
TEST_F(WindowControlOnX11, ReportsACloseRequestInsteadOfClosingWhilePreventionIsOn) {
    CloseCounter listener;
    _control.addListener(&listener);
    run(_control.setPreventClose(true));
    EXPECT_TRUE(valueOf(_control.isPreventClose()));
    run(_control.ensureInitialized());
    _x11.requestClose(xid());
    // The request is sent before the first show; ensureInitialized has created the window, and the
    // request is still reported.
    ASSERT_TRUE(eventually([&] { return listener.closeRequests == 1; })) << "while hidden";
    run(_control.show());
    ASSERT_TRUE(eventually([&] { return _x11.isViewable(xid()); }));

    _x11.requestClose(xid());
    ASSERT_TRUE(eventually([&] { return listener.closeRequests == 2; }));
    EXPECT_TRUE(_window.isVisible());
    EXPECT_TRUE(_x11.isViewable(xid()));

    _control.removeListener(&listener);
    run(_control.setPreventClose(false));
    _x11.requestClose(xid());
    EXPECT_TRUE(eventually([&] { return !_window.isVisible(); }));
    EXPECT_EQ(listener.closeRequests, 2);
}

}  // namespace
