#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

// One line of a shop order.
class OrderItem {
public:
    OrderItem(QString name, qint64 qty, double price);

    // Reads "name" (text), "qty" (integer) and "price" (any number); throws JsonReadError.
    static OrderItem fromJson(const Json& json);
    Json toJson() const;

    const QString& name() const { return _name; }
    qint64 qty() const { return _qty; }
    double price() const { return _price; }

    bool operator==(const OrderItem&) const = default;

private:
    QString _name;
    qint64 _qty;
    double _price;
};

// One shop order of the caller. Immutable.
class Order {
public:
    Order(QString incrementId, double total, QString status, std::optional<DateTime> date,
          QList<OrderItem> items, std::optional<QString> url);

    // Reads the order; its lines come from "products" when that is there and not null,
    // otherwise from "items". Throws JsonReadError on any member of the wrong kind.
    static Order fromJson(const Json& json);
    // Always writes the lines as "items".
    Json toJson() const;

    // The order number.
    const QString& incrementId() const { return _incrementId; }
    double total() const { return _total; }
    const QString& status() const { return _status; }
    const std::optional<DateTime>& date() const { return _date; }
    const QList<OrderItem>& items() const { return _items; }
    // The order's page.
    const std::optional<QString>& url() const { return _url; }

    bool operator==(const Order&) const = default;

private:
    QString _incrementId;
    double _total;
    QString _status;
    std::optional<DateTime> _date;
    QList<OrderItem> _items;
    std::optional<QString> _url;
};

std::size_t qHash(const OrderItem& item, std::size_t seed = 0) noexcept;
std::size_t qHash(const Order& order, std::size_t seed = 0) noexcept;
