#include "app/services/threecx_service.h"

#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_ws_server.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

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
        log.clear();
    }

    void deliver(const QString& message) {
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

struct CallEventCase {
    const char* what;
    const char* message;
    // Expected record, or nullptr for a dropped event (then `line` is the reason logged).
    const char* number;
    std::optional<const char*> callerName;
    std::optional<const char*> preview;  // JSON text of the preview map
    const char* line;
};

const CallEventCase kCallEvents[] = {
    {"plain incoming call",
     R"({"type":"incoming_call","extension":"101","caller_number":"0123 456 789"})", "0123 456 789",
     std::nullopt, std::nullopt,
     "[WS] Triggering incoming call: 0123 456 789 (tag: null, has customer data: false)"},
    {"enriched call with preview in insertion order",
     R"({"order_count":3,"type":"call_enriched","caller_number":"+61 2","caller_name":"Ann",
         "total_spend":12.5,"crm_url":"https://crm.test/1","company":"Acme","email":"x@y"})",
     "+61 2", "Ann",
     R"({"name":"Ann","company":"Acme","url":"https://crm.test/1","total_spend":12.5,"order_count":3})",
     "[WS] Triggering incoming call: +61 2 (tag: null, has customer data: true)"},
    {"null preview members are left out",
     R"({"type":"incoming_call","caller_number":"5","caller_name":"Bo","total_spend":null,"company":"C"})",
     "5", "Bo", R"({"name":"Bo","company":"C"})", nullptr},
    {"preview values are copied unchanged",
     R"({"type":"incoming_call","caller_number":"5","caller_name":"Bo","total_spend":"lots"})", "5",
     "Bo", R"({"name":"Bo","total_spend":"lots"})", nullptr},
    {"numeric extension matching",
     R"({"type":"incoming_call","extension":101,"caller_number":"7"})", "7", std::nullopt,
     std::nullopt, nullptr},
    {"empty extension is accepted",
     R"({"type":"incoming_call","extension":"","caller_number":"7"})", "7", std::nullopt,
     std::nullopt, nullptr},
    {"number sent as a number", R"({"type":"incoming_call","caller_number":4711})", "4711",
     std::nullopt, std::nullopt, nullptr},
    {"phone as fallback for a missing number",
     R"({"type":"incoming_call","caller_number":null,"phone":"8"})", "8", std::nullopt,
     std::nullopt, nullptr},
    {"name as fallback for a missing caller name",
     R"({"type":"incoming_call","caller_number":"9","name":"Cy"})", "9", "Cy", R"({"name":"Cy"})",
     nullptr},
    {"empty caller name kept, no preview",
     R"({"type":"incoming_call","caller_number":"9","caller_name":"","name":"Cy"})", "9", "",
     std::nullopt, nullptr},
    {"capitalised suppress does not suppress",
     R"({"type":"incoming_call","caller_number":"9","tag_name":"VIP","tag_behavior":"Suppress"})",
     "9", std::nullopt, std::nullopt,
     "[WS] Triggering incoming call: 9 (tag: VIP, has customer data: false)"},
    {"other extension", R"({"type":"incoming_call","extension":"102","caller_number":"1"})",
     nullptr, std::nullopt, std::nullopt, "[WS] Ignoring call for extension 102 (we are 101)"},
    {"extension as 101.0 differs",
     R"({"type":"incoming_call","extension":101.0,"caller_number":"1"})", nullptr, std::nullopt,
     std::nullopt, "[WS] Ignoring call for extension 101.0 (we are 101)"},
    {"extension is checked before the number and the tag",
     R"({"type":"incoming_call","extension":"102","tag_behavior":"suppress"})", nullptr,
     std::nullopt, std::nullopt, "[WS] Ignoring call for extension 102 (we are 101)"},
    {"empty caller number does not fall back",
     R"({"type":"incoming_call","caller_number":"","phone":"8"})", nullptr, std::nullopt,
     std::nullopt, "[WS] No phone number in event, ignoring"},
    {"number is checked before the tag", R"({"type":"incoming_call","tag_behavior":"suppress"})",
     nullptr, std::nullopt, std::nullopt, "[WS] No phone number in event, ignoring"},
    {"suppressed by tag",
     R"({"type":"call_enriched","caller_number":"3","tag_name":"Spam","tag_behavior":"suppress"})",
     nullptr, std::nullopt, std::nullopt, R"([WS] Call from 3 suppressed by tag "Spam")"},
    {"suppressed without a tag name",
     R"({"type":"incoming_call","caller_number":"3","tag_behavior":"suppress"})", nullptr,
     std::nullopt, std::nullopt, R"([WS] Call from 3 suppressed by tag "null")"},
};

TEST_F(ThreeCXMessages, CallEventsAreFilteredAndTurnedIntoRecords) {
    for (const CallEventCase& c : kCallEvents) {
        SCOPED_TRACE(c.what);
        calls.clear();
        log.clear();
        deliver(QString::fromUtf8(c.message));
        if (c.line) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.line)))
                << log.lines().join('\n').toStdString();
        }
        if (!c.number) {
            EXPECT_TRUE(calls.isEmpty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1);
        const IncomingCall& call = calls.first();
        EXPECT_EQ(call.phoneNumber(), QString::fromUtf8(c.number));
        EXPECT_EQ(call.callerName(),
                  c.callerName ? std::optional(QString::fromUtf8(*c.callerName)) : std::nullopt);
        if (c.preview) {
            ASSERT_TRUE(call.customerData().has_value());
            EXPECT_EQ(call.customerData()->dump(), Json::parse(*c.preview).dump());
        } else {
            EXPECT_FALSE(call.customerData().has_value());
        }
        EXPECT_EQ(call.timestamp(), DateTime::fromMicrosSinceEpoch(clock.nowMicros(), false));
    }
}

TEST_F(ThreeCXMessages, TagsAreCarriedAsText) {
    deliver(QStringLiteral(
        R"({"type":"incoming_call","caller_number":"1","tag_name":"VIP","tag_color":"#FF0000","tag_behavior":"highlight"})"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].tagName(), QStringLiteral("VIP"));
    EXPECT_EQ(calls[0].tagColor(), QStringLiteral("#FF0000"));
    EXPECT_EQ(calls[0].tagBehavior(), QStringLiteral("highlight"));
}

// ---- Other events and bad messages ---------------------------------------------------------

TEST_F(ThreeCXMessages, OtherEventsAreLoggedAndHandedOn) {
    deliver(
        QStringLiteral(R"({"type":"call_processed","call_id":42,"caller_number":"0123","x":[1]})"));
    deliver(QStringLiteral(R"({"type":"call_processed"})"));
    ASSERT_EQ(processed.size(), 2);
    EXPECT_EQ(processed[0].dump(),
              R"({"type":"call_processed","call_id":42,"caller_number":"0123","x":[1]})");
    EXPECT_TRUE(log.contains(QStringLiteral("[WS] Call processed: 42 caller=0123")));
    EXPECT_TRUE(log.contains(QStringLiteral("[WS] Call processed: null caller=null")));

    deliver(
        QStringLiteral(R"({"type":"contact_updated","caller_number":"0123","caller_name":"Di"})"));
    deliver(QStringLiteral(R"({"type":"contact_updated","caller_name":"Ed","company":"Co"})"));
    EXPECT_EQ(contacts, (QList<QStringList>{{"0123", "Di", ""}}));
    EXPECT_TRUE(log.contains(QStringLiteral("[WS] Contact updated: 0123 -> Di")));
    EXPECT_TRUE(log.contains(QStringLiteral("[WS] Contact updated:  -> Ed")));

    log.clear();
    deliver(QStringLiteral(R"({"type":"call_ended","call_id":"c1"})"));
    deliver(QStringLiteral(R"({"type":"pong"})"));
    deliver(QStringLiteral(R"({"type":"INCOMING_CALL","caller_number":"1"})"));
    deliver(QStringLiteral(R"({"type":null})"));
    EXPECT_EQ(
        log.lines(),
        (QStringList{"[WS] Received event: type=call_ended", "[WS] Call ended: c1 status=null",
                     "[WS] Received event: type=pong", "[WS] Received event: type=INCOMING_CALL",
                     "[WS] Unknown event type: INCOMING_CALL",
                     "[WS] Received event: type=", "[WS] Unknown event type: "}));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ThreeCXMessages, BadMessagesAreDroppedAndTheConnectionKept) {
    for (const char* message : {"not json", "[1,2]", "42", "\"text\"", "null"}) {
        SCOPED_TRACE(message);
        log.clear();
        deliver(QString::fromUtf8(message));
        EXPECT_EQ(log.linesStartingWith(QStringLiteral("[WS] Error parsing message: ")).size(), 1);
    }
    // A failure a callback raises at once is reported the same way.
    service->onIncomingCall = [](const IncomingCall&) { throw std::runtime_error("handler"); };
    log.clear();
    deliver(QStringLiteral(R"({"type":"incoming_call","caller_number":"1"})"));
    EXPECT_TRUE(log.contains(QStringLiteral("[WS] Error parsing message: handler")));

    EXPECT_EQ(service->status(), ConnectionStatus::connected);
    EXPECT_EQ(server.connectionCount(), 1);
}

}  // namespace
