#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"

#include <QString>

#include <optional>

// One incoming call while the system handles it. Immutable; never stored or sent.
class IncomingCall {
public:
    IncomingCall(QString phoneNumber, DateTime timestamp,
                 std::optional<QString> callerName = std::nullopt,
                 std::optional<Json> customerData = std::nullopt,
                 std::optional<QString> tagName = std::nullopt,
                 std::optional<QString> tagColor = std::nullopt,
                 std::optional<QString> tagBehavior = std::nullopt);

    // The number exactly as received, separators and a leading "+" included.
    const QString& phoneNumber() const { return _phoneNumber; }
    const std::optional<QString>& callerName() const { return _callerName; }
    const DateTime& timestamp() const { return _timestamp; }
    // The small customer preview the call event carried: a JSON object in the order the
    // event client built it, or none.
    const std::optional<Json>& customerData() const { return _customerData; }
    const std::optional<QString>& tagName() const { return _tagName; }
    const std::optional<QString>& tagColor() const { return _tagColor; }
    const std::optional<QString>& tagBehavior() const { return _tagBehavior; }

    // The number for display: ten digits starting with 0 as "0123 456 789", anything
    // else exactly as received.
    QString formattedPhone() const;

    bool operator==(const IncomingCall&) const = default;

private:
    QString _phoneNumber;
    std::optional<QString> _callerName;
    DateTime _timestamp;
    std::optional<Json> _customerData;
    std::optional<QString> _tagName;
    std::optional<QString> _tagColor;
    std::optional<QString> _tagBehavior;
};

// The display rule of a phone number, shared with the call history.
QString formatPhoneNumber(const QString& phoneNumber);
