/*
 * Checks DateTime::parseIso8601 and toIso8601 against fixed instants counted in microseconds since
 * the Unix epoch. Texts with Z or an offset become UTC values and are written back with Z. Texts
 * without a zone are read in the process's zone, which ScopedTimeZone sets for the length of one
 * test, and are written back without a suffix. Texts outside the accepted shapes, or whose instant
 * would need other than four year digits, give std::nullopt. Written fractions show three digits
 * unless a microsecond digit is nonzero, and then six.
 */
#include "app/core/date_time.h"

#include "tests/support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// 2024-01-15T10:30:00Z
constexpr qint64 kJan15At1030Utc = 1'705'314'600'000'000;
// One second in the microsecond unit that every value here uses; kHour is built from it so that
// offsets can be spelled as sums, as in the date-only case further down.
constexpr qint64 kSecond = 1'000'000;
constexpr qint64 kHour = 3600 * kSecond;

// One parametrized case: the input text, the instant it must denote, and the exact text toIso8601
// must produce from that instant.
struct ZonedCase {
    const char* text;
    qint64 micros;
    const char* written;
};

// gtest calls this to name a failing parameter, so the report shows the input text instead of the
// struct's raw bytes.
void PrintTo(const ZonedCase& c, std::ostream* os) {
    *os << c.text;
}

class DateWithZone : public ::testing::TestWithParam<ZonedCase> {};

TEST_P(DateWithZone, ReadsAsUtcInstantAndWritesWithZ) {
    const auto date = DateTime::parseIso8601(QString::fromUtf8(GetParam().text));
    // ASSERT ends this case on a failed parse, since the lines below dereference the optional.
    ASSERT_TRUE(date.has_value()) << GetParam().text;
    EXPECT_TRUE(date->isUtc());
    EXPECT_EQ(date->microsSinceEpoch(), GetParam().micros);
    EXPECT_EQ(date->toIso8601(), QString::fromUtf8(GetParam().written));
}

// Worked offsets: 12:30 at +02:00 less two hours is 10:30Z; 05:00 at -0530 plus five and a half
// hours is 10:30Z; 23:30 on the 14th at -11:00 plus eleven hours crosses midnight to 10:30Z on the
// 15th. The lower-case z case gives only an hour, so it lands 30 minutes before the constant. The
// last case is one microsecond before the epoch, -1, whose fraction must read .999999 of the
// previous second.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateWithZone,
    ::testing::Values(
        ZonedCase{"2024-01-15T10:30:00Z", kJan15At1030Utc, "2024-01-15T10:30:00.000Z"},
        ZonedCase{"2024-01-15T10:30:00.123Z", kJan15At1030Utc + 123'000,
                  "2024-01-15T10:30:00.123Z"},
        ZonedCase{"2024-01-15T10:30:00.5Z", kJan15At1030Utc + 500'000, "2024-01-15T10:30:00.500Z"},
        ZonedCase{"2024-01-15T10:30:00.123456Z", kJan15At1030Utc + 123'456,
                  "2024-01-15T10:30:00.123456Z"},
        // Digits beyond microseconds are dropped, not rounded.
        ZonedCase{"2024-01-15T10:30:00.1234569Z", kJan15At1030Utc + 123'456,
                  "2024-01-15T10:30:00.123456Z"},
        ZonedCase{"2024-01-15T10:30:00,25Z", kJan15At1030Utc + 250'000, "2024-01-15T10:30:00.250Z"},
        // An offset is applied and the value is written back in UTC.
        ZonedCase{"2024-01-15T12:30:00+02:00", kJan15At1030Utc, "2024-01-15T10:30:00.000Z"},
        ZonedCase{"2024-01-15T05:00-0530", kJan15At1030Utc, "2024-01-15T10:30:00.000Z"},
        ZonedCase{"2024-01-15T11:30:00 +01", kJan15At1030Utc, "2024-01-15T10:30:00.000Z"},
        ZonedCase{"2024-01-14T23:30:00-11:00", kJan15At1030Utc, "2024-01-15T10:30:00.000Z"},
        ZonedCase{"20240115T103000Z", kJan15At1030Utc, "2024-01-15T10:30:00.000Z"},
        ZonedCase{"2024-01-15T10:30Z", kJan15At1030Utc, "2024-01-15T10:30:00.000Z"},
        ZonedCase{"2024-01-15 10z", kJan15At1030Utc - 30 * 60 * kSecond,
                  "2024-01-15T10:00:00.000Z"},
        ZonedCase{"2024-02-29T00:00:00Z", 1'709'164'800'000'000, "2024-02-29T00:00:00.000Z"},
        ZonedCase{"1969-12-31T23:59:59.999999Z", -1, "1969-12-31T23:59:59.999999Z"}));

TEST(DateWithoutZone, ReadsAsLocalTimeInTheSystemZoneAndWritesWithoutZone) {
    const ScopedTimeZone zone("XST-3");  // three hours east of UTC, no daylight saving
    struct Case {
        const char* text;
        qint64 micros;
        const char* written;
    };
    // Under UTC+3 the first three texts say 13:30 local, which is 10:30Z. A date alone means local
    // midnight: 2024-01-15T00:00 at +03:00 is 2024-01-14T21:00Z, the constant less 10h30m and then
    // 3h more.
    const Case cases[] = {
        {"2024-01-15T13:30:00", kJan15At1030Utc, "2024-01-15T13:30:00.000"},
        {"2024-01-15 13:30", kJan15At1030Utc, "2024-01-15T13:30:00.000"},
        {"2024-01-15T13:30:00.000042", kJan15At1030Utc + 42, "2024-01-15T13:30:00.000042"},
        {"20240115", kJan15At1030Utc - 10 * kHour - 30 * 60 * kSecond - 3 * kHour,
         "2024-01-15T00:00:00.000"},
    };
    for (const Case& c : cases) {
        const auto date = DateTime::parseIso8601(QString::fromUtf8(c.text));
        EXPECT_TRUE(date.has_value()) << c.text;
        if (!date) {
            continue;
        }
        // A value read without a zone keeps that kind, which is why toIso8601 writes no Z for it.
        EXPECT_FALSE(date->isUtc()) << c.text;
        EXPECT_EQ(date->microsSinceEpoch(), c.micros) << c.text;
        EXPECT_EQ(date->toIso8601(), QString::fromUtf8(c.written)) << c.text;
    }
}

TEST(DateWithoutZone, FollowsDaylightSavingOfTheSystemZone) {
    // POSIX rule: UTC+1 in winter and UTC+2 from the last Sunday of March to 03:00 on the last
    // Sunday of October, so the January and July texts both come to 10:30Z.
    const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const auto winter = DateTime::parseIso8601(u"2024-01-15T11:30:00");
    const auto summer = DateTime::parseIso8601(u"2024-07-15T12:30:00");
    ASSERT_TRUE(winter && summer);
    EXPECT_EQ(winter->microsSinceEpoch(), kJan15At1030Utc);
    EXPECT_EQ(summer->microsSinceEpoch(), 1'721'039'400'000'000);  // 2024-07-15T10:30:00Z
    EXPECT_EQ(summer->toIso8601(), QStringLiteral("2024-07-15T12:30:00.000"));
    // A time that the spring change skips still reads, as some instant of that night.
    const auto skipped = DateTime::parseIso8601(u"2024-03-31T02:30:00");
    ASSERT_TRUE(skipped.has_value());
    // The skipped 02:30 is 01:30Z if read at +1 and 00:30Z if read at +2; the one-hour tolerance
    // around 01:30Z accepts either.
    EXPECT_NEAR(static_cast<double>(skipped->microsSinceEpoch()), 1'711'848'600'000'000.0,
                static_cast<double>(kHour));
}

TEST(DateParsing, RefusesTextsThatAreNotOneOfTheShapes) {
    // Among these, hour 24, minute 60 and second 60 are out of range, an offset needs two hour
    // digits and a complete minute part, and white space at either end is refused. The last three
    // are year 0 itself; 00:30 at +01:00 on 0001-01-01, which is 23:30Z in year 0; and 23:30 at
    // -01:00 on 9999-12-31, which is 00:30Z in year 10000.
    const char* texts[] = {
        "",
        "yesterday",
        "2024-01-15T",
        "2024-01-15Z",  // a zone needs a time
        "24-01-15",
        "2024-1-15",
        "2024-13-01",
        "2023-02-29",
        "2024-04-31",
        "2024-01-15T24:00:00",
        "2024-01-15T10:60",
        "2024-01-15T10:30:60",
        "2024-01-15T10:30:00.Z",
        "2024-01-15T10:30:00+",
        "2024-01-15T10:30:00+2",
        "2024-01-15T10:30:00+02:",
        "2024-01-15T10:30:00+02:60",
        "2024-01-15T10:30:00 ",
        "2024-01-15T10:30:00Z ",
        "2024-01-15T10:30:00ZZ",
        "2024-01-15T10:",
        " 2024-01-15",
        // Instants that could not be written back with four year digits.
        "0000-12-31T23:59:59Z",
        "0001-01-01T00:30:00+01:00",
        "9999-12-31T23:30:00-01:00",
    };
    for (const char* text : texts) {
        EXPECT_EQ(DateTime::parseIso8601(QString::fromUtf8(text)), std::nullopt) << text;
    }
}

TEST(DateParsing, TheFirstAndLastInstantsOfFourDigitYearsAreReadAndWrittenBack) {
    // These are the edges of the range that the last refused cases above just overstep, and both
    // must survive a round trip unchanged.
    for (const char* text : {"0001-01-01T00:00:00.000Z", "9999-12-31T23:59:59.999999Z"}) {
        const std::optional<DateTime> date = DateTime::parseIso8601(QString::fromUtf8(text));
        EXPECT_TRUE(date.has_value()) << text;
        if (date) {
            EXPECT_EQ(date->toIso8601(), QString::fromUtf8(text));
        }
    }
}

TEST(DateWriting, ShowsMicrosecondsOnlyWhenThereAreAny) {
    // The second argument makes a UTC value. 123000 microseconds is a whole number of milliseconds
    // and is written as .123, while one more microsecond forces all six digits.
    const DateTime millis = DateTime::fromMicrosSinceEpoch(kJan15At1030Utc + 123'000, true);
    const DateTime micros = DateTime::fromMicrosSinceEpoch(kJan15At1030Utc + 123'001, true);
    EXPECT_EQ(millis.toIso8601(), QStringLiteral("2024-01-15T10:30:00.123Z"));
    EXPECT_EQ(micros.toIso8601(), QStringLiteral("2024-01-15T10:30:00.123001Z"));
}

TEST(DateEquality, NeedsTheSameInstantAndTheSameKind) {
    const DateTime utc = DateTime::fromMicrosSinceEpoch(kJan15At1030Utc, true);
    const DateTime local = DateTime::fromMicrosSinceEpoch(kJan15At1030Utc, false);
    // The instant is the same, but a UTC value and a local value compare unequal.
    EXPECT_NE(utc, local);
    EXPECT_EQ(utc, *DateTime::parseIso8601(u"2024-01-15T12:30:00+02:00"));
    // Equal values must hash alike, as hashed Qt containers need of equal keys.
    EXPECT_EQ(qHash(utc), qHash(*DateTime::parseIso8601(u"2024-01-15T10:30:00Z")));
}

}  // namespace
