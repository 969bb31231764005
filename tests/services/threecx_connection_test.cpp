/*
 * Tests how ThreeCXService derives its WebSocket URL and how it connects, fails and retries
 * against loopback servers in the same process. Socket traffic runs on the real Qt event loop,
 * which the helpers spin with qWaitFor, while every delay the service waits for runs on a
 * FakeClock that the tests advance by hand, so reconnect delays, ping intervals and deadlines are
 * stepped to the millisecond. The fixture's make() builds a service for extension 101 and records
 * each status it reports. The expected schedule: attempt n waits 2n seconds, at most 60, and a
 * successful connection starts again at attempt 1; a handshake has 15 s, a ping goes out every 30
 * s, and 75 s without a frame drops the connection.
 */
#include "app/services/threecx_service.h"

#include "app/core/url_for_log.h"

#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_relay.h"
#include "tests/support/loopback_ws_server.h"
#include "tests/support/silent_tcp_server.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// ---- Connection URL ---------------------------------------------------------------------

struct UrlCase {
    // The configured URL, the API key passed with it, and the fully encoded URL expected back.
    const char* configured;
    const char* apiKey;
    const char* expected;
};

class ConnectionUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ConnectionUrl, IsDerivedFromTheConfiguredUrl) {
    // The extension is always "E", so each expected query starts with extension=E.
    const auto result =
        ThreeCXService::connectionUrl(QString::fromUtf8(GetParam().configured), QStringLiteral("E"),
                                      QString::fromUtf8(GetParam().apiKey));
    // Every case here parses; an error would leave the URL undefined.
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.url.toString(QUrl::FullyEncoded).toStdString(), GetParam().expected);
}

// The cases show: wss and https give wss, while ws, http and other schemes give ws, in lower case;
// /ws/calls is appended to a path unless the path already holds it (/base becomes /base/ws/calls,
// /tenant/ws/calls/next stays); a trailing slash is not doubled; a configured query is replaced;
// user info, port and fragment are kept; an empty key leaves out api_key.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionUrl,
    ::testing::Values(
        UrlCase{"wss://example.test", "K", "wss://example.test/ws/calls?extension=E&api_key=K"},
        UrlCase{"ws://example.test:8080/base", "K",
                "ws://example.test:8080/base/ws/calls?extension=E&api_key=K"},
        UrlCase{"wss://example.test/", "K", "wss://example.test/ws/calls?extension=E&api_key=K"},
        UrlCase{"ws://example.test/ws/calls?x=1", "K",
                "ws://example.test/ws/calls?extension=E&api_key=K"},
        UrlCase{"WSS://example.test", "K", "wss://example.test/ws/calls?extension=E&api_key=K"},
        UrlCase{"https://example.test", "K", "wss://example.test/ws/calls?extension=E&api_key=K"},
        UrlCase{"http://example.test", "K", "ws://example.test/ws/calls?extension=E&api_key=K"},
        UrlCase{"ftp://example.test", "K", "ws://example.test/ws/calls?extension=E&api_key=K"},
        UrlCase{"wss://example.test", "", "wss://example.test/ws/calls?extension=E"},
        UrlCase{"wss://example.test/tenant/ws/calls/next", "K",
                "wss://example.test/tenant/ws/calls/next?extension=E&api_key=K"},
        UrlCase{"wss://user@example.test:9/p#frag", "K",
                "wss://user@example.test:9/p/ws/calls?extension=E&api_key=K#frag"},
        // Query values are percent-encoded.
        UrlCase{"wss://example.test", "a b&c=d/+",
                "wss://example.test/ws/calls?extension=E&api_key=a%20b%26c%3Dd%2F%2B"}));

// urlForLog keeps the URL and replaces only the api_key value with ***.
TEST(ConnectionUrlLog, HidesTheApiKey) {
    const auto result = ThreeCXService::connectionUrl(QStringLiteral("wss://example.test"),
                                                      QStringLiteral("E"), QStringLiteral("K"));
    EXPECT_EQ(urlForLog(result.url.toString(QUrl::FullyEncoded)),
              QStringLiteral("wss://example.test/ws/calls?extension=E&api_key=***"));
}

// ---- Connection against the loopback server ---------------------------------------------

class ThreeCXConnection : public ::testing::Test {
protected:
    void make(const QString& url, const QString& apiKey = QStringLiteral("secret-key")) {
        service = std::make_unique<ThreeCXService>(url, QStringLiteral("101"), apiKey, clock);
        // Every status change is appended, so tests can check the full sequence, not just the last
        // state.
        service->onStatusChanged = [this](ConnectionStatus s) { statuses.append(s); };
    }
    QString serverUrl() const { return server.url().toString(); }

    // qWaitFor spins the event loop while waiting, so socket events are handled; timers on the
    // fake clock fire only when a test advances it.
    bool waitForLine(const QString& line, int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return log.contains(line); }, timeoutMs);
    }
    bool waitForStatus(ConnectionStatus status, int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return service->status() == status; }, timeoutMs);
    }
    QStringList scheduleLines() const {
        return log.linesStartingWith(QStringLiteral("[WS] Scheduling reconnect"));
    }

    // The service is declared last and so destroyed first, while the server, clock and log it uses
    // still exist.
    LogCapture log;
    FakeClock clock;
    LoopbackWsServer server;
    std::unique_ptr<ThreeCXService> service;
    QList<ConnectionStatus> statuses;
};

TEST_F(ThreeCXConnection, ReportsConnectedOnlyOnceTheHandshakeCompletes) {
    make(serverUrl());
    service->connect();
    // The status is connecting as soon as connect() returns; connected waits for the handshake.
    EXPECT_EQ(service->status(), ConnectionStatus::connecting);
    ASSERT_TRUE(waitForStatus(ConnectionStatus::connected));
    EXPECT_EQ(statuses, (QList{ConnectionStatus::connecting, ConnectionStatus::connected}));

    // The server saw the real key; the log only a masked one.
    const QUrl requested = server.lastRequestUrl();
    EXPECT_EQ(requested.path(), QStringLiteral("/ws/calls"));
    EXPECT_EQ(requested.query(), QStringLiteral("extension=101&api_key=secret-key"));
    EXPECT_TRUE(log.contains(QStringLiteral("[WS] Connecting to: ") + serverUrl() +
                             QStringLiteral("/ws/calls?extension=101&api_key=***")));
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("secret-key"))) << line.toStdString();
    }
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[WS] Status changed: ")),
              (QStringList{QStringLiteral("[WS] Status changed: ConnectionStatus.connecting"),
                           QStringLiteral("[WS] Status changed: ConnectionStatus.connected")}));

    // A second connect does nothing and says nothing.
    const int linesBefore = log.lines().size();
    // A connect while already connected adds no log line and no second socket.
    service->connect();
    EXPECT_EQ(log.lines().size(), linesBefore);
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(ThreeCXConnection, RefusedAttemptsRetryWithAClimbingDelay) {
    // The port refuses connections, so every attempt fails at once.
    make(QStringLiteral("ws://127.0.0.1:%1").arg(refusedLoopbackPort()));
    service->connect();
    ASSERT_TRUE(waitForLine(QStringLiteral("[WS] Scheduling reconnect attempt 1 in 2s")));
    EXPECT_EQ(service->status(), ConnectionStatus::reconnecting);
    EXPECT_FALSE(statuses.contains(ConnectionStatus::connected));
    // At least one stream error line is logged for the refused attempt.
    EXPECT_FALSE(log.linesStartingWith(QStringLiteral("[WS] Stream error: ")).isEmpty());

    // Each refused attempt is one failure: 2, 4, 6 ... seconds, then 60 from attempt 30.
    for (int attempt = 1; attempt <= 31; ++attempt) {
        // Attempt 1 waits 2 s, attempt 29 waits 58 s, attempt 30 waits 60 s, and attempt 31 would
        // be 62 s but is held at 60.
        const int delay = std::min(2 * attempt, 60);
        EXPECT_EQ(clock.nextTimerInterval(), std::chrono::seconds(delay)) << attempt;
        clock.advance(std::chrono::seconds(delay));
        ASSERT_TRUE(
            waitForLine(QStringLiteral("[WS] Auto-reconnecting (attempt %1)...").arg(attempt)));
        ASSERT_TRUE(waitForLine(QStringLiteral("[WS] Scheduling reconnect attempt %1 in %2s")
                                    .arg(attempt + 1)
                                    .arg(std::min(2 * (attempt + 1), 60))));
    }
    // 32 lines: the one for attempt 1 before the loop, plus one per pass of the loop.
    EXPECT_EQ(scheduleLines().size(), 32);
    // Only one timer is pending after 31 failures, so each new schedule leaves exactly one.
    EXPECT_EQ(clock.pendingTimers(), 1);
}

TEST_F(ThreeCXConnection, AServerThatClosesIsRetriedFromTheFirstAttempt) {
    make(serverUrl());
    service->connect();
    ASSERT_TRUE(waitForStatus(ConnectionStatus::connected));

    for (int round = 1; round <= 2; ++round) {
        server.closeClients();
        ASSERT_TRUE(waitForLine(QStringLiteral("[WS] Connection closed")));
        EXPECT_EQ(service->status(), ConnectionStatus::reconnecting);
        // Each round starts again at attempt 1, because the connection in between succeeded.
        EXPECT_EQ(scheduleLines().last(),
                  QStringLiteral("[WS] Scheduling reconnect attempt 1 in 2s"));
        EXPECT_EQ(clock.nextTimerInterval(), 2s);  // the ping timer stopped with the channel
        // One pending timer: the 30 s ping timer went with the closed channel, leaving only the 2
        // s reconnect.
        EXPECT_EQ(clock.pendingTimers(), 1);

        clock.advance(2s);
        EXPECT_TRUE(log.contains(QStringLiteral("[WS] Auto-reconnecting (attempt 1)...")));
        ASSERT_TRUE(server.waitForConnections(round + 1));
        ASSERT_TRUE(waitForStatus(ConnectionStatus::connected));
        EXPECT_EQ(service->reconnectAttempts(), 0);
        log.clear();
    }
}

TEST_F(ThreeCXConnection, AnErrorAndTheEndOfAnOpenChannelEachScheduleAnAttempt) {
    make(serverUrl());
    service->connect();
    ASSERT_TRUE(waitForStatus(ConnectionStatus::connected));

    // One aborted connection yields two failures, an error and then the close, which schedule
    // attempts 1 and 2.
    server.shutDown();  // aborts the connection: an error, then the end
    ASSERT_TRUE(waitForLine(QStringLiteral("[WS] Connection closed")));
    EXPECT_EQ(scheduleLines(),
              (QStringList{QStringLiteral("[WS] Scheduling reconnect attempt 1 in 2s"),
                           QStringLiteral("[WS] Scheduling reconnect attempt 2 in 4s")}));
    // The second schedule replaced the first timer, so advancing 4 s fires attempt 2.
    EXPECT_EQ(clock.pendingTimers(), 1);
    clock.advance(4s);
    EXPECT_TRUE(log.contains(QStringLiteral("[WS] Auto-reconnecting (attempt 2)...")));
}

TEST_F(ThreeCXConnection, DisconnectDuringAPendingReconnectLeavesNothingRunning) {
    make(serverUrl());
    service->connect();
    ASSERT_TRUE(waitForStatus(ConnectionStatus::connected));
    server.closeClients();
    ASSERT_TRUE(waitForLine(QStringLiteral("[WS] Scheduling reconnect attempt 1 in 2s")));

    // disconnect() during a pending reconnect cancels the timer and resets the attempt counter.
    service->disconnect();
    EXPECT_EQ(service->status(), ConnectionStatus::disconnected);
    EXPECT_EQ(service->reconnectAttempts(), 0);
    EXPECT_EQ(clock.pendingTimers(), 0);

    const int linesBefore = log.lines().size();
    // Advancing well past any delay must fire nothing and open no new connection.
    clock.advance(120s);
    QTest::qWait(100);
    EXPECT_EQ(log.lines().size(), linesBefore);
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(ThreeCXConnection, ReconnectReplacesTheChannel) {
    make(serverUrl());
    QList<IncomingCall> calls;
    service->onIncomingCall = [&](const IncomingCall& call) { calls.append(call); };
    service->connect();
    ASSERT_TRUE(waitForStatus(ConnectionStatus::connected));

    // A manual reconnect drops the open channel, starts connecting at once with the counter at 0,
    // and schedules no timed attempt.
    service->reconnect();
    EXPECT_TRUE(log.contains(QStringLiteral("[WS] Manual reconnect requested")));
    EXPECT_EQ(service->status(), ConnectionStatus::connecting);
    EXPECT_EQ(service->reconnectAttempts(), 0);
    ASSERT_TRUE(server.waitForConnections(2));
    ASSERT_TRUE(waitForStatus(ConnectionStatus::connected));

    // The old socket's messages no longer reach the client.
    server.sendTo(0, QStringLiteral(R"({"type":"incoming_call","caller_number":"111"})"));
    QTest::qWait(200);
    server.sendTo(1, QStringLiteral(R"({"type":"incoming_call","caller_number":"222"})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.isEmpty(); }, 5000));
    QTest::qWait(50);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().phoneNumber(), QStringLiteral("222"));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[WS] Scheduling")).size(), 0);
}

TEST_F(ThreeCXConnection, TheFirstPingGoesOutThirtySecondsAfterConnecting) {
    make(serverUrl());
    service->connect();
    ASSERT_TRUE(waitForStatus(ConnectionStatus::connected));

    // 1 ms short of 30 s nothing is sent; the 100 ms real wait shows real time does not drive the
    // ping timer.
    clock.advance(29999ms);
    QTest::qWait(100);
    EXPECT_TRUE(server.receivedMessages().isEmpty());
    clock.advance(1ms);
    ASSERT_TRUE(server.waitForMessages(1));
    EXPECT_EQ(server.receivedMessages(), QStringList{QStringLiteral(R"({"type":"ping"})")});
    // The next ping follows 30 s after the first.
    clock.advance(30s);
    ASSERT_TRUE(server.waitForMessages(2));
}

TEST_F(ThreeCXConnection, AnUnparsableUrlStaysDisconnectedWithoutThrowing) {
    // The space makes the URL unparsable; it also carries a key, to check that the error text
    // logged does not leak it.
    make(QStringLiteral("ws://bad host:80/?api_key=secret-key"));
    EXPECT_NO_THROW(service->connect());
    EXPECT_EQ(service->status(), ConnectionStatus::disconnected);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[WS] Connection error: ")).size(), 1);
    EXPECT_NO_THROW(service->reconnect());
    EXPECT_EQ(service->status(), ConnectionStatus::disconnected);
    EXPECT_EQ(clock.pendingTimers(), 0);
    // Each of connect() and reconnect() reports connecting and then falls back to disconnected,
    // with no retry timer.
    EXPECT_EQ(statuses, (QList{ConnectionStatus::connecting, ConnectionStatus::disconnected,
                               ConnectionStatus::connecting, ConnectionStatus::disconnected}));
    // The parser's error quotes the URL, but not the key in it.
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("secret-key"))) << line.toStdString();
    }
}

TEST_F(ThreeCXConnection, NoUrlMeansNoConnection) {
    // An empty URL skips connecting entirely: no status change to connected and no timer.
    make(QString());
    service->connect();
    EXPECT_TRUE(
        log.contains(QStringLiteral("[WS] No WebSocket URL configured, skipping connection")));
    EXPECT_EQ(service->status(), ConnectionStatus::disconnected);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

// ---- Liveness: handshake deadline, silent connections, connect while reconnecting --------

TEST_F(ThreeCXConnection, AHandshakeThatNeverCompletesIsAFailedAttemptAfterFifteenSeconds) {
    // The silent server accepts TCP connections but never answers the WebSocket upgrade.
    SilentTcpServer silent;
    make(silent.wsUrl().toString());
    service->connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.connectionCount() == 1; }, 5000));

    // At 14.999 s the attempt is still pending; 1 ms later the 15 s deadline fails it like any
    // other attempt.
    clock.advance(14999ms);
    EXPECT_EQ(service->status(), ConnectionStatus::connecting);
    EXPECT_TRUE(scheduleLines().isEmpty());
    clock.advance(1ms);
    EXPECT_TRUE(log.contains(QStringLiteral("[WS] Connection error: handshake timed out")));
    EXPECT_EQ(service->status(), ConnectionStatus::reconnecting);
    EXPECT_EQ(scheduleLines(), QStringList{"[WS] Scheduling reconnect attempt 1 in 2s"});
    // The abandoned socket is closed, and its closing schedules nothing more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.closedCount() == 1; }, 5000));
    EXPECT_EQ(scheduleLines().size(), 1);

    // The schedule goes on as for any failed attempt.
    clock.advance(2s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.connectionCount() == 2; }, 5000));
    // The second attempt also hangs, times out after 15 s, and schedules attempt 2 with 4 s.
    clock.advance(15s);
    EXPECT_EQ(scheduleLines().last(), QStringLiteral("[WS] Scheduling reconnect attempt 2 in 4s"));
    EXPECT_FALSE(statuses.contains(ConnectionStatus::connected));
}

TEST_F(ThreeCXConnection, APathThatFreezesIsLeftWithinSeventyFiveSecondsAndRejoinedAfter) {
    LoopbackRelay relay(server.port());
    make(relay.wsUrl().toString());
    QList<IncomingCall> calls;
    service->onIncomingCall = [&](const IncomingCall& call) { calls.append(call); };
    service->connect();
    ASSERT_TRUE(waitForStatus(ConnectionStatus::connected));

    // Frozen, the relay passes no traffic either way, yet the TCP connection stays open.
    relay.freeze();
    // No frame since connecting: the pings at 30 s and 60 s went unanswered, and 75 s is the
    // limit.
    clock.advance(74999ms);  // two keep-alives went out unanswered
    EXPECT_EQ(service->status(), ConnectionStatus::connected);
    clock.advance(1ms);
    EXPECT_NE(service->status(), ConnectionStatus::connected);
    EXPECT_TRUE(log.contains(QStringLiteral("[WS] Connection lost: no answer for 75 s")));
    EXPECT_EQ(scheduleLines(), QStringList{"[WS] Scheduling reconnect attempt 1 in 2s"});

    relay.thaw();
    clock.advance(2s);
    ASSERT_TRUE(server.waitForConnections(2));
    ASSERT_TRUE(waitForStatus(ConnectionStatus::connected));
    // Waiting until the old relayed connection is gone from the server leaves one live connection,
    // so sendToLatest reaches the rejoined client.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.liveConnectionCount() == 1; }, 5000));
    server.sendToLatest(QStringLiteral(R"({"type":"incoming_call","caller_number":"0123"})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() == 1; }, 5000));
    EXPECT_EQ(calls.first().phoneNumber(), QStringLiteral("0123"));
}

TEST_F(ThreeCXConnection, AServerThatAnswersPingsKeepsTheConnectionForHours) {
    make(serverUrl());
    service->connect();
    ASSERT_TRUE(waitForStatus(ConnectionStatus::connected));

    // The server says nothing of its own: only its answers to the ping frames arrive.
    // Two hours of keep-alives, each waited for without qWaitFor's pauses.
    QTimer wake;
    // The 20 ms timer keeps posting events, so processEvents with WaitForMoreEvents returns often
    // enough to recheck the condition and the deadline.
    wake.start(20);
    // 240 ticks of 30 s each make two hours.
    for (int tick = 1; tick <= 2 * 60 * 2; ++tick) {
        clock.advance(30s);
        QDeadlineTimer deadline(5000);
        // The clock stands still while waiting, so lastFrameMicros equals now only once the answer
        // to this tick's ping has arrived.
        while (service->lastFrameMicros() != clock.nowMicros() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        ASSERT_EQ(service->lastFrameMicros(), clock.nowMicros())
            << "no answer to keep-alive " << tick;
    }
    EXPECT_EQ(service->status(), ConnectionStatus::connected);
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_TRUE(log.linesStartingWith(QStringLiteral("[WS] Connection lost")).isEmpty());
}

TEST_F(ThreeCXConnection, ConnectWhileReconnectingLeavesOneSocketAndCancelsTheTimer) {
    make(serverUrl());
    service->connect();
    ASSERT_TRUE(waitForStatus(ConnectionStatus::connected));
    server.closeClients();
    ASSERT_TRUE(waitForLine(QStringLiteral("[WS] Scheduling reconnect attempt 1 in 2s")));

    // connect() while reconnecting connects at once instead of waiting for the timer.
    service->connect();
    ASSERT_TRUE(server.waitForConnections(2));
    ASSERT_TRUE(waitForStatus(ConnectionStatus::connected));
    // Advancing past the 2 s delay must fire no attempt: the pending timer was cancelled.
    clock.advance(10s);
    QTest::qWait(100);
    EXPECT_FALSE(log.contains(QStringLiteral("[WS] Auto-reconnecting (attempt 1)...")));
    EXPECT_EQ(server.connectionCount(), 2);
    EXPECT_EQ(server.liveConnectionCount(), 1);
    EXPECT_EQ(service->status(), ConnectionStatus::connected);
}

}  // namespace
