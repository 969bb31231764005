/*
 * Holds the customer record the server sends for a caller, reads it from and writes it to JSON,
 * and builds a short spend line. Only "name" is required; email, URL, total spend and order count
 * stay none when missing.
 */
#include "app/models/customer.h"

#include "app/core/json_read.h"
#include "app/core/json_write.h"
#include "app/core/money.h"
#include "app/core/optional_hash.h"

#include <QStringList>

#include <utility>

Customer::Customer(QString name, std::optional<QString> email, std::optional<QString> url,
                   std::optional<double> totalSpend, std::optional<qint64> orderCount)
    : _name(std::move(name)),
      _email(std::move(email)),
      _url(std::move(url)),
      _totalSpend(totalSpend),
      _orderCount(orderCount) {}

Customer Customer::fromJson(const Json& json) {
    requireObject(json, "Customer");
    QString name = requiredText(json, "name");
    std::optional<QString> email = optionalText(json, "email");
    std::optional<QString> url = optionalText(json, "url");
    const std::optional<double> totalSpend = optionalNumber(json, "total_spend");
    const std::optional<qint64> orderCount = optionalInteger(json, "order_count");
    return Customer(std::move(name), std::move(email), std::move(url), totalSpend, orderCount);
}

Json Customer::toJson() const {
    return Json{{"name", jsonText(_name)},
                {"email", jsonOptionalText(_email)},
                {"url", jsonOptionalText(_url)},
                {"total_spend", jsonOptionalNumber(_totalSpend)},
                {"order_count", jsonOptionalInteger(_orderCount)}};
}

// Joins whichever of order count and total spend are present with a middle dot, count first: 12
// orders and a spend give "12 orders", the dot, then formatMoney's text with 0 as its second
// argument followed by " total". With neither present the result is none, not an empty string.
std::optional<QString> Customer::spendSummary() const {
    QStringList parts;
    if (_orderCount) {
        parts.append(QString::number(*_orderCount) + QStringLiteral(" orders"));
    }
    if (_totalSpend) {
        parts.append(formatMoney(*_totalSpend, 0) + QStringLiteral(" total"));
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Hashes the five fields operator== compares, absent optionals through optionalHash.
std::size_t qHash(const Customer& customer, std::size_t seed) noexcept {
    return qHashMulti(seed, customer.name(), optionalHash(customer.email()),
                      optionalHash(customer.url()), optionalHash(customer.totalSpend()),
                      optionalHash(customer.orderCount()));
}
