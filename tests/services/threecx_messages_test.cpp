/*
 * Tests what ThreeCXService does with messages on an open connection: it routes each event type to
 * its callback, drops malformed messages and failures raised by callbacks while keeping the
 * connection, and refuses any message over 1 MiB without buffering it. SetUp connects a service
 * for extension 101 to the loopback server, records every callback and clears the log. deliver()
 * sends one message to the newest connection and waits for a "Received event" or "Error parsing
 * message" line, one of which each message read produces. The oversized tests reset and read the
 * process's peak resident set to show that a 100 MiB message is refused as it streams.
 */
#include "app/services/threecx_service.h"

#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_ws_server.h"
#include "tests/support/resident_set.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A client for extension 101 connected to the loopback server; deliver() sends one
// message and waits until the client has read it.
class ThreeCXMessages : public ::testing::Test {
protected:
    void SetUp() override {
        service = std::make_unique<ThreeCXService>(server.url().toString(), QStringLiteral("101"),
                                                   QStringLiteral("key"), clock);
        service->onIncomingCall = [this](const IncomingCall& call) { calls.append(call); };
        service->onCallProcessed = [this](const Json& event) { processed.append(event); };
        service->onContactUpdated = [this](const QString& number, const QString& name,
                                           const QString& company) {
            contacts.append(QStringList{number, name, company});
        };
        service->connect();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return service->status() == ConnectionStatus::connected; }, 5000));
        // Clearing here leaves only each test's own lines in the log.
        log.clear();
    }

    void deliver(const QString& message) {
        // Only lines logged after the send count, so an earlier message's line cannot end the
        // wait.
        const int before = log.lines().size();
        server.sendToLatest(message);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int i = before; i < log.lines().size(); ++i) {
                    if (log.lines()[i].startsWith(QStringLiteral("[WS] Received event: ")) ||
                        log.lines()[i].startsWith(QStringLiteral("[WS] Error parsing message: "))) {
                        return true;
                    }
                }
                return false;
            },
            5000));
    }

    LogCapture log;
    FakeClock clock;
    LoopbackWsServer server;
    std::unique_ptr<ThreeCXService> service;
    QList<IncomingCall> calls;
    QList<Json> processed;
    QList<QStringList> contacts;
};

// ---- Call events: filters, fallbacks and the preview -------------------------------------

TEST_F(ThreeCXMessages, EventsReachTheirCallbacks) {
    // The extension matches the service's 101, so the call is not filtered out.
    deliver(QStringLiteral(
        R"({"type":"incoming_call","extension":"101","caller_number":"0123 456 789","caller_name":"Ann"})"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].phoneNumber(), QStringLiteral("0123 456 789"));
    // The timestamp comes from the fake clock at the moment the message was read.
    EXPECT_EQ(calls[0].timestamp(), DateTime::fromMicrosSinceEpoch(clock.nowMicros(), false));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "[WS] Triggering incoming call: 0123 456 789 (tag: null, has customer data: true)")));

    deliver(QStringLiteral(R"({"type":"call_processed","call_id":42,"caller_number":"0123"})"));
    ASSERT_EQ(processed.size(), 1);
    // A processed call is passed on as the whole JSON object, dumped with its keys in their
    // original order.
    EXPECT_EQ(processed[0].dump(),
              R"({"type":"call_processed","call_id":42,"caller_number":"0123"})");

    deliver(
        QStringLiteral(R"({"type":"contact_updated","caller_number":"0123","caller_name":"Di"})"));
    // A missing company reaches the callback as an empty string.
    EXPECT_EQ(contacts, (QList<QStringList>{{"0123", "Di", ""}}));
}

TEST_F(ThreeCXMessages, BadMessagesAreDroppedAndTheConnectionKept) {
    // 200,000 nested arrays; the test expects one parse-error line, the same as for plain garbage,
    // and the connection kept.
    const QString deep =
        QStringLiteral(R"({"type":"incoming_call","caller_number":"1","company":)") +
        QString(200'000, QLatin1Char('[')) + QString(200'000, QLatin1Char(']')) + QLatin1Char('}');
    for (const QString& message : {QStringLiteral("not json"), deep}) {
        SCOPED_TRACE(message.left(40).toStdString());
        log.clear();
        deliver(message);
        EXPECT_EQ(log.linesStartingWith(QStringLiteral("[WS] Error parsing message: ")).size(), 1);
    }
    // A failure a callback raises at once is reported the same way.
    service->onIncomingCall = [](const IncomingCall&) { throw std::runtime_error("handler"); };
    log.clear();
    deliver(QStringLiteral(R"({"type":"incoming_call","caller_number":"1"})"));
    EXPECT_TRUE(log.contains(QStringLiteral("[WS] Error parsing message: handler")));

    // Still the first connection, and still delivering.
    service->onIncomingCall = [this](const IncomingCall& call) { calls.append(call); };
    deliver(QStringLiteral(R"({"type":"incoming_call","caller_number":"2"})"));
    // One call: the throwing handler recorded nothing, so only "2" is counted.
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(service->status(), ConnectionStatus::connected);
    EXPECT_EQ(server.connectionCount(), 1);
}

// ---- Messages over the size limit -------------------------------------------------------

constexpr qint64 kHugeMessageBytes = 100LL * 1024 * 1024;

// The name labels the test case; frameBytes is the size of each frame the server sends.
struct OversizedCase {
    const char* name;
    RawFrameStream::Kind kind;
    qint64 frameBytes;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const OversizedCase& oversized, std::ostream* out) {
    *out << oversized.name;
}

class OversizedMessage : public ThreeCXMessages,
                         public ::testing::WithParamInterface<OversizedCase> {};

// The server stands in the same process, but streams the message as the connection takes
// it, so the peak resident set grows only by what the client holds.
TEST_P(OversizedMessage, IsRefusedBeforeItIsHeldAndTheConnectionJoinedAgain) {
    // Far below the 104,857,600-byte message, so a client that held the message would pass this
    // bound.
    constexpr qint64 kAllowedGrowth = 64'000'000;
    if (!resetPeakResidentSet()) {
        GTEST_SKIP() << "the kernel does not let this process reset its peak resident set";
    }
    const qint64 before = residentSetBytes();
    // Growth is the peak since the reset, measured from the resident set just before streaming.
    const auto growth = [&] { return peakResidentSetBytes() - before; };

    RawFrameStream* stream =
        server.streamToLatest(GetParam().kind, kHugeMessageBytes, GetParam().frameBytes);
    ASSERT_NE(stream, nullptr);
    // A client that holds the message grows past the bound long before it has all of it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The wait ends when the client has dropped the connection and the stream is done, or
            // as soon as growth passes the bound, so a client that buffers fails fast.
            return (service->status() != ConnectionStatus::connected && stream->finished()) ||
                   growth() > kAllowedGrowth;
        },
        30000));
    EXPECT_LE(growth(), kAllowedGrowth) << "resident set before: " << before;
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[WS] Connection error: ")),
              QStringList{QStringLiteral("[WS] Connection error: message larger than 1 MiB")});
    EXPECT_EQ(service->status(), ConnectionStatus::reconnecting);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[WS] Scheduling reconnect")),
              QStringList{QStringLiteral("[WS] Scheduling reconnect attempt 1 in 2s")});

    clock.advance(2s);
    ASSERT_TRUE(server.waitForConnections(2));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return service->status() == ConnectionStatus::connected &&
                   server.liveConnectionCount() == 1;
        },
        5000));
    deliver(QStringLiteral(R"({"type":"incoming_call","caller_number":"0123"})"));
    QTest::qWait(50);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].phoneNumber(), QStringLiteral("0123"));
    // The refusal was the one line about the old connection: its closing said nothing more.
    EXPECT_TRUE(log.linesStartingWith(QStringLiteral("[WS] Stream error: ")).isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("[WS] Connection closed")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OversizedMessage,
    ::testing::Values(OversizedCase{"TextInFrames", RawFrameStream::Kind::text, 64 * 1024},
                      OversizedCase{"BinaryInFrames", RawFrameStream::Kind::binary, 64 * 1024},
                      // The socket reads a frame whole before it adds it to the message.
                      OversizedCase{"BinaryInOneFrame", RawFrameStream::Kind::binary,
                                    kHugeMessageBytes}),
    [](const ::testing::TestParamInfo<OversizedCase>& info) { return info.param.name; });

TEST_F(ThreeCXMessages, AMessageOfExactlyTheLimitIsStillRead) {
    const QString head =
        QStringLiteral(R"({"type":"incoming_call","caller_number":"0123","pad":")");
    const QString tail = QStringLiteral(R"("})");
    // Every character is ASCII, so the message is exactly 1,048,576 bytes, and a message at the
    // limit is still delivered.
    deliver(head + QString(1024 * 1024 - head.size() - tail.size(), QLatin1Char('x')) + tail);
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(service->status(), ConnectionStatus::connected);
}

}  // namespace
