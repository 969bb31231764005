/*
 * Reads, writes and hashes shop orders and their lines. Order::fromJson checks the object, reads
 * the required members, then hands each element of the chosen line list to OrderItem::fromJson.
 * toJson is the reverse, and what it writes reads back through fromJson because it uses the
 * "items" key. The qHash overloads combine the same members that the defaulted operator==
 * compares, so equal orders hash alike.
 */
#include "app/models/order.h"

#include "app/core/json_read.h"
#include "app/core/json_write.h"
#include "app/core/optional_hash.h"

#include <utility>

OrderItem::OrderItem(QString name, qint64 qty, double price)
    : _name(std::move(name)), _qty(qty), _price(price) {}

OrderItem OrderItem::fromJson(const Json& json) {
    // The object check comes first, so an array or text fails with a message naming "Order item"
    // rather than a missing member.
    requireObject(json, "Order item");
    QString name = requiredText(json, "name");
    // qty must be an integer, while price accepts any number, so {"qty": 2, "price": 9} and
    // {"qty": 2, "price": 9.5} both read.
    const qint64 qty = requiredInteger(json, "qty");
    const double price = requiredNumber(json, "price");
    return OrderItem(std::move(name), qty, price);
}

Json OrderItem::toJson() const {
    return Json{{"name", jsonText(_name)}, {"qty", _qty}, {"price", _price}};
}

Order::Order(QString incrementId, double total, QString status, std::optional<DateTime> date,
             QList<OrderItem> items, std::optional<QString> url)
    : _incrementId(std::move(incrementId)),
      _total(total),
      _status(std::move(status)),
      _date(date),
      _items(std::move(items)),
      _url(std::move(url)) {}

Order Order::fromJson(const Json& json) {
    requireObject(json, "Order");
    QString incrementId = requiredText(json, "increment_id");
    const double total = requiredNumber(json, "total");
    QString status = requiredText(json, "status");
    const std::optional<DateTime> date = optionalDate(json, "date");
    // A "products" value other than null decides alone, even when it is empty.
    const char* itemsKey = hasMember(json, "products") ? "products" : "items";
    // optionalObjectList reads every element with OrderItem::fromJson, so one malformed line
    // throws and rejects the whole order.
    QList<OrderItem> items = optionalObjectList(json, itemsKey, &OrderItem::fromJson);
    std::optional<QString> url = optionalText(json, "url");
    return Order(std::move(incrementId), total, std::move(status), date, std::move(items),
                 std::move(url));
}

Json Order::toJson() const {
    // The array is built explicitly, so an order without lines still writes "items": [] rather
    // than leaving the key out.
    Json items = Json::array();
    for (const OrderItem& item : _items) {
        items.push_back(item.toJson());
    }
    // All six keys are written for every order; date and url go through the optional writers,
    // whatever their state.
    return Json{{"increment_id", jsonText(_incrementId)},
                {"total", _total},
                {"status", jsonText(_status)},
                {"date", jsonOptionalDate(_date)},
                {"items", std::move(items)},
                {"url", jsonOptionalText(_url)}};
}

std::size_t qHash(const OrderItem& item, std::size_t seed) noexcept {
    return qHashMulti(seed, item.name(), item.qty(), item.price());
}

// optionalHash folds the optional members into the hash, and qHashRange hashes the lines in their
// order through qHash(OrderItem). Two orders with the same lines in a different order therefore
// differ both here and under operator==.
std::size_t qHash(const Order& order, std::size_t seed) noexcept {
    return qHashMulti(
        seed, order.incrementId(), order.total(), order.status(), optionalHash(order.date()),
        qHashRange(order.items().begin(), order.items().end()), optionalHash(order.url()));
}
