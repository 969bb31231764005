/*
 * Turns the records behind the order and call cards into their texts as plain functions of their
 * inputs. Only formatDate and formatCallMeta depend on time, and both take the current time as an
 * argument rather than reading a clock. Call meta puts the optional kind and agent around the date
 * text, and amounts go through formatMoney with zero or two decimals.
 */
#include "app/main_screen/card_texts.h"

#include "app/core/money.h"

#include <QStringList>

namespace {

// One day in microseconds, the unit DateTime counts in.
constexpr qint64 kMicrosPerDay = 24LL * 60 * 60 * 1'000'000;

QString calendarText(const DateTime& date) {
    const DateTime::CalendarDate day = date.calendarDate();
    return QStringLiteral("%1/%2/%3").arg(day.day).arg(day.month).arg(day.year);
}

}  // namespace

namespace CardTexts {

QString formatDate(const DateTime& date, const DateTime& now) {
    const qint64 elapsed = now.microsSinceEpoch() - date.microsSinceEpoch();
    // A date a day or more ahead would count negative days ("-1d ago"): show its date.
    if (elapsed <= -kMicrosPerDay) {
        return calendarText(date);
    }
    const qint64 days = elapsed / kMicrosPerDay;  // whole spans, truncated toward zero
    // Worked through: 47 hours elapsed truncates to 1 and reads "Yesterday"; 10 hours ahead gives
    // 0 and reads "Today".
    if (days == 0) {
        return QStringLiteral("Today");
    }
    if (days == 1) {
        return QStringLiteral("Yesterday");
    }
    if (days < 7) {
        return QStringLiteral("%1d ago").arg(days);
    }
    return calendarText(date);
}

QString formatCallMeta(const CallSummary& call, const DateTime& now) {
    QStringList parts;
    if (call.type() && !call.type()->isEmpty()) {
        parts.append(*call.type());
    }
    parts.append(formatDate(call.date(), now));
    if (call.staff() && !call.staff()->isEmpty()) {
        parts.append(*call.staff());
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString orderNumber(const QString& incrementId) {
    return QStringLiteral("#") + incrementId;
}

QString itemQuantity(qint64 qty) {
    return QString::number(qty) + QStringLiteral("\u00D7");
}

QString itemPrice(double price) {
    return formatMoney(price, 0);
}

QString orderTotal(double total) {
    return formatMoney(total, 2);
}

// Counts the items beyond the two a card lists, so 5 gives "+3 more"; the order card calls it only
// when there are more than two.
QString moreItems(qsizetype itemCount) {
    return QStringLiteral("+%1 more").arg(itemCount - 2);
}

}  // namespace CardTexts
