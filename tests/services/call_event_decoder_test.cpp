#include "app/services/call_event_decoder.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <string>

// The decoder is a pure function: every case here is one message in, one outcome out.
namespace {

const QString kMyExtension = QStringLiteral("101");
const DateTime kReceivedAt = DateTime::fromMicrosSinceEpoch(1'700'000'000'000'000, false);

CallEventOutcome decode(const std::string& text) {
    return decodeCallEvent(QByteArrayView(text.data(), qsizetype(text.size())),
                           CallEventFrame::text, kMyExtension, kReceivedAt);
}

bool isRefused(const CallEventOutcome& outcome) {
    return outcome.kind == CallEventOutcome::Kind::nothing && !outcome.logLines.isEmpty() &&
           outcome.logLines.last().startsWith(QStringLiteral("[WS] Error parsing message: "));
}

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

TEST(CallEventDecoder, CallEventsAreFilteredAndTurnedIntoRecords) {
    for (const CallEventCase& c : kCallEvents) {
        SCOPED_TRACE(c.what);
        const CallEventOutcome outcome = decode(c.message);
        if (c.line) {
            EXPECT_TRUE(outcome.logLines.contains(QString::fromUtf8(c.line)))
                << outcome.logLines.join('\n').toStdString();
        }
        if (!c.number) {
            EXPECT_EQ(outcome.kind, CallEventOutcome::Kind::nothing);
            EXPECT_FALSE(outcome.call.has_value());
            continue;
        }
        EXPECT_EQ(outcome.kind, CallEventOutcome::Kind::incomingCall);
        EXPECT_TRUE(outcome.call.has_value());
        if (!outcome.call) {
            continue;
        }
        const IncomingCall& call = *outcome.call;
        EXPECT_EQ(call.phoneNumber(), QString::fromUtf8(c.number));
        EXPECT_EQ(call.callerName(),
                  c.callerName ? std::optional(QString::fromUtf8(*c.callerName)) : std::nullopt);
        if (c.preview) {
            EXPECT_TRUE(call.customerData().has_value());
            EXPECT_EQ(call.customerData().value_or(Json()).dump(), Json::parse(*c.preview).dump());
        } else {
            EXPECT_FALSE(call.customerData().has_value());
        }
        EXPECT_EQ(call.timestamp(), kReceivedAt);
    }
}

TEST(CallEventDecoder, TagsAreCarriedAsTextAndALeadingByteOrderMarkStaysInTheName) {
    const CallEventOutcome outcome = decode(
        "{\"type\":\"incoming_call\",\"caller_number\":\"1\",\"caller_name\":\"\xEF\xBB\xBF"
        "Ann\",\"tag_name\":\"VIP\",\"tag_color\":\"#FF0000\",\"tag_behavior\":\"highlight\"}");
    ASSERT_TRUE(outcome.call.has_value());
    EXPECT_EQ(outcome.call->callerName(), QString(QChar(0xFEFF)) + QStringLiteral("Ann"));
    EXPECT_EQ(outcome.call->tagName(), QStringLiteral("VIP"));
    EXPECT_EQ(outcome.call->tagColor(), QStringLiteral("#FF0000"));
    EXPECT_EQ(outcome.call->tagBehavior(), QStringLiteral("highlight"));
}

// ---- Other events ----------------------------------------------------------------------------

TEST(CallEventDecoder, FollowUpEventsAreHandedOnAndTheRestOnlyLogged) {
    const CallEventOutcome processed =
        decode(R"({"type":"call_processed","call_id":42,"caller_number":"0123","x":[1]})");
    EXPECT_EQ(processed.kind, CallEventOutcome::Kind::callProcessed);
    EXPECT_EQ(processed.event.dump(),
              R"({"type":"call_processed","call_id":42,"caller_number":"0123","x":[1]})");
    EXPECT_EQ(processed.logLines, (QStringList{"[WS] Received event: type=call_processed",
                                               "[WS] Call processed: 42 caller=0123"}));
    const CallEventOutcome bare = decode(R"({"type":"call_processed"})");
    EXPECT_EQ(bare.kind, CallEventOutcome::Kind::callProcessed);
    EXPECT_EQ(bare.logLines.last(), QStringLiteral("[WS] Call processed: null caller=null"));

    const CallEventOutcome updated =
        decode(R"({"type":"contact_updated","caller_number":"0123","caller_name":"Di"})");
    EXPECT_EQ(updated.kind, CallEventOutcome::Kind::contactUpdated);
    EXPECT_EQ((QStringList{updated.callerNumber, updated.callerName, updated.company}),
              (QStringList{"0123", "Di", ""}));
    const CallEventOutcome noNumber =
        decode(R"({"type":"contact_updated","caller_name":"Ed","company":"Co"})");
    EXPECT_EQ(noNumber.kind, CallEventOutcome::Kind::nothing);
    EXPECT_EQ(noNumber.logLines.last(), QStringLiteral("[WS] Contact updated:  -> Ed"));

    const struct {
        const char* message;
        QStringList lines;
    } loggedOnly[] = {
        {R"({"type":"call_ended","call_id":"c1"})",
         {"[WS] Received event: type=call_ended", "[WS] Call ended: c1 status=null"}},
        {R"({"type":"pong"})", {"[WS] Received event: type=pong"}},
        {R"({"type":"INCOMING_CALL","caller_number":"1"})",
         {"[WS] Received event: type=INCOMING_CALL", "[WS] Unknown event type: INCOMING_CALL"}},
        {R"({"type":null})", {"[WS] Received event: type=", "[WS] Unknown event type: "}},
    };
    for (const auto& c : loggedOnly) {
        SCOPED_TRACE(c.message);
        const CallEventOutcome outcome = decode(c.message);
        EXPECT_EQ(outcome.kind, CallEventOutcome::Kind::nothing);
        EXPECT_EQ(outcome.logLines, c.lines);
    }
}

// ---- Input that is refused -------------------------------------------------------------------

std::string nested(int depth, const std::string& inner = "1") {
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

std::string callWithCompany(const std::string& company) {
    return R"({"type":"incoming_call","caller_number":"1","caller_name":"Ann","company":)" +
           company + "}";
}

TEST(CallEventDecoder, UnreadableDeepLargeAndNulBearingMessagesAreRefused) {
    const std::string pong = R"({"type":"pong"})";
    const struct {
        const char* what;
        std::string message;
        const char* errorPart;
    } cases[] = {
        {"not JSON", "not json", "parse error"},
        {"an array", "[1,2]", "must be a JSON object"},
        {"a number", "42", "must be a JSON object"},
        {"a string", "\"text\"", "must be a JSON object"},
        {"null", "null", "must be a JSON object"},
        {"NUL after a whole object", pong + std::string(1, '\0') + "junk", "NUL byte"},
        {"a character cut off after a whole object", pong + "\xC3",
         "at line 1, column 16: not valid UTF-8"},
        {"bad UTF-8 inside a string", R"({"type":"po)" + std::string("\xC3\x28") + R"(ng"})",
         "not valid UTF-8"},
        {"NUL inside a string", std::string(R"({"type":"po)") + '\0' + R"(ng"})", "NUL byte"},
        // The object counts as one level: 64 arrays inside it make 65.
        {"nested deeper than 64 levels", callWithCompany(nested(64)), "deeper than 64"},
        {"200 KB of nesting", callWithCompany(nested(100'000)), "deeper than 64"},
        {"larger than 1 MiB", R"({"type":"pong","pad":")" + std::string(1024 * 1024, 'x') + R"("})",
         "larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CallEventOutcome outcome = decode(c.message);
        EXPECT_TRUE(isRefused(outcome)) << outcome.logLines.join('\n').toStdString().substr(0, 300);
        const QString lastLine = outcome.logLines.value(outcome.logLines.size() - 1);
        EXPECT_TRUE(lastLine.contains(QString::fromUtf8(c.errorPart)))
            << lastLine.toStdString().substr(0, 300);
    }

    // Brackets inside texts do not count, and 64 levels in all are read.
    const CallEventOutcome deepest = decode(callWithCompany(nested(63, "\"[[[{{{\"")));
    ASSERT_EQ(deepest.kind, CallEventOutcome::Kind::incomingCall);
    EXPECT_EQ(deepest.call->customerData()->at("company").dump(), nested(63, "\"[[[{{{\""));
}

TEST(CallEventDecoder, BinaryMessagesAreRefusedAndTheSizeCountsBeforeAnyConversion) {
    const QByteArray small("{\"type\":\"pong\"}");
    const CallEventOutcome binary =
        decodeCallEvent(small, CallEventFrame::binary, kMyExtension, kReceivedAt);
    ASSERT_TRUE(isRefused(binary));
    EXPECT_EQ(binary.logLines.last(),
              QStringLiteral("[WS] Error parsing message: Event must be a JSON object, got array"));

    const QByteArray huge(10 * 1024 * 1024, '\x01');
    const CallEventOutcome large =
        decodeCallEvent(huge, CallEventFrame::binary, kMyExtension, kReceivedAt);
    EXPECT_EQ(large.logLines,
              QStringList{"[WS] Error parsing message: Event is larger than 1 MiB"});

    // A decoded text counts by its UTF-8 size: 600 000 two-byte letters are 1.2 MB.
    const QString wide = QStringLiteral(R"({"type":"pong","pad":")") +
                         QString(600'000, QChar(0xE9)) + QStringLiteral(R"("})");
    ASSERT_LT(wide.size(), kMaxCallEventBytes);
    EXPECT_TRUE(isRefused(decodeCallEvent(wide, kMyExtension, kReceivedAt)));
    const CallEventOutcome fits =
        decodeCallEvent(QStringView(u"{\"type\":\"pong\"}"), kMyExtension, kReceivedAt);
    EXPECT_EQ(fits.logLines, QStringList{"[WS] Received event: type=pong"});
}

}  // namespace
