/*
 * Builds, stores and reads back the entries of the local call history and derives the age labels
 * the list shows. An entry is made either from a handled call plus the caller context the popup
 * held (fromCall) or from one object of the history file (fromJson). Orders and earlier calls are
 * kept as raw JSON objects and only turned into Order and CallSummary records when orders() or
 * calls() is asked for, so an unreadable stored object throws only then. timeAgo() and
 * untilTimeAgoChanges() use the same minute, hour, day and week steps, so a view can show the
 * label and schedule its next refresh from one clock.
 */
#include "app/models/call_history_entry.h"

#include "app/core/json_read.h"
#include "app/core/json_write.h"

#include <QDateTime>
#include <QHashFunctions>

#include <utility>

namespace {

// Element reader for optionalObjectList: stored orders and calls are kept as the objects
// themselves and not parsed, so their content is checked only later, when orders() or calls()
// reads them.
Json copyObject(const Json& object) {
    return object;
}

// Writes the kept objects back in order; an empty list gives an empty array, so both list keys are
// always present.
Json jsonArray(const QList<Json>& objects) {
    Json array = Json::array();
    for (const Json& object : objects) {
        array.push_back(object);
    }
    return array;
}

}  // namespace

CallHistoryEntry::CallHistoryEntry(QString phoneNumber, std::optional<QString> callerName,
                                   DateTime timestamp, std::optional<QString> customerName,
                                   std::optional<QString> customerEmail,
                                   std::optional<QString> customerUrl,
                                   std::optional<double> totalSpend,
                                   std::optional<qint64> orderCount, QList<Json> ordersJson,
                                   QList<Json> callsJson)
    : _phoneNumber(std::move(phoneNumber)),
      _callerName(std::move(callerName)),
      _timestamp(timestamp),
      _customerName(std::move(customerName)),
      _customerEmail(std::move(customerEmail)),
      _customerUrl(std::move(customerUrl)),
      _totalSpend(totalSpend),
      _orderCount(orderCount),
      _ordersJson(std::move(ordersJson)),
      _callsJson(std::move(callsJson)) {}

// Without a context every customer field and both lists stay empty. With one, the customer's
// fields are copied out one by one and the orders and call summaries are turned back into JSON
// with their own toJson, so the entry keeps what was shown rather than the CallerContext itself.
CallHistoryEntry CallHistoryEntry::fromCall(const IncomingCall& call,
                                            const std::optional<CallerContext>& context) {
    std::optional<Customer> customer = context ? context->customer() : std::nullopt;
    QList<Json> orders;
    QList<Json> calls;
    if (context) {
        for (const Order& order : context->orders()) {
            orders.append(order.toJson());
        }
        for (const CallSummary& summary : context->calls()) {
            calls.append(summary.toJson());
        }
    }
    // The customer's name is a plain QString and is wrapped in an optional; an empty name is still
    // stored, so customer() will rebuild that customer later.
    return CallHistoryEntry(
        call.phoneNumber(), call.callerName(), call.timestamp(),
        customer ? std::optional(customer->name()) : std::nullopt,
        customer ? customer->email() : std::nullopt, customer ? customer->url() : std::nullopt,
        customer ? customer->totalSpend() : std::nullopt,
        customer ? customer->orderCount() : std::nullopt, std::move(orders), std::move(calls));
}

// Only "phone_number" and "timestamp" are required; the other members fall back to none or to
// empty lists, and list elements are only checked to be objects here.
CallHistoryEntry CallHistoryEntry::fromJson(const Json& json) {
    requireObject(json, "Call history entry");
    return CallHistoryEntry(requiredText(json, "phone_number"), optionalText(json, "caller_name"),
                            requiredDate(json, "timestamp"), optionalText(json, "customer_name"),
                            optionalText(json, "customer_email"),
                            optionalText(json, "customer_url"), optionalNumber(json, "total_spend"),
                            optionalInteger(json, "order_count"),
                            optionalObjectList(json, "orders", copyObject),
                            optionalObjectList(json, "calls", copyObject));
}

// Every key is assigned, including those of absent optional values, so each written entry has the
// same fixed set of keys.
Json CallHistoryEntry::toJson() const {
    Json json = Json::object();
    json["phone_number"] = jsonText(_phoneNumber);
    json["caller_name"] = jsonOptionalText(_callerName);
    json["timestamp"] = jsonDate(_timestamp);
    json["customer_name"] = jsonOptionalText(_customerName);
    json["customer_email"] = jsonOptionalText(_customerEmail);
    json["customer_url"] = jsonOptionalText(_customerUrl);
    json["total_spend"] = jsonOptionalNumber(_totalSpend);
    json["order_count"] = jsonOptionalInteger(_orderCount);
    json["orders"] = jsonArray(_ordersJson);
    json["calls"] = jsonArray(_callsJson);
    return json;
}

// An empty name counts as none, so a customer named "" falls through to the caller's name.
QString CallHistoryEntry::displayName() const {
    if (_customerName && !_customerName->isEmpty()) {
        return *_customerName;
    }
    if (_callerName && !_callerName->isEmpty()) {
        return *_callerName;
    }
    return QStringLiteral("Unknown");
}

// The age in microseconds is cut to whole minutes, then hours and days by integer division. E.g.
// 150 minutes gives 2 hours, "2h ago"; 1500 minutes gives 25 hours, 1 day, "1d ago". A call
// stamped ahead of the clock has a negative age, so minutes is below 1 and it reads "Just now".
QString CallHistoryEntry::timeAgo(const Clock& clock) const {
    const qint64 elapsedMicros = clock.nowMicros() - _timestamp.microsSinceEpoch();
    const qint64 minutes = elapsedMicros / 60'000'000;  // cut toward zero
    if (minutes < 1) {
        return QStringLiteral("Just now");
    }
    if (minutes < 60) {
        return QStringLiteral("%1m ago").arg(minutes);
    }
    const qint64 hours = minutes / 60;
    if (hours < 24) {
        return QStringLiteral("%1h ago").arg(hours);
    }
    const qint64 days = hours / 24;
    if (days < 7) {
        return QStringLiteral("%1d ago").arg(days);
    }
    // From seven days on the label is the call's calendar date, taken in UTC or local time to
    // match how the timestamp is kept, day first without year or padding, e.g. "5/3" for 5 March.
    const QDate date = QDateTime::fromMSecsSinceEpoch(_timestamp.millisSinceEpoch(),
                                                      _timestamp.isUtc() ? Qt::UTC : Qt::LocalTime)
                           .date();
    return QStringLiteral("%1/%2").arg(date.day()).arg(date.month());
}

// Rounds the age up to the next multiple of the step that matches timeAgo's current unit. E.g. at
// 90 minutes the step is one hour: 90/60 is 1, so (1+1)*60 - 90 leaves 30 minutes until "2h ago".
std::optional<std::chrono::microseconds> CallHistoryEntry::untilTimeAgoChanges(
    const Clock& clock) const {
    using std::chrono::days;
    using std::chrono::hours;
    using std::chrono::microseconds;
    using std::chrono::minutes;
    const microseconds elapsed(clock.nowMicros() - _timestamp.microsSinceEpoch());
    if (elapsed < minutes(1)) {
        // A call stamped ahead of this clock reads "Just now" too, until it is a minute old.
        return minutes(1) - elapsed;
    }
    if (elapsed >= days(7)) {
        return std::nullopt;
    }
    microseconds step = minutes(1);
    if (elapsed >= hours(24)) {
        step = days(1);
    } else if (elapsed >= hours(1)) {
        step = hours(1);
    }
    // elapsed / step is a whole count of steps, so the result is always more than zero and at most
    // one step.
    return (elapsed / step + 1) * step - elapsed;
}

QString CallHistoryEntry::formattedPhone() const {
    return formatPhoneNumber(_phoneNumber);
}

// Only a stored name brings the customer back; email, URL, spend and count stored without a name
// are not returned.
std::optional<Customer> CallHistoryEntry::customer() const {
    if (!_customerName) {
        return std::nullopt;
    }
    return Customer(*_customerName, _customerEmail, _customerUrl, _totalSpend, _orderCount);
}

// Every call parses all stored objects again; nothing is cached.
QList<Order> CallHistoryEntry::orders() const {
    QList<Order> orders;
    for (const Json& object : _ordersJson) {
        orders.append(Order::fromJson(object));
    }
    return orders;
}

// Entries made by fromCall hold calls written by CallSummary::toJson, which puts the kind under
// "type"; callTypeOrType is what recovers that kind. The id is not kept by the lenient reading.
QList<CallSummary> CallHistoryEntry::calls() const {
    QList<CallSummary> calls;
    for (const Json& object : _callsJson) {
        calls.append(CallSummary::fromLenientJson(object, CallSummary::TypeKeys::callTypeOrType));
    }
    return calls;
}

// Hashes only the number and time, the two fields operator== compares, so equal entries hash
// alike.
std::size_t qHash(const CallHistoryEntry& entry, std::size_t seed) noexcept {
    return qHashMulti(seed, entry.phoneNumber(), entry.timestamp());
}
