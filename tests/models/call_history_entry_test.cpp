/*
 * Tests CallHistoryEntry: the relative age text from timeAgo, the delay until that text changes,
 * JSON writing and reading, the lenient reading of stored call records, and derived values such as
 * display name, formatted phone, customer and equality. The time tests pin the call at local noon
 * and move a FakeClock by an elapsed offset, so each expectation depends only on that offset. The
 * JSON tests check key order and microsecond precision, and they check that every malformed input
 * throws. Stored calls are kept as raw Json and are only parsed when calls() is called.
 */
#include "app/models/call_history_entry.h"

#include "tests/support/fake_clock.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Durations are in microseconds, the unit of DateTime::fromMicrosSinceEpoch and
// FakeClock::setNowMicros, so kDay is 86,400,000,000.
constexpr qint64 kSecond = 1'000'000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

// QDateTime gives milliseconds, so the value is multiplied by 1000 to get microseconds. The false
// flag is the one these tests use for local values, while kJan15 elsewhere passes true for a UTC
// value.
DateTime localTime(int year, int month, int day, int hour = 12) {
    const QDateTime at(QDate(year, month, day), QTime(hour, 0), Qt::LocalTime);
    return DateTime::fromMicrosSinceEpoch(at.toMSecsSinceEpoch() * 1000, false);
}

// Each unit is floor-divided and its bounds are strict: 59 s still reads "Just now", 60 s reads
// "1m ago", and 6 d 23 h 59 m reads "6d ago". From 7 days on, the text is the call's day and month
// ("3/7" for 3 July), whatever the age. A negative age, meaning the call is stamped after the
// clock, reads "Just now".
TEST(CallHistoryEntryTimeAgo, UsesStrictBoundsAndTheDateFromAWeekOn) {
    const DateTime callTime = localTime(2024, 7, 3);
    const CallHistoryEntry entry(QStringLiteral("1"), std::nullopt, callTime);
    const struct {
        qint64 elapsed;
        const char* expected;
    } cases[] = {
        {0, "Just now"},          {59 * kSecond, "Just now"},
        {60 * kSecond, "1m ago"}, {59 * kMinute + 59 * kSecond, "59m ago"},
        {60 * kMinute, "1h ago"}, {23 * kHour + 59 * kMinute, "23h ago"},
        {24 * kHour, "1d ago"},   {6 * kDay + 23 * kHour + 59 * kMinute, "6d ago"},
        {7 * kDay, "3/7"},        {400 * kDay, "3/7"},
        {-2 * kHour, "Just now"},
    };
    FakeClock clock;
    for (const auto& c : cases) {
        // Each case sets the clock absolutely from the call time, so earlier cases leave nothing
        // behind.
        clock.setNowMicros(callTime.microsSinceEpoch() + c.elapsed);
        EXPECT_EQ(entry.timeAgo(clock), QString::fromUtf8(c.expected)) << c.elapsed;
    }
}

// The expected delay is the time to the next whole unit of the shown age. At 90 s the text is "1m
// ago" and it changes at 120 s, so 30 s. At 1 d 5 h it changes at 2 d, so 19 h. At one microsecond
// under an hour it changes in 1. From 7 days on the date text never changes, so the result is
// none.
TEST(CallHistoryEntryTimeAgo, ChangesAtTheNextWholeUnitOfTheAgeAndNeverOnceADate) {
    const DateTime callTime = localTime(2024, 7, 3);
    const CallHistoryEntry entry(QStringLiteral("1"), std::nullopt, callTime);
    const struct {
        qint64 elapsed;
        std::optional<qint64> until;
    } cases[] = {
        {0, kMinute},
        {20 * kSecond, 40 * kSecond},
        {-2 * kHour, 2 * kHour + kMinute},  // stamped ahead of this clock
        {90 * kSecond, 30 * kSecond},
        {59 * kMinute, kMinute},
        {kHour - 1, 1},
        {60 * kMinute, kHour},
        {23 * kHour, kHour},
        {kDay + 5 * kHour, 19 * kHour},
        {6 * kDay, kDay},
        {7 * kDay, std::nullopt},
        {400 * kDay, std::nullopt},
    };
    FakeClock clock;
    for (const auto& c : cases) {
        clock.setNowMicros(callTime.microsSinceEpoch() + c.elapsed);
        const auto until = entry.untilTimeAgoChanges(clock);
        // The count is compared in microseconds, the same unit as the table.
        EXPECT_EQ(until ? std::optional(until->count()) : std::nullopt, c.until) << c.elapsed;
        if (until) {
            // Just before, the text is the one now; at that moment, another.
            const QString now = entry.timeAgo(clock);
            // Moving to one microsecond before the predicted change checks that the delay is not
            // too short. The next step checks that it is not too long.
            clock.setNowMicros(clock.nowMicros() + until->count() - 1);
            EXPECT_EQ(entry.timeAgo(clock), now) << c.elapsed;
            clock.setNowMicros(clock.nowMicros() + 1);
            EXPECT_NE(entry.timeAgo(clock), now) << c.elapsed;
        }
    }
}

// Every optional field is filled, and the timestamp has a microsecond part (123456) that the round
// trip must keep.
TEST(CallHistoryEntryJson, RoundTripsEveryFieldIncludingMicroseconds) {
    const DateTime at = DateTime::fromMicrosSinceEpoch(1'720'000'000'123'456, false);
    const CallHistoryEntry entry(
        QStringLiteral("+61 2 9999"), QStringLiteral("Ann"), at, QStringLiteral("Ann Lee"),
        QStringLiteral("ann@example.test"), QStringLiteral("https://crm.test/7"), 100.0, 3,
        {Json{{"increment_id", "1001"}}}, {Json{{"date", "2024-01-02T03:04:05.000Z"}}});
    const Json json = entry.toJson();

    std::vector<std::string> keys;
    for (const auto& item : json.items()) {
        keys.push_back(item.key());
    }
    // The expected key order is not alphabetical, so this relies on Json keeping members in the
    // order toJson inserts them.
    EXPECT_EQ(keys, (std::vector<std::string>{"phone_number", "caller_name", "timestamp",
                                              "customer_name", "customer_email", "customer_url",
                                              "total_spend", "order_count", "orders", "calls"}));
    // A timestamp built with the false flag is written without a trailing Z.
    EXPECT_FALSE(json["timestamp"].get<std::string>().ends_with("Z"));

    // The entry goes through dump and parse, so the check covers the text form and not only the
    // in-memory Json.
    const CallHistoryEntry back = CallHistoryEntry::fromJson(Json::parse(json.dump()));
    EXPECT_EQ(back.toJson(), json);
    EXPECT_EQ(back.timestamp(), at);
    EXPECT_EQ(back.totalSpend(), 100.0);

    // Absent values are written as null and read back as none.
    const CallHistoryEntry bare(QStringLiteral("5"), std::nullopt, at);
    EXPECT_TRUE(bare.toJson()["caller_name"].is_null());
    EXPECT_EQ(CallHistoryEntry::fromJson(bare.toJson()).customerName(), std::nullopt);
}

// Each text breaks one rule. It may lack a phone number, or have a null or non-date timestamp. It
// may use a wrong kind for a member, or an order_count of 3.0, which is refused even though the
// value is whole. Orders may hold a non-object, calls may be an object instead of an array, or the
// top level may be an array.
TEST(CallHistoryEntryJson, ReadingFailsOnMissingOrWrongValues) {
    const char* const bad[] = {
        R"({"timestamp":"2024-01-01T00:00:00"})",
        R"({"phone_number":"1","timestamp":null})",
        R"({"phone_number":"1","timestamp":"yesterday"})",
        R"({"phone_number":1,"timestamp":"2024-01-01T00:00:00"})",
        R"({"phone_number":"1","timestamp":"2024-01-01T00:00:00","caller_name":5})",
        R"({"phone_number":"1","timestamp":"2024-01-01T00:00:00","order_count":3.0})",
        R"({"phone_number":"1","timestamp":"2024-01-01T00:00:00","total_spend":"9"})",
        R"({"phone_number":"1","timestamp":"2024-01-01T00:00:00","orders":[1]})",
        R"({"phone_number":"1","timestamp":"2024-01-01T00:00:00","calls":{}})",
        R"([])",
    };
    for (const char* text : bad) {
        EXPECT_THROW(CallHistoryEntry::fromJson(Json::parse(text)), std::exception) << text;
    }
    // The same reader still accepts an integer total_spend as a double and null orders as an empty
    // list. A timestamp ending in Z comes back as UTC.
    const CallHistoryEntry lenient = CallHistoryEntry::fromJson(Json::parse(
        R"({"phone_number":"1","timestamp":"2024-01-01T00:00:00Z","total_spend":100,"orders":null})"));
    EXPECT_EQ(lenient.totalSpend(), 100.0);
    EXPECT_TRUE(lenient.ordersJson().isEmpty());
    EXPECT_TRUE(lenient.timestamp().isUtc());
}

// A non-null call_type takes precedence over type, and a null call_type falls back to type. A
// missing summary reads as an empty string. A missing sentiment reads as 0.0, and an integer
// sentiment becomes a double.
TEST(CallHistoryEntryCalls, AreReadByTheLenientRule) {
    const CallHistoryEntry entry = CallHistoryEntry::fromJson(Json::parse(R"({
        "phone_number": "1", "timestamp": "2024-01-01T00:00:00",
        "calls": [
            {"date": "2024-01-01T10:00:00Z", "call_type": "support", "type": "sales",
             "summary": "s", "sentiment": 0.5, "staff": "Kim", "id": 9},
            {"date": "2024-01-02T10:00:00Z", "call_type": null, "type": "sales"},
            {"date": "2024-01-03T10:00:00Z", "sentiment": 1}
        ]})"));
    const QList<CallSummary> calls = entry.calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].type(), QStringLiteral("support"));
    EXPECT_EQ(calls[0].id(), std::nullopt);
    EXPECT_EQ(calls[0].staff(), QStringLiteral("Kim"));
    EXPECT_EQ(calls[1].type(), QStringLiteral("sales"));
    EXPECT_EQ(calls[1].summary(), QString());
    EXPECT_EQ(calls[1].sentiment(), 0.0);
    EXPECT_EQ(calls[2].sentiment(), 1.0);

    for (const char* badCall : {R"({"summary":"no date"})", R"({"date":"2024-01-01","summary":5})",
                                R"({"date":"2024-01-01","sentiment":"high"})"}) {
        // The bad call goes straight to the constructor as raw Json, so nothing fails until
        // calls() parses it.
        const CallHistoryEntry broken(QStringLiteral("1"), std::nullopt, DateTime(), std::nullopt,
                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt, {},
                                      {Json::parse(badCall)});
        EXPECT_THROW(broken.calls(), std::exception) << badCall;
    }
}

// displayName takes the customer name if it is non-empty, then the caller name, then "Unknown".
// customer() is none only when the customer name is absent. An empty name still yields a Customer
// that carries the entry's order count.
TEST(CallHistoryEntryDerived, NamesCustomerAndEquality) {
    const DateTime at = DateTime::fromMicrosSinceEpoch(1000, false);
    const auto entry = [&](std::optional<QString> caller, std::optional<QString> customer) {
        return CallHistoryEntry(QStringLiteral("(01) 2345 6789"), caller, at, customer,
                                QStringLiteral("e@x.test"), std::nullopt, 5.0, 2);
    };
    EXPECT_EQ(entry("Cal", "Cus").displayName(), QStringLiteral("Cus"));
    EXPECT_EQ(entry("Cal", "").displayName(), QStringLiteral("Cal"));
    EXPECT_EQ(entry("", std::nullopt).displayName(), QStringLiteral("Unknown"));
    EXPECT_EQ(entry("Cal", "").formattedPhone(), QStringLiteral("0123 456 789"));

    EXPECT_EQ(entry("Cal", std::nullopt).customer(), std::nullopt);
    const std::optional<Customer> empty = entry("Cal", "").customer();
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->name(), QString());
    EXPECT_EQ(empty->orderCount(), 2);

    // These entries differ only in caller and customer name, yet they compare and hash equal.
    EXPECT_EQ(entry("A", "X"), entry("B", std::nullopt));
    EXPECT_EQ(qHash(entry("A", "X")), qHash(entry("B", std::nullopt)));
}

}  // namespace
