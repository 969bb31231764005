// The whole program on the private desktop: it starts into the tray connected to a
// loopback call-event server, slides its window in for a call, answers the hotkey, opens
// the settings and quits from the tray menu, and keeps its history list as wide as the
// window through calls that come while other pages show.
#include "tests/integration/at_spi_client.h"
#include "tests/integration/running_program.h"
#include "tests/integration/x11_probe.h"
#include "tests/support/file_helpers.h"
#include "tests/support/loopback_ws_server.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QUrlQuery>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>

namespace {

const QString programClass = QStringLiteral("tesmarin-brevlok");
const QString windowName = QStringLiteral("Tesmarin Brevlok");

void xdotool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0)
        << arguments.join(' ').toStdString();
}

class ShellProgram : public ::testing::Test {
protected:
    void SetUp() override {
        RunningProgram::writeConfig(
            QStringLiteral(R"({"threecx_ws_url": "%1", "my_extension": "101",
                                   "call_alert_mode": "window", "start_minimized": true})")
                .arg(_server.url().toString())
                .toUtf8());
        ASSERT_TRUE(_program.start());
        ASSERT_TRUE(_program.waitForLine("[Window] Starting minimized to tray"));
    }

    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "Program output:\n" << _program.output().toStdString() << '\n';
        }
    }

    // The program's window. Looked up each time: Qt makes a new X window when always-on-top
    // changed while the window was hidden.
    xcb_window_t mainWindow() {
        const QList<xcb_window_t> windows = _x11.windowsNamed(windowName);
        return windows.isEmpty() ? 0 : windows.first();
    }

    // The program's icon, once the tray host shows it.
    xcb_window_t trayIcon() {
        xcb_window_t icon = 0;
        (void)QTest::qWaitFor(
            [&] {
                for (xcb_window_t window : _x11.windowsOfClass(programClass)) {
                    if (window != mainWindow() && _x11.parent(window) != _x11.root() &&
                        _x11.isViewable(window) && !_x11.geometry(window).isEmpty()) {
                        icon = window;
                        return true;
                    }
                }
                return false;
            },
            10000);
        return icon;
    }

    // Opens the tray menu and chooses the entry `downs` steps from the top.
    void chooseFromTrayMenu(int downs) {
        const xcb_window_t icon = trayIcon();
        ASSERT_NE(icon, 0u) << "no tray icon";
        const QPoint centre = _x11.geometry(icon).center();
        xdotool(
            {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "3"});
        // The menu takes the keyboard once it is open; no menu, no choice.
        QTest::qWait(300);
        QStringList keys;
        for (int i = 0; i < downs; ++i) {
            keys << "Down";
        }
        keys << "Return";
        xdotool(QStringList{"key", "--delay", "50"} + keys);
    }

    // Presses keys in the focused window. The test keeps serving its own clipboard while
    // xdotool runs, for the program to paste from.
    void pressKeys(const QStringList& keys) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), QStringList{"key", "--delay", "100"} + keys);
        ASSERT_TRUE(xdotool.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }));
        ASSERT_EQ(xdotool.exitCode(), 0);
    }

    bool waitUntilViewable(bool viewable) {
        return QTest::qWaitFor([&] { return _x11.isViewable(mainWindow()) == viewable; }, 5000);
    }

    LoopbackWsServer _server;
    RunningProgram _program;
    X11Probe _x11;
};

// The program with Qt's accessibility bridge on: the test finds its widgets, and where they
// are on the screen, through the desktop's accessibility service.
class ShellProgramOnScreen : public ShellProgram {
protected:
    void SetUp() override {
        _program.exposeToScreenReaders();
        ShellProgram::SetUp();
        _atSpi = AtSpiClient::connect();
        ASSERT_TRUE(_atSpi.has_value());
    }

    // The program's push buttons on the screen whose names start with `prefix`, once there
    // are `count` of them.
    QList<AccessibleInfo> shownButtons(const QString& prefix, qsizetype count) {
        QList<AccessibleInfo> buttons;
        (void)QTest::qWaitFor(
            [&] {
                buttons.clear();
                for (const AccessibleInfo& node :
                     _atSpi->applicationTree(QStringLiteral("Brevlok"))) {
                    if (node.showing && node.role == QStringLiteral("push button") &&
                        node.name.startsWith(prefix)) {
                        buttons.append(node);
                    }
                }
                return buttons.size() == count;
            },
            10000);
        return buttons;
    }

    // Clicks the button of that name with the pointer, as the user would.
    void click(const QString& name) {
        const QList<AccessibleInfo> buttons = shownButtons(name, 1);
        ASSERT_EQ(buttons.size(), 1) << "no button " << name.toStdString();
        const QPoint centre = _atSpi->extents(buttons.first().node).center();
        xdotool(
            {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    }

    // The history rows (of callers without a name) span the window, once `count` show.
    void expectHistoryRowsSpanTheWindow(qsizetype count) {
        const QList<AccessibleInfo> rows = shownButtons(QStringLiteral("Unknown, "), count);
        ASSERT_EQ(rows.size(), count);
        const QRect window = _x11.geometry(mainWindow());
        ASSERT_EQ(window.width(), 380);
        for (const AccessibleInfo& row : rows) {
            const QRect box = _atSpi->extents(row.node);
            EXPECT_EQ(box.left(), window.left()) << row.name.toStdString();
            EXPECT_EQ(box.width(), window.width()) << row.name.toStdString();
        }
    }

    void call(const QString& number) {
        const qsizetype before = _program.lines().size();
        _server.sendToLatest(
            QStringLiteral(
                R"({"type": "incoming_call", "caller_number": "%1", "extension": "101"})")
                .arg(number));
        ASSERT_TRUE(_program.waitForLineStartingWith(
            QStringLiteral("[WS] Triggering incoming call: ") + number, before));
    }

    std::optional<AtSpiClient> _atSpi;
};

TEST_F(ShellProgram, StartsIntoTheTrayConnectedWithTheWindowHidden) {
    EXPECT_NE(trayIcon(), 0u) << "the icon is in the tray";
    ASSERT_TRUE(_server.waitForConnections(1));
    ASSERT_TRUE(_program.waitForLine("[WS] Status changed: ConnectionStatus.connected"));
    EXPECT_FALSE(_x11.isViewable(mainWindow()));
}

TEST_F(ShellProgram, ACallSlidesTheWindowInAtTheRightEdgeWithoutTakingTheFocus) {
    ASSERT_TRUE(_program.waitForLine("[WS] Status changed: ConnectionStatus.connected"));
    // The user works in another window.
    QWidget other;
    ASSERT_TRUE(_x11.showFocused(other));

    _server.sendToLatest(
        R"({"type": "incoming_call", "caller_number": "0612345678", "extension": "101"})");
    ASSERT_TRUE(_program.waitForLine("[Window] slideWindowIn complete, position=(880.0, 60.0)"));
    ASSERT_TRUE(waitUntilViewable(true));
    const QRect geometry = _x11.geometry(mainWindow());
    EXPECT_EQ(geometry.topLeft(), QPoint(880, 60));
    EXPECT_EQ(geometry.right() + 1, 1280 - 20) << "20 px left of the screen's right edge";
    EXPECT_EQ(_x11.activeWindow(), xcb_window_t(other.winId())) << "the focus stayed";
    EXPECT_TRUE(_x11.netWmState(mainWindow()).contains("_NET_WM_STATE_ABOVE"));
}

TEST_F(ShellProgram, TheHotkeyTogglesTheWindow) {
    xdotool({"key", "super+shift+p"});
    ASSERT_TRUE(waitUntilViewable(true));
    ASSERT_TRUE(_program.waitForLineStartingWith("[Window] slideWindowIn complete"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return _x11.activeWindow() == mainWindow(); }))
        << "the hotkey brings the window in with focus";

    xdotool({"key", "super+shift+p"});
    EXPECT_TRUE(waitUntilViewable(false));
}

TEST_F(ShellProgram, SettingsFromTheTrayMenuShowTheWindowAndQuitEndsWithStatusZero) {
    const qsizetype before = _program.lines().size();
    chooseFromTrayMenu(3);  // Show Window, Reconnect, Settings...
    ASSERT_TRUE(waitUntilViewable(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return _x11.activeWindow() == mainWindow(); }));
    EXPECT_EQ(_program.lines().mid(before).filter("slideWindowIn").size(), 0)
        << "shown in place, without a slide";

    chooseFromTrayMenu(5);  // ... Test: Simulate Call, Quit
    ASSERT_TRUE(_program.process().waitForFinished(10000));
    EXPECT_EQ(_program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(_program.process().exitCode(), 0);
}

TEST_F(ShellProgram, AQuickSetupCodePastedInTheSettingsConnectsWithoutARestart) {
    ASSERT_TRUE(_server.waitForConnections(1));
    // The server that the dashboard's code names.
    LoopbackWsServer dashboardServer;
    const QByteArray json = R"({"url": "http://127.0.0.1:)" +
                            QByteArray::number(dashboardServer.port()) +
                            R"(", "key": "key-2", "ext": "202"})";
    QGuiApplication::clipboard()->setText(QString::fromLatin1(json.toBase64()));

    chooseFromTrayMenu(3);  // Show Window, Reconnect, Settings...
    ASSERT_TRUE(waitUntilViewable(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return _x11.activeWindow() == mainWindow(); }));
    // The form's first control is its close button, the next the code field: paste the
    // code there and apply it, then go back round to "Save", the form's last control.
    pressKeys({"Tab", "ctrl+v", "Tab", "space"});
    pressKeys({"shift+Tab", "shift+Tab", "shift+Tab", "space"});

    ASSERT_TRUE(dashboardServer.waitForConnections(1, 10000));
    const QUrlQuery asked(dashboardServer.lastRequestUrl());
    EXPECT_EQ(dashboardServer.lastRequestUrl().path(), QStringLiteral("/ws/calls"));
    EXPECT_EQ(asked.queryItemValue("extension"), QStringLiteral("202"));
    EXPECT_EQ(asked.queryItemValue("api_key"), QStringLiteral("key-2"));
    EXPECT_EQ(_program.process().state(), QProcess::Running) << "no restart";
    const QByteArray stored = contentOf(RunningProgram::configPath());
    EXPECT_TRUE(stored.contains("\"my_extension\": \"202\"")) << stored.toStdString();

    // A call for the new extension from the new server reaches the program.
    dashboardServer.sendToLatest(
        R"({"type": "incoming_call", "caller_number": "0612345678", "extension": "202"})");
    EXPECT_TRUE(_program.waitForLineStartingWith("[WS] Triggering incoming call: 0612345678"))
        << _program.output().toStdString();
}

TEST_F(ShellProgramOnScreen, HistoryRowsSpanTheWindowAfterACallThatCameWhileTheSettingsShowed) {
    ASSERT_TRUE(_program.waitForLine("[WS] Status changed: ConnectionStatus.connected"));
    call("0612345678");
    ASSERT_TRUE(waitUntilViewable(true));
    // A click during the slide would land where the button was a frame before.
    ASSERT_TRUE(_program.waitForLineStartingWith("[Window] slideWindowIn complete"));
    call("0698765432");
    click("Dismiss");
    expectHistoryRowsSpanTheWindow(2);

    chooseFromTrayMenu(3);  // Show Window, Reconnect, Settings...
    ASSERT_EQ(shownButtons(QStringLiteral("Cancel"), 1).size(), 1) << "no settings";
    call("0611111111");
    click("Cancel");
    click("Dismiss");
    expectHistoryRowsSpanTheWindow(3);

    // Hidden and shown again with the hotkey.
    xdotool({"key", "super+shift+p"});
    ASSERT_TRUE(waitUntilViewable(false));
    xdotool({"key", "super+shift+p"});
    ASSERT_TRUE(waitUntilViewable(true));
    expectHistoryRowsSpanTheWindow(3);
}

}  // namespace
