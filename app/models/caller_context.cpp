/*
 * Turns the server's caller-context reply into a CallerContext and back. fromJson hands each
 * nested member to its own model's reader, so a wrong kind anywhere in the customer, orders, calls
 * or stats throws. Only the customer, orders and calls may be missing.
 */
#include "app/models/caller_context.h"

#include "app/core/json_read.h"
#include "app/core/json_write.h"

#include <utility>

CallerContext::CallerContext(QString phoneNumber, std::optional<Customer> customer,
                             QList<Order> orders, QList<CallSummary> calls, CallStats stats)
    : _phoneNumber(std::move(phoneNumber)),
      _customer(std::move(customer)),
      _orders(std::move(orders)),
      _calls(std::move(calls)),
      _stats(std::move(stats)) {}

CallerContext CallerContext::fromJson(const Json& json) {
    requireObject(json, "Caller context");
    QString phoneNumber = requiredText(json, "phone_number");
    std::optional<Customer> customer;
    // The customer is read only when optionalObjectMember finds the member; otherwise it stays
    // none.
    if (const Json* value = optionalObjectMember(json, "customer")) {
        customer = readNested(*value, "customer", &Customer::fromJson);
    }
    QList<Order> orders = optionalObjectList(json, "orders", &Order::fromJson);
    QList<CallSummary> calls = optionalObjectList(json, "calls", &CallSummary::fromJson);
    // A reply without "stats" throws, unlike the three optional members above.
    CallStats stats =
        readNested(requiredObjectMember(json, "stats"), "stats", &CallStats::fromJson);
    return CallerContext(std::move(phoneNumber), std::move(customer), std::move(orders),
                         std::move(calls), std::move(stats));
}

Json CallerContext::toJson() const {
    Json orders = Json::array();
    for (const Order& order : _orders) {
        orders.push_back(order.toJson());
    }
    Json calls = Json::array();
    for (const CallSummary& call : _calls) {
        calls.push_back(call.toJson());
    }
    // An absent customer is written as null so the key is always present; orders and calls keep
    // their order.
    return Json{{"phone_number", jsonText(_phoneNumber)},
                {"customer", _customer ? _customer->toJson() : Json(nullptr)},
                {"orders", std::move(orders)},
                {"calls", std::move(calls)},
                {"stats", _stats.toJson()}};
}

// There is no fall-back to a caller name, as a context holds none; an empty customer name also
// gives "Unknown".
QString CallerContext::displayName() const {
    if (_customer && !_customer->name().isEmpty()) {
        return _customer->name();
    }
    return QStringLiteral("Unknown");
}
