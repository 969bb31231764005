#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <cstddef>

class Clock;

// A point in time with microsecond precision, marked as UTC or local time. The mark only
// changes how the value is written and shown; equality needs the same instant and mark.
class DateTime {
public:
    DateTime() = default;
    static DateTime fromMicrosSinceEpoch(qint64 micros, bool isUtc);

    // The local wall-clock time now, by the given clock.
    static DateTime now(const Clock& clock);

    qint64 microsSinceEpoch() const { return _micros; }
    qint64 millisSinceEpoch() const;
    bool isUtc() const { return _isUtc; }

    bool operator==(const DateTime&) const = default;

private:
    qint64 _micros = 0;
    bool _isUtc = false;
};

std::size_t qHash(const DateTime& value, std::size_t seed = 0) noexcept;
