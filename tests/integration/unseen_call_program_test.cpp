// Calls announced by notification only, against the real program on the private desktop:
// when no notification can be shown (no notification server on the bus, or one that
// answers with an error) the window slides in with the popup instead, leaving the focus
// where it was; with a working server the window stays hidden.
#include "tests/integration/at_spi_client.h"
#include "tests/integration/fake_notification_server.h"
#include "tests/integration/running_program.h"
#include "tests/integration/x11_probe.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_ws_server.h"

#include <QProcessEnvironment>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <ostream>
#include <string>

namespace {

// The exact log line the program prints when it falls back to the window; the working-server case
// checks that it never appears, and the other two cases wait for it.
const QString fallbackLine =
    QStringLiteral("[AppState] Notification could not be shown; showing the window instead");

// The three bus setups that each test case runs against; with none, no FakeNotificationServer is
// created at all, so _server stays empty.
enum class NotificationServer { none, refusing, working };

// Gives each setup the name that PrintTo uses in failure messages and that
// INSTANTIATE_TEST_SUITE_P appends to the test name, so the names must stay distinct and be valid
// identifiers.
const char* describe(NotificationServer server) {
    switch (server) {
        case NotificationServer::none:
            return "NoServer";
        case NotificationServer::refusing:
            return "ServerAnsweringWithAnError";
        case NotificationServer::working:
            return "WorkingServer";
    }
    return "";
}

void PrintTo(NotificationServer server, std::ostream* out) {
    *out << describe(server);
}

// Each case starts its own servers and program. Members are destroyed in reverse order of
// declaration, so _x11 and _program go first and the optional notification server goes last.
class UnseenCallProgram : public ::testing::TestWithParam<NotificationServer> {
protected:
    void SetUp() override {
        // The fake server is registered before the program starts, so the program finds it on the
        // bus; a failed ASSERT here ends SetUp, and gtest then skips the test body.
        if (GetParam() != NotificationServer::none) {
            _server.emplace();
            ASSERT_TRUE(_server->isRegistered()) << "no private session bus";
            if (GetParam() == NotificationServer::refusing) {
                _server->refuseNotifications();
            }
        }
        // Notification-only alerts with a hidden start; %1 and %2 are filled with the loopback
        // WebSocket and HTTP addresses, so every call and lookup stays inside the test.
        RunningProgram::writeConfig(
            QStringLiteral(R"({"threecx_ws_url": "%1", "my_extension": "101",
                                   "api_base_url": "%2", "api_key": "key-0123456789abcdef",
                                   "call_alert_mode": "notification", "start_minimized": true})")
                .arg(_ws.url().toString(), _http.url().toString())
                .toUtf8());
        // The answer to the lookup for the caller's number; its customer name "Ann Smith" is what
        // the fallback case later looks for in the popup.
        _http.respond("/api/v1/context/0612345678", 200, "OK",
                      R"({"success": true, "phone_number": "0612345678",
                          "customer": {"name": "Ann Smith"}, "orders": [], "calls": [],
                          "stats": {"total_calls": 1, "avg_sentiment": 0.5}})");
        // Set before start, because the fallback case reads the program's accessible tree through
        // AtSpiClient at the end.
        _program.exposeToScreenReaders();
        ASSERT_TRUE(_program.start());
        // Waiting for the connected status means sendToLatest in the test body has a connected
        // client to reach.
        ASSERT_TRUE(_program.waitForLine("[WS] Status changed: ConnectionStatus.connected"));
    }

    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "Program output:\n" << _program.output().toStdString() << '\n';
        }
    }

    // The first window with the program's title, or 0 while none exists; isViewable answers false
    // for 0 because the attributes request then gets no reply.
    xcb_window_t mainWindow() {
        const QList<xcb_window_t> windows = _x11.windowsNamed(QStringLiteral("Tesmarin Brevlok"));
        return windows.isEmpty() ? 0 : windows.first();
    }

    std::optional<FakeNotificationServer> _server;
    LoopbackWsServer _ws;
    LoopbackHttpServer _http;
    RunningProgram _program;
    X11Probe _x11;
};

TEST_P(UnseenCallProgram, TheWindowAnnouncesTheCallOnlyWhenTheNotificationCannot) {
    // The user works in another window.
    QWidget other;
    // Another window holds the focus first, so the fallback case can check that the slide-in left
    // it there.
    ASSERT_TRUE(_x11.showFocused(other));

    _ws.sendToLatest(
        R"({"type": "incoming_call", "caller_number": "0612345678", "extension": "101"})");

    if (GetParam() == NotificationServer::working) {
        ASSERT_TRUE(_program.waitForLine("[Notification] show() completed successfully"));
        // Exactly one Notify request reached the fake server for the one incoming_call message.
        ASSERT_EQ(_server->requests().size(), 1);
        // The lookup comes after the announcement.
        ASSERT_TRUE(QTest::qWaitFor([&] { return _http.requestCount() == 1; }));
        // A grace period so that a late fallback would have time to print its line or map the
        // window before the two checks below.
        QTest::qWait(300);
        EXPECT_FALSE(_program.lines().contains(fallbackLine));
        EXPECT_FALSE(_x11.isViewable(mainWindow()));
        return;
    }

    ASSERT_TRUE(_program.waitForLineStartingWith("[Notification] ERROR showing notification: "));
    ASSERT_TRUE(_program.waitForLine(fallbackLine));
    ASSERT_TRUE(_program.waitForLineStartingWith("[Window] slideWindowIn complete, position="));
    ASSERT_TRUE(QTest::qWaitFor([&] { return _x11.isViewable(mainWindow()); }));
    // Compares X window ids: the window that was active before the call must still be the active
    // one after the slide-in.
    EXPECT_EQ(_x11.activeWindow(), xcb_window_t(other.winId())) << "the focus stayed";
    // Only the refusing setup has a server; it still received the single request that it then
    // answered with an error.
    if (_server) {
        EXPECT_EQ(_server->requests().size(), 1);
    }

    // The window shows the call's popup, not the idle view.
    const std::optional<AtSpiClient> atSpi = AtSpiClient::connect();
    ASSERT_TRUE(atSpi.has_value());
    QList<AccessibleInfo> nodes;
    // Polls for up to 20 seconds, re-reading the whole tree on each try until the label "Ann
    // Smith" appears; nodes keeps the last tree read, which the two checks after it reuse.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            nodes = atSpi->applicationTree(QStringLiteral("Brevlok"));
            return showsNode(nodes, QStringLiteral("label"), QStringLiteral("Ann Smith"));
        },
        20000))
        << "the call's popup is not shown";
    // The number "0612345678" as the popup groups it, 4-3-3.
    EXPECT_TRUE(showsNode(nodes, QStringLiteral("label"), QStringLiteral("0612 345 678")));
    EXPECT_TRUE(showsNode(nodes, QStringLiteral("push button"), QStringLiteral("Dismiss")));
}

// The third argument names each instance after describe, for example
// NotificationOnly/UnseenCallProgram.TheWindow...Cannot/WorkingServer.
INSTANTIATE_TEST_SUITE_P(NotificationOnly, UnseenCallProgram,
                         ::testing::Values(NotificationServer::none, NotificationServer::refusing,
                                           NotificationServer::working),
                         [](const auto& info) { return std::string(describe(info.param)); });

}  // namespace
