// One call end to end on the private desktop: the real program, configured for loopback
// stand-ins of the call-event and context servers, looks the caller up and shows the popup
// in its real window, where a screen reader reads it through the desktop's accessibility
// service.
#include "tests/integration/at_spi_client.h"
#include "tests/integration/running_program.h"
#include "tests/integration/x11_probe.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_ws_server.h"

#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Members are built before SetUp, so the loopback servers already have URLs when the config is
// written, and they are destroyed in reverse order, after the program that talks to them.
class CallerPopupProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The config is written before start() so that the program launches against the loopback
        // URLs; a failed start aborts the test before its body runs.
        RunningProgram::writeConfig(
            QStringLiteral(R"({"threecx_ws_url": "%1", "my_extension": "101",
                                   "api_base_url": "%2", "api_key": "key-0123456789abcdef",
                                   "call_alert_mode": "window", "start_minimized": true})")
                .arg(_ws.url().toString(), _http.url().toString())
                .toUtf8());
        _program.exposeToScreenReaders();
        ASSERT_TRUE(_program.start());
        // The body sends its event to the latest socket client, so the program must have connected
        // first; 20 s allows for its startup.
        ASSERT_TRUE(_ws.waitForConnections(1, 20000)) << "the program did not connect";
    }

    void TearDown() override {
        // Program output is printed only when something failed, which keeps passing runs quiet.
        if (HasFailure()) {
            std::cerr << "Program output:\n" << _program.output().toStdString() << '\n';
        }
    }

    LoopbackWsServer _ws;
    LoopbackHttpServer _http;
    RunningProgram _program;
    X11Probe _x11;
};

}  // namespace

TEST_F(CallerPopupProgram, ACallShowsTheLookedUpCustomerInTheWindowToAScreenReader) {
    // The stub is registered before the call event is sent, so the lookup that the event triggers
    // gets this answer; the path carries the raw digits of the caller number.
    _http.respond("/api/v1/context/0298765432", 200, "OK",
                  R"({"success": true, "phone_number": "0298765432",
                      "customer": {"name": "Ann Smith", "email": "ann@example.com"},
                      "orders": [], "calls": [],
                      "stats": {"total_calls": 4, "last_staff": "Mia", "avg_sentiment": 0.5}})");
    // connect may first start the accessibility bus launcher and wait up to 10 s for it.
    const std::optional<AtSpiClient> atSpi = AtSpiClient::connect();
    ASSERT_TRUE(atSpi.has_value());
    QList<AccessibleInfo> nodes;
    // Each poll re-reads the whole accessibility tree for up to 20 s and leaves its snapshot in
    // nodes, so the checks that follow use the tree from the poll that succeeded.
    const auto shows = [&](const QString& role, const QString& name) {
        return QTest::qWaitFor(
            [&] {
                nodes = atSpi->applicationTree(QStringLiteral("Brevlok"));
                return showsNode(nodes, role, name);
            },
            20000);
    };
    const QString label = QStringLiteral("label");

    // The extension must match my_extension in the config.
    _ws.sendToLatest(QStringLiteral(
        R"({"type": "incoming_call", "caller_number": "0298765432", "extension": "101"})"));
    ASSERT_TRUE(shows(label, QStringLiteral("Ann Smith")))
        << "the popup with the looked-up customer did not appear";
    // value(0) yields an empty request if no lookup was made, so this check fails rather than
    // crashing.
    EXPECT_EQ(_http.requests().value(0).path, "/api/v1/context/0298765432");
    // On screen the number appears grouped as 0298 765 432, unlike the raw digits in the event and
    // the URL.
    for (const QString& text : {QStringLiteral("Incoming Call"), QStringLiteral("0298 765 432"),
                                QStringLiteral("ann@example.com"), QStringLiteral("Mia")}) {
        EXPECT_TRUE(showsNode(nodes, label, text)) << text.toStdString();
    }
    for (const QString& name :
         {QStringLiteral("Minimize"), QStringLiteral("Dismiss"), QStringLiteral("Copy")}) {
        EXPECT_TRUE(showsNode(nodes, QStringLiteral("push button"), name)) << name.toStdString();
    }
    // The idle view is not shown meanwhile, and the window is on the screen.
    EXPECT_FALSE(showsNode(nodes, label, QStringLiteral("Connected to #101")));
    // The accessibility tree alone does not show that the window is mapped, so the X11 probe finds
    // the window by title and checks that it is viewable.
    const QList<xcb_window_t> windows = _x11.windowsNamed(QStringLiteral("Tesmarin Brevlok"));
    ASSERT_FALSE(windows.isEmpty());
    EXPECT_TRUE(_x11.isViewable(windows.first()));
}
