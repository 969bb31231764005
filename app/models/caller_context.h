#pragma once

#include "app/core/json.h"
#include "app/models/call_stats.h"
#include "app/models/call_summary.h"
#include "app/models/customer.h"
#include "app/models/order.h"

#include <QList>
#include <QString>

#include <optional>

// Everything the server knows about one caller: the customer behind the number if any,
// recent orders, summaries of earlier calls and call statistics. Immutable; contexts are
// never compared, so there is no equality.
class CallerContext {
public:
    CallerContext(QString phoneNumber, std::optional<Customer> customer, QList<Order> orders,
                  QList<CallSummary> calls, CallStats stats);

    // Reads the caller-context reply object: "phone_number" and "stats" are required,
    // "customer", "orders" and "calls" optional; other keys ("success") are ignored.
    // Throws JsonReadError when any member, nested ones included, is of the wrong kind.
    static CallerContext fromJson(const Json& json);
    Json toJson() const;

    const QString& phoneNumber() const { return _phoneNumber; }
    const std::optional<Customer>& customer() const { return _customer; }
    const QList<Order>& orders() const { return _orders; }
    const QList<CallSummary>& calls() const { return _calls; }
    const CallStats& stats() const { return _stats; }

    // The customer's name when there is a customer with a non-empty name, else "Unknown".
    QString displayName() const;

private:
    QString _phoneNumber;
    std::optional<Customer> _customer;
    QList<Order> _orders;
    QList<CallSummary> _calls;
    CallStats _stats;
};
