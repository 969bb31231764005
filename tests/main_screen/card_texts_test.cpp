/*
 * Tests CardTexts' pure formatters. formatDate turns an instant into a relative label or a
 * day/month/year date against a given "now". formatCallMeta joins a call's type, date label and
 * staff with middle dots. The remaining helpers produce the order card's number, quantity, price,
 * total and "+N more" texts. Each test builds a table of inputs and expected strings and checks
 * every row in a loop, with SCOPED_TRACE naming the failing row. Instants come from parsed ISO
 * 8601 text shifted by exact microsecond offsets, so each boundary can be hit to the microsecond.
 */
#include "app/main_screen/card_texts.h"

#include "tests/support/qt_printers.h"
#include "tests/support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

// One hour in microseconds, the unit DateTime counts from the epoch: 60 * 60 * 1,000,000 =
// 3,600,000,000. The LL suffix keeps the product in 64 bits.
constexpr qint64 kHour = 60LL * 60 * 1'000'000;
constexpr qint64 kDay = 24 * kHour;

DateTime at(const char* iso) {
    // The parse result is dereferenced unchecked, so every literal passed here must be valid ISO
    // 8601.
    return *DateTime::parseIso8601(QString::fromLatin1(iso));
}

DateTime shifted(const DateTime& from, qint64 micros) {
    // Keeps the source's UTC flag, so a shifted local time stays local and a shifted UTC time
    // stays UTC.
    return DateTime::fromMicrosSinceEpoch(from.microsSinceEpoch() + micros, from.isUtc());
}

// Summary and the numeric field are fixed; only type, staff and date vary, the three parts of the
// meta line.
CallSummary call(std::optional<QString> type, std::optional<QString> staff, DateTime date) {
    return CallSummary(std::nullopt, date, QStringLiteral("Asked about a refund"), std::move(type),
                       0.0, std::move(staff));
}

}  // namespace

// Elapsed time, not the calendar, picks the label. Under 24 hours either way is "Today", [24h,
// 48h) is "Yesterday" and up to 7 days minus a microsecond is "Nd ago". From exactly 7 days back,
// or a full day or more ahead, the date shows. Example: -23h from 10:00 on 12 March is 11:00 on 11
// March, yet "Today".
TEST(CardTextsTest, DatesCountWhole24HourSpansThenShowTheCalendarDate) {
    // Pins the process zone, so local literals parse and dates render the same on any machine.
    const ScopedTimeZone zone("XST-1");
    const DateTime now = at("2024-03-12T10:00:00");
    const QList<std::pair<qint64, QString>> cases{
        {-23 * kHour, QStringLiteral("Today")},  // the previous calendar day
        {-(kDay - 1), QStringLiteral("Today")},
        {-kDay, QStringLiteral("Yesterday")},
        {-30 * kHour, QStringLiteral("Yesterday")},
        {-2 * kDay, QStringLiteral("2d ago")},
        {-(7 * kDay - 1), QStringLiteral("6d ago")},
        {-7 * kDay, QStringLiteral("5/3/2024")},
        {-400 * kDay, QStringLiteral("6/2/2023")},
        {3 * kHour, QStringLiteral("Today")},
        {kDay - 1, QStringLiteral("Today")},
        {kDay, QStringLiteral("13/3/2024")},  // not "-1d ago"
        {10 * kDay, QStringLiteral("22/3/2024")},
    };
    for (const auto& [offset, expected] : cases) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(CardTexts::formatDate(shifted(now, offset), now), expected);
    }
}

// A UTC date keeps its UTC calendar day, and an explicit offset is normalised to UTC before the
// day is taken.
TEST(CardTextsTest, TheCalendarDateIsTheDayInTheDatesOwnZone) {
    const ScopedTimeZone zone("XST-1");  // one hour east of UTC
    const DateTime now = at("2024-06-01T12:00:00");
    const QList<std::pair<const char*, QString>> cases{
        // 00:30 on 2 March here, but the date carries UTC.
        {"2024-03-01T23:30:00Z", QStringLiteral("1/3/2024")},
        {"2024-03-01T23:30:00", QStringLiteral("1/3/2024")},
        {"2024-03-01T23:30:00+05:00", QStringLiteral("1/3/2024")},  // read as UTC 18:30
        {"2023-12-31T23:59:59.999999Z", QStringLiteral("31/12/2023")},
        {"2024-01-01T00:00:00", QStringLiteral("1/1/2024")},
    };
    for (const auto& [iso, expected] : cases) {
        SCOPED_TRACE(iso);
        EXPECT_EQ(CardTexts::formatDate(at(iso), now), expected);
    }

    // The elapsed time compares instants: 09:30 UTC is half an hour ahead of 10:00 here.
    EXPECT_EQ(CardTexts::formatDate(at("2024-06-01T11:30:00Z"), now), QStringLiteral("Today"));
    // Now is 12:00 local, i.e. 11:00Z. 10:30Z on 31 May lies 24.5 hours earlier, so it falls in
    // the "Yesterday" span.
    EXPECT_EQ(CardTexts::formatDate(at("2024-05-31T10:30:00Z"), now), QStringLiteral("Yesterday"));
}

// The date is fixed two days back, so the middle part is always "2d ago". A missing and an empty
// type or staff are both dropped together with their U+00B7 separator.
TEST(CardTextsTest, CallMetaJoinsKindDateAndAgentLeavingOutEmptyParts) {
    const DateTime now = at("2024-03-12T10:00:00Z");
    const DateTime date = shifted(now, -2 * kDay);
    const QString inbound = QStringLiteral("Inbound");
    const QString ann = QStringLiteral("Ann");
    struct Case {
        std::optional<QString> type;
        std::optional<QString> staff;
        QString expected;
    };
    const QList<Case> cases{
        {inbound, ann, QStringLiteral("Inbound \u00B7 2d ago \u00B7 Ann")},
        {std::nullopt, ann, QStringLiteral("2d ago \u00B7 Ann")},
        {QString(), ann, QStringLiteral("2d ago \u00B7 Ann")},
        {inbound, QString(), QStringLiteral("Inbound \u00B7 2d ago")},
        {std::nullopt, std::nullopt, QStringLiteral("2d ago")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CardTexts::formatCallMeta(call(c.type, c.staff, date), now), c.expected);
    }
}

// itemPrice rounds half away from zero to whole dollars (24.5 gives $25, -2.5 gives $-3).
// orderTotal keeps two decimals: 0.125 is exact in binary and rounds up to 0.13, while 1.005 is
// not. moreItems counts what follows the first two items, so 10 gives "+8 more".
TEST(CardTextsTest, NumbersOfTheOrderCard) {
    const QList<std::pair<QString, QString>> cases{
        {CardTexts::orderNumber(QStringLiteral("000123")), QStringLiteral("#000123")},
        {CardTexts::itemQuantity(2), QStringLiteral("2\u00D7")},
        {CardTexts::itemQuantity(0), QStringLiteral("0\u00D7")},
        {CardTexts::itemPrice(24.49), QStringLiteral("$24")},
        {CardTexts::itemPrice(24.5), QStringLiteral("$25")},
        {CardTexts::itemPrice(0.4), QStringLiteral("$0")},
        {CardTexts::itemPrice(-2.5), QStringLiteral("$-3")},
        {CardTexts::orderTotal(1234.5), QStringLiteral("$1234.50")},
        {CardTexts::orderTotal(100), QStringLiteral("$100.00")},
        {CardTexts::orderTotal(-5), QStringLiteral("$-5.00")},
        {CardTexts::orderTotal(0.125), QStringLiteral("$0.13")},
        {CardTexts::orderTotal(1.005), QStringLiteral("$1.00")},  // held just below 1.005
        {CardTexts::moreItems(3), QStringLiteral("+1 more")},
        {CardTexts::moreItems(10), QStringLiteral("+8 more")},
    };
    for (const auto& [actual, expected] : cases) {
        EXPECT_EQ(actual, expected);
    }
}
