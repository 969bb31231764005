#include "app/core/date_time.h"

#include "app/core/clock.h"

#include <QHashFunctions>

#include <chrono>
#include <ctime>

namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;

qint64 floorDiv(qint64 value, qint64 divisor) {
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Broken-down calendar time, as read from or written to text.
struct Fields {
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int micros = 0;
};

// Seconds since the epoch of the fields read as UTC; none when the day does not exist.
std::optional<qint64> utcSeconds(const Fields& f) {
    using namespace std::chrono;
    const year_month_day date{year{f.year}, month{static_cast<unsigned>(f.month)},
                              day{static_cast<unsigned>(f.day)}};
    if (!date.ok()) {
        return std::nullopt;
    }
    const qint64 days = sys_days{date}.time_since_epoch().count();
    return days * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
}

// Seconds since the epoch of the fields read as local time in the system's zone. A time
// that a daylight-saving change skips is moved forward by the size of the gap.
qint64 localSeconds(const Fields& f) {
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_isdst = -1;
    return static_cast<qint64>(std::mktime(&tm));
}

Fields fieldsOf(qint64 micros, bool isUtc) {
    const qint64 seconds = floorDiv(micros, kMicrosPerSecond);
    Fields f;
    f.micros = static_cast<int>(micros - seconds * kMicrosPerSecond);
    if (isUtc) {
        using namespace std::chrono;
        const qint64 days = floorDiv(seconds, 86400);
        const qint64 secondOfDay = seconds - days * 86400;
        const year_month_day date{sys_days{std::chrono::days{days}}};
        f.year = static_cast<int>(date.year());
        f.month = static_cast<int>(static_cast<unsigned>(date.month()));
        f.day = static_cast<int>(static_cast<unsigned>(date.day()));
        f.hour = static_cast<int>(secondOfDay / 3600);
        f.minute = static_cast<int>(secondOfDay / 60 % 60);
        f.second = static_cast<int>(secondOfDay % 60);
    } else {
        const std::time_t time = static_cast<std::time_t>(seconds);
        std::tm tm{};
        localtime_r(&time, &tm);
        f.year = tm.tm_year + 1900;
        f.month = tm.tm_mon + 1;
        f.day = tm.tm_mday;
        f.hour = tm.tm_hour;
        f.minute = tm.tm_min;
        f.second = tm.tm_sec;
    }
    return f;
}

// A cursor over the text being parsed.
class Scanner {
public:
    explicit Scanner(QStringView text) : _text(text) {}

    bool atEnd() const { return _pos == _text.size(); }
    bool peek(char c) const { return !atEnd() && _text[_pos] == QLatin1Char(c); }
    bool peekDigit() const { return !atEnd() && isDigit(_text[_pos]); }
    bool skip(char c) {
        if (peek(c)) {
            ++_pos;
            return true;
        }
        return false;
    }
    // Exactly `count` ASCII digits as a number, or none (and nothing consumed).
    std::optional<int> digits(int count) {
        if (_pos + count > _text.size()) {
            return std::nullopt;
        }
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = _text[_pos + i];
            if (!isDigit(c)) {
                return std::nullopt;
            }
            value = value * 10 + (c.unicode() - '0');
        }
        _pos += count;
        return value;
    }
    // One or more digits as microseconds: the first six count, the rest are dropped.
    std::optional<int> fraction() {
        if (!peekDigit()) {
            return std::nullopt;
        }
        int micros = 0;
        int taken = 0;
        while (peekDigit()) {
            if (taken < 6) {
                micros = micros * 10 + (_text[_pos].unicode() - '0');
                ++taken;
            }
            ++_pos;
        }
        for (; taken < 6; ++taken) {
            micros *= 10;
        }
        return micros;
    }

private:
    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    QStringView _text;
    qsizetype _pos = 0;
};

// The time part after "T" or a blank; false when it is malformed.
bool scanTime(Scanner& in, Fields& f) {
    const auto hour = in.digits(2);
    if (!hour) {
        return false;
    }
    f.hour = *hour;
    const bool minuteColon = in.skip(':');
    if (!in.peekDigit()) {
        return !minuteColon;
    }
    const auto minute = in.digits(2);
    if (!minute) {
        return false;
    }
    f.minute = *minute;
    const bool secondColon = in.skip(':');
    if (!in.peekDigit()) {
        return !secondColon;
    }
    const auto second = in.digits(2);
    if (!second) {
        return false;
    }
    f.second = *second;
    if (in.skip('.') || in.skip(',')) {
        const auto micros = in.fraction();
        if (!micros) {
            return false;
        }
        f.micros = *micros;
    }
    return true;
}

// The zone after the time: none when there is none, else the offset east of UTC in
// seconds. Sets `ok` false when a zone is present but malformed.
std::optional<int> scanZone(Scanner& in, bool& ok) {
    ok = true;
    const bool blank = in.skip(' ');
    if (in.skip('Z') || in.skip('z')) {
        return 0;
    }
    int sign = 0;
    if (in.skip('+')) {
        sign = 1;
    } else if (in.skip('-')) {
        sign = -1;
    }
    if (sign == 0) {
        ok = !blank;
        return std::nullopt;
    }
    const auto hours = in.digits(2);
    if (!hours || *hours > 23) {
        ok = false;
        return std::nullopt;
    }
    int minutes = 0;
    const bool colon = in.skip(':');
    if (in.peekDigit()) {
        const auto read = in.digits(2);
        if (!read || *read > 59) {
            ok = false;
            return std::nullopt;
        }
        minutes = *read;
    } else if (colon) {
        ok = false;
        return std::nullopt;
    }
    return sign * (*hours * 3600 + minutes * 60);
}

}  // namespace

DateTime DateTime::fromMicrosSinceEpoch(qint64 micros, bool isUtc) {
    DateTime value;
    value._micros = micros;
    value._isUtc = isUtc;
    return value;
}

DateTime DateTime::now(const Clock& clock) {
    return fromMicrosSinceEpoch(clock.nowMicros(), false);
}

std::optional<DateTime> DateTime::parseIso8601(QStringView text) {
    Scanner in(text);
    Fields f;
    const auto year = in.digits(4);
    in.skip('-');
    const auto month = in.digits(2);
    in.skip('-');
    const auto day = in.digits(2);
    if (!year || !month || !day) {
        return std::nullopt;
    }
    f.year = *year;
    f.month = *month;
    f.day = *day;

    std::optional<int> zoneOffset;
    if (in.skip('T') || in.skip(' ')) {
        if (!scanTime(in, f)) {
            return std::nullopt;
        }
        bool zoneOk = true;
        zoneOffset = scanZone(in, zoneOk);
        if (!zoneOk) {
            return std::nullopt;
        }
    }
    if (!in.atEnd() || f.hour > 23 || f.minute > 59 || f.second > 59) {
        return std::nullopt;
    }
    // Checks the day for the UTC and the local reading alike.
    const std::optional<qint64> asUtc = utcSeconds(f);
    if (!asUtc) {
        return std::nullopt;
    }
    const DateTime value =
        zoneOffset
            ? fromMicrosSinceEpoch((*asUtc - *zoneOffset) * kMicrosPerSecond + f.micros, true)
            : fromMicrosSinceEpoch(localSeconds(f) * kMicrosPerSecond + f.micros, false);
    // Only what can be written with four year digits and read back is accepted: an offset
    // can move 0001-01-01 or 9999-12-31 into year 0 or 10000.
    const int writtenYear = fieldsOf(value._micros, value._isUtc).year;
    if (writtenYear < 1 || writtenYear > 9999) {
        return std::nullopt;
    }
    return value;
}

QString DateTime::toIso8601() const {
    const Fields f = fieldsOf(_micros, _isUtc);
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                       .arg(f.year, 4, 10, QLatin1Char('0'))
                       .arg(f.month, 2, 10, QLatin1Char('0'))
                       .arg(f.day, 2, 10, QLatin1Char('0'))
                       .arg(f.hour, 2, 10, QLatin1Char('0'))
                       .arg(f.minute, 2, 10, QLatin1Char('0'))
                       .arg(f.second, 2, 10, QLatin1Char('0'))
                       .arg(f.micros / 1000, 3, 10, QLatin1Char('0'));
    if (f.micros % 1000 != 0) {
        text += QStringLiteral("%1").arg(f.micros % 1000, 3, 10, QLatin1Char('0'));
    }
    if (_isUtc) {
        text += QLatin1Char('Z');
    }
    return text;
}

DateTime::CalendarDate DateTime::calendarDate() const {
    const Fields f = fieldsOf(_micros, _isUtc);
    return {f.year, f.month, f.day};
}

qint64 DateTime::millisSinceEpoch() const {
    return floorDiv(_micros, 1000);
}

std::size_t qHash(const DateTime& value, std::size_t seed) noexcept {
    return qHashMulti(seed, value.microsSinceEpoch(), value.isUtc());
}
