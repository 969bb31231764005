/*
 * Builds the immutable call record and turns a phone number into its display form. The constructor
 * only moves its arguments into place, and formattedPhone hands the stored number to the free
 * function formatPhoneNumber, so a call and a history entry with the same number show identical
 * text.
 */
#include "app/models/incoming_call.h"

#include "app/core/ascii_digits.h"

#include <utility>

IncomingCall::IncomingCall(QString phoneNumber, DateTime timestamp,
                           std::optional<QString> callerName, std::optional<Json> customerData,
                           std::optional<QString> tagName, std::optional<QString> tagColor,
                           std::optional<QString> tagBehavior)
    : _phoneNumber(std::move(phoneNumber)),
      _callerName(std::move(callerName)),
      _timestamp(timestamp),
      _customerData(std::move(customerData)),
      _tagName(std::move(tagName)),
      _tagColor(std::move(tagColor)),
      _tagBehavior(std::move(tagBehavior)) {}

QString IncomingCall::formattedPhone() const {
    return formatPhoneNumber(_phoneNumber);
}

// The rule works on the digits keepAsciiDigits leaves. For example, "0123-456-789" gives
// "0123456789", which is ten digits starting with 0, so it shows as "0123 456 789". "+61 412 345
// 678" gives eleven digits and comes back unchanged.
QString formatPhoneNumber(const QString& phoneNumber) {
    const QString digits = keepAsciiDigits(phoneNumber);
    if (digits.size() == 10 && digits.front() == QLatin1Char('0')) {
        return digits.left(4) + QLatin1Char(' ') + digits.mid(4, 3) + QLatin1Char(' ') +
               digits.mid(7, 3);
    }
    return phoneNumber;
}
