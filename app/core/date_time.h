#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <compare>
#include <cstddef>
#include <optional>

class Clock;

// A point in time with microsecond precision, marked as UTC or local time. The mark only
// changes how the value is written and shown; equality needs the same instant and mark.
class DateTime {
public:
    DateTime() = default;
    static DateTime fromMicrosSinceEpoch(qint64 micros, bool isUtc);

    // The local wall-clock time now, by the given clock.
    static DateTime now(const Clock& clock);

    // Reads an ISO-8601 text: a date (year, month, day, with or without "-"), optionally
    // "T" or a blank and a time (hours, optional minutes, optional seconds with an optional
    // fraction), optionally a zone ("Z" or a sign with two hour digits and optional
    // minutes). A text with a zone gives a UTC instant, one without gives a local time in
    // the system's time zone. Fraction digits beyond the sixth are dropped. None when the
    // text is not of that shape, names a day or time that does not exist, or names an
    // instant outside the years 0001 to 9999 (as it would be written).
    static std::optional<DateTime> parseIso8601(QStringView text);

    // "2024-01-15T10:30:00.000": three fraction digits, six when the microseconds are not
    // zero, and "Z" only for a UTC value; a local value is written in the system's zone.
    QString toIso8601() const;

    // The day in the value's own zone: UTC for a UTC value, the system's zone for a local
    // one.
    struct CalendarDate {
        int year;
        int month;  // 1 to 12
        int day;    // 1 to 31
    };
    CalendarDate calendarDate() const;

    qint64 microsSinceEpoch() const { return _micros; }
    qint64 millisSinceEpoch() const;
    bool isUtc() const { return _isUtc; }

    bool operator==(const DateTime&) const = default;

private:
    qint64 _micros = 0;
    bool _isUtc = false;
};

std::size_t qHash(const DateTime& value, std::size_t seed = 0) noexcept;
