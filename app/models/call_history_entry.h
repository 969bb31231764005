#pragma once

#include "app/core/clock.h"
#include "app/core/date_time.h"
#include "app/core/json.h"
#include "app/models/call_summary.h"
#include "app/models/caller_context.h"
#include "app/models/customer.h"
#include "app/models/incoming_call.h"
#include "app/models/order.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// One remembered call of the local call history: the caller, the time, the customer's
// details as the popup last showed them, and the raw JSON of the orders and earlier
// calls, turned into records only when asked for. Immutable.
class CallHistoryEntry {
public:
    CallHistoryEntry(QString phoneNumber, std::optional<QString> callerName, DateTime timestamp,
                     std::optional<QString> customerName = std::nullopt,
                     std::optional<QString> customerEmail = std::nullopt,
                     std::optional<QString> customerUrl = std::nullopt,
                     std::optional<double> totalSpend = std::nullopt,
                     std::optional<qint64> orderCount = std::nullopt, QList<Json> ordersJson = {},
                     QList<Json> callsJson = {});

    // The entry for a handled call, with the context the popup held for it (or none).
    static CallHistoryEntry fromCall(const IncomingCall& call,
                                     const std::optional<CallerContext>& context);

    // Reads one object of the history file; throws JsonReadError on a missing number or
    // time, an unreadable time, a value of the wrong kind or a list element that is not
    // an object.
    static CallHistoryEntry fromJson(const Json& json);
    Json toJson() const;

    const QString& phoneNumber() const { return _phoneNumber; }
    const std::optional<QString>& callerName() const { return _callerName; }
    const DateTime& timestamp() const { return _timestamp; }
    const std::optional<QString>& customerName() const { return _customerName; }
    const std::optional<QString>& customerEmail() const { return _customerEmail; }
    const std::optional<QString>& customerUrl() const { return _customerUrl; }
    const std::optional<double>& totalSpend() const { return _totalSpend; }
    const std::optional<qint64>& orderCount() const { return _orderCount; }
    const QList<Json>& ordersJson() const { return _ordersJson; }
    const QList<Json>& callsJson() const { return _callsJson; }

    // The customer's name, else the caller's name, else "Unknown".
    QString displayName() const;
    // "Just now", "5m ago", "3h ago", "2d ago", or day/month from a week on.
    QString timeAgo(const Clock& clock = Clock::system()) const;
    // How long until timeAgo() reads otherwise: the next whole minute of the call's age
    // within the first hour, the next whole hour within the first day, the next whole day
    // within the first week. None from a week on, when the date stays.
    std::optional<std::chrono::microseconds> untilTimeAgoChanges(const Clock& clock) const;
    QString formattedPhone() const;

    // None without a stored customer name.
    std::optional<Customer> customer() const;
    // Throw JsonReadError when a stored object cannot be read.
    QList<Order> orders() const;
    QList<CallSummary> calls() const;

    // Entries are the same call when number and time agree, whatever else they hold.
    bool operator==(const CallHistoryEntry& other) const {
        return _phoneNumber == other._phoneNumber && _timestamp == other._timestamp;
    }

private:
    QString _phoneNumber;
    std::optional<QString> _callerName;
    DateTime _timestamp;
    std::optional<QString> _customerName;
    std::optional<QString> _customerEmail;
    std::optional<QString> _customerUrl;
    std::optional<double> _totalSpend;
    std::optional<qint64> _orderCount;
    QList<Json> _ordersJson;
    QList<Json> _callsJson;
};

std::size_t qHash(const CallHistoryEntry& entry, std::size_t seed = 0) noexcept;
