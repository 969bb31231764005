/*
 * Turns the customer preview carried by a call event into a CallerContext. It requires the preview
 * to be an object, logs only its key names, and names the customer "Unknown" when no name is
 * given. Orders come from "orders" or else the single "last_order", and the call stats are derived
 * from the parsed call history.
 */
#include "app/state/customer_preview.h"

#include "app/core/json_read.h"
#include "app/core/log.h"

#include <QStringList>

CallerContext parseWebSocketCustomerData(const QString& phoneNumber, const Json& preview) {
    requireObject(preview, "Customer preview");
    QStringList keys;
    for (const auto& [key, value] : preview.items()) {
        keys.append(toQString(key));
    }
    logLine(QStringLiteral("[AppState] Parsing WebSocket data: (%1)")
                .arg(keys.join(QStringLiteral(", "))));

    const Customer customer(optionalText(preview, "name").value_or(QStringLiteral("Unknown")),
                            optionalText(preview, "email"), optionalText(preview, "url"),
                            optionalNumber(preview, "total_spend"),
                            optionalInteger(preview, "order_count"));

    QList<Order> orders;
    // A present "orders" key wins, so "last_order" is read only when "orders" is absent.
    if (hasMember(preview, "orders")) {
        orders = optionalObjectList(preview, "orders", Order::fromJson);
    } else if (const Json* lastOrder = optionalObjectMember(preview, "last_order")) {
        orders.append(readNested(*lastOrder, "last_order", Order::fromJson));
    }
    logLine(QStringLiteral("[AppState] Parsed %1 orders").arg(orders.size()));

    QList<CallSummary> calls = optionalObjectList(preview, "call_history", [](const Json& call) {
        return CallSummary::fromLenientJson(call, CallSummary::TypeKeys::callTypeOnly);
    });
    logLine(QStringLiteral("[AppState] Parsed %1 call history entries").arg(calls.size()));

    // Stats are computed from the parsed calls, not read from the preview.
    const CallStats stats = CallStats::ofCalls(calls);
    return CallerContext(phoneNumber, customer, std::move(orders), std::move(calls), stats);
}
