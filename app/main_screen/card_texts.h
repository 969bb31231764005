#pragma once

#include "app/core/date_time.h"
#include "app/models/call_summary.h"

#include <QString>
#include <QtGlobal>

// The texts of the order and call cards, as plain functions of the record and the current
// time, so that they can be checked without widgets.
namespace CardTexts {

// "Today", "Yesterday", "2d ago" to "6d ago" by whole 24-hour spans from `date` to `now`;
// after that, and for a date 24 hours or more ahead, the calendar date "5/3/2024" (day,
// month, year) in the date's own zone. A date less than 24 hours ahead is "Today".
QString formatDate(const DateTime& date, const DateTime& now);

// The kind of call, the date text and the agent, joined with " · "; a missing or empty
// kind or agent is left out.
QString formatCallMeta(const CallSummary& call, const DateTime& now);

// "#" and the order number as received.
QString orderNumber(const QString& incrementId);
// "2×"
QString itemQuantity(qint64 qty);
// "$24": no decimals, halves away from zero.
QString itemPrice(double price);
// "$1234.50": two decimals, halves away from zero.
QString orderTotal(double total);
// "+3 more" for five items, of which the card shows two.
QString moreItems(qsizetype itemCount);

}  // namespace CardTexts
