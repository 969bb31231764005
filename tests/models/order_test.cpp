/*
 * Tests reading and writing of Order and CallSummary. Table-driven cases pair a JSON text with the
 * expected record, or with none where fromJson must throw JsonReadError. The macros are spliced
 * into those texts by literal concatenation. Further tests fix the written key order, check that
 * reading what was written gives an equal record, and check that equal records hash alike,
 * including for 0.0 and -0.0.
 */
#include "app/models/order.h"
#include "app/models/call_summary.h"

#include "app/core/json_read.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// 2024-01-15T10:30:00Z
const DateTime kJan15 = DateTime::fromMicrosSinceEpoch(1'705'314'600'000'000, true);

// These match the MUG, TEA and POT texts below, so a parsed item can be compared with them
// directly.
const OrderItem kMug(QStringLiteral("Mug"), 2, 10.0);
const OrderItem kTea(QStringLiteral("Tea"), 1, 4.5);
const OrderItem kPot(QStringLiteral("Pot"), 1, 30.0);

// The defaults match ORDER_HEAD, so a case only states what it changes. The id "1001" and status
// "complete" are fixed.
Order order(QList<OrderItem> items, std::optional<DateTime> date = kJan15,
            std::optional<QString> url = QStringLiteral("https://shop.example/o/1001"),
            double total = 59.0) {
    return Order(QStringLiteral("1001"), total, QStringLiteral("complete"), date, std::move(items),
                 std::move(url));
}

struct OrderCase {
    const char* name;
    const char* json;
    std::optional<Order> expected;  // none: the read must fail
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class OrderReading : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderReading, FollowsTheReadingRules) {
    const Json json = Json::parse(GetParam().json);
    if (!GetParam().expected) {
        EXPECT_THROW(Order::fromJson(json), JsonReadError);
        return;
    }
    EXPECT_EQ(Order::fromJson(json), *GetParam().expected);
}

// ORDER_HEAD is an object's members without braces, so cases wrap it in "{" and "}" and append
// more members after a comma.
#define ORDER_HEAD \
    R"("increment_id": "1001", "total": 59, "status": "complete", "date": "2024-01-15T10:30:00Z", "url": "https://shop.example/o/1001")"
#define MUG R"({"name": "Mug", "qty": 2, "price": 10})"
#define TEA R"({"name": "Tea", "qty": 1, "price": 4.5})"
#define POT R"({"name": "Pot", "qty": 1, "price": 30.0})"

// A products array decides the items even when it is empty, and the items key is then ignored.
// Null products fall back to items, and with neither key there are no items. Unknown members are
// ignored. The total may have a fraction, but qty must be an integer without a fraction or
// exponent, and each item needs a string name and a price.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderReading,
    ::testing::Values(
        OrderCase{"ProductsDecideOverItems",
                  "{" ORDER_HEAD ", \"products\": [" MUG ", " TEA "], \"items\": [" POT ", " MUG
                  ", " TEA "]}",
                  order({kMug, kTea})},
        OrderCase{"NullProductsFallBackToItems",
                  "{" ORDER_HEAD ", \"products\": null, \"items\": [" POT ", " MUG ", " TEA "]}",
                  order({kPot, kMug, kTea})},
        OrderCase{"EmptyProductsDecideAlone",
                  "{" ORDER_HEAD ", \"products\": [], \"items\": [" POT "]}", order({})},
        OrderCase{"NeitherKeyGivesNoItems", "{" ORDER_HEAD "}", order({})},
        OrderCase{"OptionalMembersMayBeNull",
                  R"({"increment_id": "1001", "total": 59.0, "status": "complete",
                      "date": null, "url": null, "items": null, "extra": [1, 2]})",
                  order({}, std::nullopt, std::nullopt)},
        OrderCase{"TotalWrittenWithFraction",
                  R"({"increment_id": "1001", "total": 59.95, "status": "complete"})",
                  order({}, std::nullopt, std::nullopt, 59.95)},
        OrderCase{"ProductsAsText", "{" ORDER_HEAD ", \"products\": \"Mug\"}", std::nullopt},
        OrderCase{"ItemsAsObject", "{" ORDER_HEAD ", \"items\": " MUG "}", std::nullopt},
        OrderCase{"NullItem", "{" ORDER_HEAD ", \"items\": [" MUG ", null]}", std::nullopt},
        OrderCase{"ItemAsText", "{" ORDER_HEAD ", \"items\": [\"Mug\"]}", std::nullopt},
        OrderCase{"IncrementIdAsNumber",
                  R"({"increment_id": 1001, "total": 59, "status": "complete"})", std::nullopt},
        OrderCase{"TotalMissing", R"({"increment_id": "1001", "status": "complete"})",
                  std::nullopt},
        OrderCase{"TotalAsText", R"({"increment_id": "1001", "total": "59", "status": "x"})",
                  std::nullopt},
        OrderCase{"StatusNull", R"({"increment_id": "1001", "total": 59, "status": null})",
                  std::nullopt},
        OrderCase{"DateNotIso",
                  R"({"increment_id": "1001", "total": 59, "status": "x", "date": "monday"})",
                  std::nullopt},
        OrderCase{"UrlAsNumber",
                  R"({"increment_id": "1001", "total": 59, "status": "x", "url": 5})",
                  std::nullopt},
        OrderCase{"QtyWithFraction",
                  "{" ORDER_HEAD R"(, "items": [{"name": "Mug", "qty": 2.0, "price": 10}]})",
                  std::nullopt},
        OrderCase{"QtyWithExponent",
                  "{" ORDER_HEAD R"(, "items": [{"name": "Mug", "qty": 2e0, "price": 10}]})",
                  std::nullopt},
        OrderCase{"ItemWithoutPrice", "{" ORDER_HEAD R"(, "items": [{"name": "Mug", "qty": 2}]})",
                  std::nullopt},
        OrderCase{"ItemNameNull",
                  "{" ORDER_HEAD R"(, "items": [{"name": null, "qty": 2, "price": 1}]})",
                  std::nullopt},
        OrderCase{"NotAnObject", "[]", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct SummaryCase {
    const char* name;
    const char* json;
    std::optional<CallSummary> expected;  // none: the read must fail
};

void PrintTo(const SummaryCase& c, std::ostream* os) {
    *os << c.name;
}

class CallSummaryReading : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(CallSummaryReading, FollowsTheReadingRules) {
    const Json json = Json::parse(GetParam().json);
    if (!GetParam().expected) {
        EXPECT_THROW(CallSummary::fromJson(json), JsonReadError);
        return;
    }
    EXPECT_EQ(CallSummary::fromJson(json), *GetParam().expected);
}

// Fixes the date to kJan15 and the summary text, matching the texts in the table below.
CallSummary summary(std::optional<qint64> id, double sentiment,
                    std::optional<QString> type = std::nullopt,
                    std::optional<QString> staff = std::nullopt) {
    return CallSummary(id, kJan15, QStringLiteral("Asked about delivery"), std::move(type),
                       sentiment, std::move(staff));
}

// A missing or null sentiment reads as 0.0, an integer sentiment becomes a double, and id may be
// null. Date and summary are required. id refuses 7.0, and type and staff must be strings.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallSummaryReading,
    ::testing::Values(
        SummaryCase{"AllMembers",
                    R"({"id": 7, "date": "2024-01-15T10:30:00Z", "summary": "Asked about delivery",
                        "type": "support", "sentiment": 0.75, "staff": "Sam"})",
                    summary(7, 0.75, QStringLiteral("support"), QStringLiteral("Sam"))},
        SummaryCase{
            "SentimentMissingIsZero",
            R"({"id": 7, "date": "2024-01-15T10:30:00Z", "summary": "Asked about delivery"})",
            summary(7, 0.0)},
        SummaryCase{"SentimentNullIsZero",
                    R"({"date": "2024-01-15T10:30:00Z", "summary": "Asked about delivery",
                        "sentiment": null, "id": null})",
                    summary(std::nullopt, 0.0)},
        SummaryCase{"SentimentIntegerIsConverted",
                    R"({"date": "2024-01-15T10:30:00Z", "summary": "Asked about delivery",
                        "sentiment": -1})",
                    summary(std::nullopt, -1.0)},
        SummaryCase{"SentimentAsText",
                    R"({"date": "2024-01-15T10:30:00Z", "summary": "s", "sentiment": "0.5"})",
                    std::nullopt},
        SummaryCase{"DateMissing", R"({"summary": "s"})", std::nullopt},
        SummaryCase{"SummaryMissing", R"({"date": "2024-01-15T10:30:00Z"})", std::nullopt},
        SummaryCase{"IdWithFraction",
                    R"({"id": 7.0, "date": "2024-01-15T10:30:00Z", "summary": "s"})", std::nullopt},
        SummaryCase{"TypeAsNumber",
                    R"({"date": "2024-01-15T10:30:00Z", "summary": "s", "type": 1})", std::nullopt},
        SummaryCase{"StaffAsBool",
                    R"({"date": "2024-01-15T10:30:00Z", "summary": "s", "staff": false})",
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The products are read in preference to the items, written under "items" and never under
// "products", and the extra member is dropped. The UTC date is written with milliseconds and Z.
TEST(OrderWriting, WritesEveryKeyInOrderAndItemsNeverAsProducts) {
    const Json json = Json::parse("{" ORDER_HEAD ", \"products\": [" MUG "], \"items\": [" POT
                                  "], \"extra\": 1}");
    EXPECT_EQ(Order::fromJson(json).toJson().dump(),
              R"({"increment_id":"1001","total":59.0,"status":"complete",)"
              R"("date":"2024-01-15T10:30:00.000Z",)"
              R"("items":[{"name":"Mug","qty":2,"price":10.0}],)"
              R"("url":"https://shop.example/o/1001"})");
    EXPECT_EQ(order({}, std::nullopt, std::nullopt).toJson().dump(),
              R"({"increment_id":"1001","total":59.0,"status":"complete","date":null,)"
              R"("items":[],"url":null})");
}

// Absent optional fields are written as null, not left out.
TEST(CallSummaryWriting, WritesEveryKeyInOrder) {
    EXPECT_EQ(summary(std::nullopt, 0.0).toJson().dump(),
              R"({"id":null,"date":"2024-01-15T10:30:00.000Z","summary":"Asked about delivery",)"
              R"("type":null,"sentiment":0.0,"staff":null})");
}

// The round trip must keep a local date with microseconds (123456), a negative total, an empty
// item list, an empty summary and a negative sentiment.
TEST(RecordRoundTrip, ReadingWhatWasWrittenGivesAnEqualRecord) {
    const DateTime local = DateTime::fromMicrosSinceEpoch(1'705'314'600'123'456, false);
    const Order orders[] = {order({kMug, kTea}), order({kPot}, local, std::nullopt, -3.25),
                            order({}, std::nullopt, std::nullopt)};
    for (const Order& written : orders) {
        EXPECT_EQ(Order::fromJson(written.toJson()), written) << written.toJson().dump();
    }
    const CallSummary summaries[] = {
        summary(7, 0.75, QStringLiteral("support"), QStringLiteral("Sam")),
        CallSummary(std::nullopt, local, QString(), std::nullopt, -0.5, std::nullopt)};
    for (const CallSummary& written : summaries) {
        EXPECT_EQ(CallSummary::fromJson(written.toJson()), written) << written.toJson().dump();
    }
}

// Item order counts, so the same items in another order are unequal. The same instant held as UTC
// and as local time is unequal, and an absent url differs from an empty one.
TEST(RecordEquality, ComparesEveryFieldAndHashesEqualRecordsAlike) {
    EXPECT_NE(summary(7, 0.5, std::nullopt, QStringLiteral("Sam")),
              summary(7, 0.5, std::nullopt, QStringLiteral("Kim")));
    EXPECT_NE(order({kMug, kTea}), order({kTea, kMug}));
    EXPECT_NE(order({kMug}, kJan15),
              order({kMug}, DateTime::fromMicrosSinceEpoch(kJan15.microsSinceEpoch(), false)));
    EXPECT_NE(order({kMug}, std::nullopt, std::nullopt), order({kMug}, std::nullopt, QString()));

    // Floating fields compare numerically, so 0.0 and -0.0 are equal and must hash alike.
    const Order zero =
        order({OrderItem(QStringLiteral("Gift"), 1, 0.0)}, kJan15, std::nullopt, 0.0);
    const Order minusZero =
        order({OrderItem(QStringLiteral("Gift"), 1, -0.0)}, kJan15, std::nullopt, -0.0);
    EXPECT_EQ(zero, minusZero);
    EXPECT_EQ(qHash(zero), qHash(minusZero));
    EXPECT_EQ(qHash(summary(7, 0.0)), qHash(summary(7, -0.0)));
    // A record read back from its own JSON must hash like the one that was written.
    EXPECT_EQ(qHash(order({kMug, kTea})), qHash(Order::fromJson(order({kMug, kTea}).toJson())));
}

}  // namespace
