/*
 * Tests CallerContext, which reads a caller lookup reply into a phone number, an optional
 * customer, orders, calls and stats, and writes it back. Reading is strict. A wrong kind anywhere,
 * even deep inside an order item, fails the whole read with JsonReadError, and the error message
 * gives the path to the bad member. Null and absent optional members read the same, unknown
 * members are ignored, and integers are accepted where a double is expected. The file also covers
 * Customer's spend summary, display names, how CallStats keeps a date's UTC or local kind, and
 * value equality with matching hashes.
 */
#include "app/models/caller_context.h"

#include "app/core/json_read.h"
#include "tests/support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// 2024-01-15T10:30:00Z
const DateTime kJan15 = DateTime::fromMicrosSinceEpoch(1'705'314'600'000'000, true);

// The reply sets every part. Its url is null, its order lists products rather than items, and its
// call has no type, so several defaults are exercised at once.
const char* const kFullReply = R"({
    "success": true,
    "phone_number": "+61298765432",
    "customer": {"name": "Ann Lee", "email": "ann@example.com", "url": null,
                 "total_spend": 1250, "order_count": 12},
    "orders": [{"increment_id": "1001", "total": 59, "status": "complete",
                "products": [{"name": "Mug", "qty": 2, "price": 10}]}],
    "calls": [{"id": 1, "date": "2024-01-15T10:30:00Z", "summary": "Asked about delivery",
               "sentiment": 0.5, "staff": "Sam"}],
    "stats": {"total_calls": 3, "last_call": "2024-01-15T10:30:00Z", "last_staff": "Sam",
              "avg_sentiment": 0.4}
})";

// This helper and fullReplyWithout re-parse the full reply on each call, so every case changes
// exactly one top-level member of a fresh copy.
Json fullReplyWith(const char* key, const Json& value) {
    Json json = Json::parse(kFullReply);
    json[key] = value;
    return json;
}

Json fullReplyWithout(const char* key) {
    Json json = Json::parse(kFullReply);
    json.erase(key);
    return json;
}

// The order's products become its items, the null url reads as none, and the integer total_spend
// 1250 reads as 1250.0.
TEST(CallerContextReading, ReadsEveryPartOfTheReply) {
    const CallerContext context = CallerContext::fromJson(Json::parse(kFullReply));
    EXPECT_EQ(context.phoneNumber(), QStringLiteral("+61298765432"));
    ASSERT_TRUE(context.customer().has_value());
    EXPECT_EQ(*context.customer(),
              Customer(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com"), std::nullopt,
                       1250.0, 12));
    ASSERT_EQ(context.orders().size(), 1);
    EXPECT_EQ(context.orders()[0].items(),
              QList<OrderItem>{OrderItem(QStringLiteral("Mug"), 2, 10.0)});
    EXPECT_EQ(context.calls(),
              QList<CallSummary>{CallSummary(1, kJan15, QStringLiteral("Asked about delivery"),
                                             std::nullopt, 0.5, QStringLiteral("Sam"))});
    EXPECT_EQ(context.stats(), CallStats(3, kJan15, QStringLiteral("Sam"), 0.4));
}

// The unknown member is ignored. Stats with zero calls and no last call or staff equal
// CallStats::empty(). Without a customer the display name is "Unknown".
TEST(CallerContextReading, AMinimalReplyHasNoCustomerOrdersOrCalls) {
    const CallerContext context = CallerContext::fromJson(Json::parse(
        R"({"success": true, "phone_number": "0123456789", "unknown": {"a": 1},
            "stats": {"total_calls": 0, "avg_sentiment": 0}})"));
    EXPECT_EQ(context.phoneNumber(), QStringLiteral("0123456789"));
    EXPECT_FALSE(context.customer().has_value());
    EXPECT_TRUE(context.orders().isEmpty());
    EXPECT_TRUE(context.calls().isEmpty());
    EXPECT_EQ(context.stats(), CallStats::empty());
    EXPECT_EQ(context.displayName(), QStringLiteral("Unknown"));
}

// Null and absent forms are compared through toJson, so any field that differs between the two
// readings shows up in the output.
TEST(CallerContextReading, NullMembersReadAsAbsent) {
    for (const char* key : {"customer", "orders", "calls"}) {
        const CallerContext fromNull = CallerContext::fromJson(fullReplyWith(key, nullptr));
        const CallerContext fromAbsent = CallerContext::fromJson(fullReplyWithout(key));
        EXPECT_EQ(fromNull.toJson(), fromAbsent.toJson()) << key;
    }
    EXPECT_FALSE(CallerContext::fromJson(fullReplyWith("customer", nullptr)).customer());
    EXPECT_TRUE(CallerContext::fromJson(fullReplyWith("orders", nullptr)).orders().isEmpty());
}

// The case holds a function rather than a Json, so each test builds its input fresh when it runs.
struct FailureCase {
    const char* name;
    std::function<Json()> json;
};

// gtest calls PrintTo to show a parameter in failure output, and printing only the name keeps that
// output readable.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class CallerContextFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CallerContextFailure, FailsTheWholeRead) {
    // The cases must throw JsonReadError itself, not just any exception.
    EXPECT_THROW(CallerContext::fromJson(GetParam().json()), JsonReadError);
}

// This helper and withCustomer change one member inside the nested stats or customer object of a
// fresh full reply.
Json withStats(const char* key, const Json& value) {
    Json json = Json::parse(kFullReply);
    json["stats"][key] = value;
    return json;
}

Json withCustomer(const char* key, const Json& value) {
    Json json = Json::parse(kFullReply);
    json["customer"][key] = value;
    return json;
}

// The cases cover several rules. The phone number and stats are required, the stats must be an
// object, and a customer must be an object with its own required members, so {} fails. Orders and
// calls must be arrays of objects, and a failure inside one fails the read. Integer members refuse
// 2.5, 3.0 and 3e0 alike. avg_sentiment is required. last_call must parse as a date, and
// last_staff must be a string.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallerContextFailure,
    ::testing::Values(
        FailureCase{"PhoneNumberMissing", [] { return fullReplyWithout("phone_number"); }},
        FailureCase{"PhoneNumberAsNumber",
                    [] { return fullReplyWith("phone_number", 61298765432); }},
        FailureCase{"StatsMissing", [] { return fullReplyWithout("stats"); }},
        FailureCase{"StatsNull", [] { return fullReplyWith("stats", nullptr); }},
        FailureCase{"StatsAsArray", [] { return fullReplyWith("stats", Json::array()); }},
        FailureCase{"CustomerEmpty", [] { return fullReplyWith("customer", Json::object()); }},
        FailureCase{"CustomerAsText", [] { return fullReplyWith("customer", "Ann"); }},
        FailureCase{"OrdersAsObject",
                    [] { return fullReplyWith("orders", Json::parse(R"({"a": 1})")); }},
        FailureCase{"OrdersWithNull",
                    [] { return fullReplyWith("orders", Json::parse("[null]")); }},
        FailureCase{"CallsWithNumber", [] { return fullReplyWith("calls", Json::parse("[1]")); }},
        FailureCase{"NestedOrderFails",
                    [] {
                        return fullReplyWith("orders", Json::parse(R"([{"increment_id": 1,
                                                 "total": 1, "status": "x"}])"));
                    }},
        FailureCase{"NestedCallFails",
                    [] {
                        return fullReplyWith("calls",
                                             Json::parse(R"([{"date": "x", "summary": "s"}])"));
                    }},
        FailureCase{"EmailAsNumber", [] { return withCustomer("email", 5); }},
        FailureCase{"OrderCountWithFraction", [] { return withCustomer("order_count", 2.5); }},
        FailureCase{"TotalSpendAsText", [] { return withCustomer("total_spend", "120"); }},
        FailureCase{"TotalCallsWithFraction", [] { return withStats("total_calls", 3.0); }},
        FailureCase{"TotalCallsWithExponent",
                    [] { return withStats("total_calls", Json::parse("3e0")); }},
        FailureCase{"AvgSentimentMissing",
                    [] {
                        Json json = Json::parse(kFullReply);
                        json["stats"].erase("avg_sentiment");
                        return json;
                    }},
        FailureCase{"LastCallNotADate", [] { return withStats("last_call", "last week"); }},
        FailureCase{"LastStaffAsNumber", [] { return withStats("last_staff", 1); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CallerContextReading, NumbersAreConvertedWhereAnyNumberIsAllowed) {
    Json json = withStats("avg_sentiment", 3);
    json["customer"]["total_spend"] = 120;
    const CallerContext context = CallerContext::fromJson(json);
    EXPECT_EQ(context.stats().avgSentiment(), 3.0);
    EXPECT_EQ(context.customer()->totalSpend(), 120.0);
    EXPECT_EQ(context.toJson()["stats"]["avg_sentiment"].dump(), "3.0");
    EXPECT_EQ(context.toJson()["customer"]["total_spend"].dump(), "120.0");
}

// Each nesting level adds its own prefix to the message, so the bad qty 1.5 under orders[0] and
// then items[0] yields "orders[0]: items[0]: " before the member's message. Here the items key is
// read because no products key is present.
TEST(CallerContextReading, TheFailureNamesWhereItHappened) {
    try {
        CallerContext::fromJson(
            fullReplyWith("orders", Json::parse(R"([{"increment_id": "1", "total": 1, "status": "x",
                                       "items": [{"name": "Mug", "qty": 1.5, "price": 1}]}])")));
        // This is reached only if the read did not throw.
        ADD_FAILURE() << "a wrong kind deep inside must fail the read";
    } catch (const JsonReadError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "orders[0]: items[0]: Member \"qty\" must be an integer, got number");
    }
}

TEST(CallStatsDates, KeepTheirKindWhenWrittenBack) {
    // A fixed zone three hours east of UTC, so that the local reading is predictable.
    const ScopedTimeZone zone("XST-3");

    // "10:30Z" has no seconds and "2024-01-15 13:30" uses a space and no zone. Both are accepted:
    // the first is read as UTC, the second as local time in the +3 zone, so both name the same
    // instant.
    const CallStats utc =
        CallerContext::fromJson(withStats("last_call", "2024-01-15T10:30Z")).stats();
    const CallStats local =
        CallerContext::fromJson(withStats("last_call", "2024-01-15 13:30")).stats();
    // On writing, seconds and milliseconds are always present, and only the UTC value gets a Z.
    EXPECT_EQ(utc.toJson()["last_call"], "2024-01-15T10:30:00.000Z");
    EXPECT_EQ(local.toJson()["last_call"], "2024-01-15T13:30:00.000");
    // The same instant held as UTC and as local time are different values.
    ASSERT_EQ(utc.lastCall()->microsSinceEpoch(), local.lastCall()->microsSinceEpoch());
    EXPECT_NE(utc, local);
}

// The expected text fixes both the key order and the formats. Absent values are written as null,
// products are written as items, and totals and prices are written as doubles while qty stays an
// integer. Dates get milliseconds and Z, and the success flag is not written at all.
TEST(CallerContextWriting, WritesEveryKeyInOrderAndReadsBackTheSame) {
    const CallerContext context = CallerContext::fromJson(Json::parse(kFullReply));
    const Json written = context.toJson();
    EXPECT_EQ(written.dump(),
              R"({"phone_number":"+61298765432",)"
              R"("customer":{"name":"Ann Lee","email":"ann@example.com","url":null,)"
              R"("total_spend":1250.0,"order_count":12},)"
              R"("orders":[{"increment_id":"1001","total":59.0,"status":"complete","date":null,)"
              R"("items":[{"name":"Mug","qty":2,"price":10.0}],"url":null}],)"
              R"("calls":[{"id":1,"date":"2024-01-15T10:30:00.000Z",)"
              R"("summary":"Asked about delivery","type":null,"sentiment":0.5,"staff":"Sam"}],)"
              R"("stats":{"total_calls":3,"last_call":"2024-01-15T10:30:00.000Z",)"
              R"("last_staff":"Sam","avg_sentiment":0.4}})");

    const CallerContext reread = CallerContext::fromJson(written);
    EXPECT_EQ(reread.customer(), context.customer());
    EXPECT_EQ(reread.orders(), context.orders());
    EXPECT_EQ(reread.calls(), context.calls());
    EXPECT_EQ(reread.stats(), context.stats());
    EXPECT_EQ(reread.toJson(), written);

    // An empty context still writes every key: customer is null, the lists are empty arrays, and
    // the stats use nulls and 0.0.
    const CallerContext noCustomer(QStringLiteral("1"), std::nullopt, {}, {}, CallStats::empty());
    EXPECT_EQ(
        noCustomer.toJson().dump(),
        R"({"phone_number":"1","customer":null,"orders":[],"calls":[],)"
        R"("stats":{"total_calls":0,"last_call":null,"last_staff":null,"avg_sentiment":0.0}})");
}

struct SpendCase {
    std::optional<qint64> orderCount;
    std::optional<double> totalSpend;
    // A missing expected value means spendSummary must return none.
    std::optional<QString> expected;
};

TEST(CustomerSpendSummary, JoinsTheKnownParts) {
    const SpendCase cases[] = {
        {12, 1250.0, QStringLiteral("12 orders \u00B7 $1250 total")},
        {1, std::nullopt, QStringLiteral("1 orders")},
        {std::nullopt, 99.5, QStringLiteral("$100 total")},
        {std::nullopt, 1.005, QStringLiteral("$1 total")},
        {0, 0.0, QStringLiteral("0 orders \u00B7 $0 total")},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const SpendCase& c : cases) {
        const Customer customer(QStringLiteral("Ann"), std::nullopt, std::nullopt, c.totalSpend,
                                c.orderCount);
        EXPECT_EQ(customer.spendSummary(), c.expected);
    }
}

// Only an empty name falls back to "Unknown". A name of blanks is shown as given.
TEST(CallerContextDisplayName, IsTheCustomersNameOrUnknown) {
    const auto named = [](const QString& name) {
        return CallerContext(QStringLiteral("1"), Customer(name), {}, {}, CallStats::empty())
            .displayName();
    };
    EXPECT_EQ(named(QStringLiteral("Ann Lee")), QStringLiteral("Ann Lee"));
    EXPECT_EQ(named(QString()), QStringLiteral("Unknown"));
    EXPECT_EQ(named(QStringLiteral("   ")), QStringLiteral("   "));
}

// Reading the integer 120 gives a Customer equal to one built with 120.0, with the same hash. An
// absent url differs from an empty one, and a missing order count differs from 2. The stats must
// keep both value and hash through a JSON round trip.
TEST(CustomerAndStatsEquality, CompareByValueAndHashAlike) {
    const Customer ann(QStringLiteral("Ann"), QStringLiteral("a@example.com"), std::nullopt, 120.0,
                       2);
    const Customer same = Customer::fromJson(Json::parse(
        R"({"name": "Ann", "email": "a@example.com", "total_spend": 120, "order_count": 2})"));
    EXPECT_EQ(ann, same);
    EXPECT_EQ(qHash(ann), qHash(same));
    EXPECT_NE(ann, Customer(QStringLiteral("Ann"), QStringLiteral("a@example.com"), std::nullopt,
                            120.0, std::nullopt));
    EXPECT_NE(
        ann, Customer(QStringLiteral("Ann"), QStringLiteral("a@example.com"), QString(), 120.0, 2));

    const CallStats stats(3, kJan15, QStringLiteral("Sam"), 0.4);
    EXPECT_EQ(qHash(stats), qHash(CallStats::fromJson(stats.toJson())));
    EXPECT_EQ(stats, CallStats::fromJson(stats.toJson()));
}

}  // namespace
