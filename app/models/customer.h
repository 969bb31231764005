#pragma once

#include "app/core/json.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

// The customer record behind a caller. Immutable.
class Customer {
public:
    Customer(QString name, std::optional<QString> email = std::nullopt,
             std::optional<QString> url = std::nullopt,
             std::optional<double> totalSpend = std::nullopt,
             std::optional<qint64> orderCount = std::nullopt);

    // Reads "name" (required text), "email", "url", "total_spend", "order_count"; throws
    // JsonReadError on any member of the wrong kind.
    static Customer fromJson(const Json& json);
    Json toJson() const;

    const QString& name() const { return _name; }
    const std::optional<QString>& email() const { return _email; }
    // The customer's page.
    const std::optional<QString>& url() const { return _url; }
    const std::optional<double>& totalSpend() const { return _totalSpend; }
    const std::optional<qint64>& orderCount() const { return _orderCount; }

    // "12 orders · $1250 total", either part alone when only one is known, none when
    // neither is.
    std::optional<QString> spendSummary() const;

    bool operator==(const Customer&) const = default;

private:
    QString _name;
    std::optional<QString> _email;
    std::optional<QString> _url;
    std::optional<double> _totalSpend;
    std::optional<qint64> _orderCount;
};

std::size_t qHash(const Customer& customer, std::size_t seed = 0) noexcept;
