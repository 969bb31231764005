// A desktop that starts without a tray host (ctest runs these tests with
// BREVLOK_DESKTOP_NO_TRAY_HOST=1): the window comes in at start so that the settings can be
// reached, and the icon appears once the tray host starts late.
#include "plugins/tray_plugin.h"
#include "tests/integration/running_program.h"
#include "tests/integration/x11_probe.h"

#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>

namespace {

const QString programClass = QStringLiteral("tesmarin-brevlok");
const QString windowName = QStringLiteral("Tesmarin Brevlok");

class WithoutTrayHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable())
            << "these tests need a desktop without a tray host (BREVLOK_DESKTOP_NO_TRAY_HOST=1)";
    }

    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "Program output:\n" << _program.output().toStdString() << '\n';
        }
    }

    // The desktop's tray host, started now with the arguments the desktop uses; it ends
    // with the test.
    void startTrayHost() {
        _trayHost.setStandardOutputFile(QProcess::nullDevice());
        _trayHost.setStandardErrorFile(QProcess::nullDevice());
        _trayHost.start(QStringLiteral(BREVLOK_SOURCE_DIR "/tests/integration/tray-host.sh"));
        ASSERT_TRUE(_trayHost.waitForStarted());
    }

    xcb_window_t mainWindow() {
        const QList<xcb_window_t> windows = _x11.windowsNamed(windowName);
        return windows.isEmpty() ? 0 : windows.first();
    }

    // The program's icon as the tray host shows it, or 0.
    xcb_window_t embeddedIcon() {
        for (xcb_window_t window : _x11.windowsOfClass(programClass)) {
            if (window != mainWindow() && _x11.parent(window) != _x11.root() &&
                _x11.isViewable(window) && !_x11.geometry(window).isEmpty()) {
                return window;
            }
        }
        return 0;
    }

    // Where the icon settles: the tray host may move it while it lays out its panel.
    QPoint iconCentre(xcb_window_t icon) {
        QRect last;
        int unchanged = 0;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QRect now = _x11.geometry(icon);
                unchanged = now == last ? unchanged + 1 : 0;
                last = now;
                QTest::qWait(50);
                return unchanged >= 4;
            },
            5000));
        return last.center();
    }

    bool waitUntilViewable(bool viewable) {
        return QTest::qWaitFor([&] { return _x11.isViewable(mainWindow()) == viewable; }, 5000);
    }

    RunningProgram _program;
    X11Probe _x11;
    QProcess _trayHost;
};

TEST_F(WithoutTrayHost, TheWindowComesInWithoutFocusAndTheIconOnceATrayHostStarts) {
    RunningProgram::writeConfig(R"({"start_minimized": true})");
    // The user works in another window.
    QWidget other;
    ASSERT_TRUE(_x11.showFocused(other));

    ASSERT_TRUE(_program.start());
    ASSERT_TRUE(_program.waitForLine(
        "[TrayManager] No system tray is running; the icon appears when one starts"));
    ASSERT_TRUE(_program.waitForLine("[Window] slideWindowIn complete, position=(880.0, 60.0)"));
    ASSERT_TRUE(waitUntilViewable(true));
    EXPECT_EQ(_x11.geometry(mainWindow()).topLeft(), QPoint(880, 60));
    EXPECT_EQ(_x11.activeWindow(), xcb_window_t(other.winId())) << "the focus stayed";
    EXPECT_FALSE(_program.lines().contains("[TrayManager] System tray initialized"));
    EXPECT_FALSE(_program.lines().contains("[Window] Starting minimized to tray"));
    EXPECT_EQ(embeddedIcon(), 0u);

    startTrayHost();
    xcb_window_t icon = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (icon = embeddedIcon()) != 0; }, 10000))
        << "the icon appears once the tray host runs";

    // The icon works: a click slides the window out.
    const QPoint centre = iconCentre(icon);
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(centre.x()),
                   QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")}),
              0);
    EXPECT_TRUE(waitUntilViewable(false));
}

TEST_F(WithoutTrayHost, TheTrayPluginSeesTheTrayHostOnceItRuns) {
    TrayPlugin tray;
    Tray& facility = tray;
    EXPECT_FALSE(QCoro::waitFor(facility.isHostRunning()));
    startTrayHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QCoro::waitFor(facility.isHostRunning()); }, 10000));
}

}  // namespace
