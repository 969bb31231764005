#pragma once

// The numbered versions of the configuration and the call history that the save loop
// writes and the killed-while-saving test expects to find. Version v of the history is
// the calls of versions v, v-1, ... (the newest 30), each with a customer and orders, so
// that a save writes enough for a kill to land inside it.

#include "app/models/app_config.h"
#include "app/models/caller_context.h"
#include "app/models/incoming_call.h"

#include <QString>

namespace save_loop {

inline AppConfig configOfVersion(qint64 version) {
    AppConfig::Changes changes;
    changes.threecxWsUrl = QStringLiteral("ws://127.0.0.1:9/v%1").arg(version);
    changes.myExtension = QString::number(version);
    changes.apiBaseUrl = QStringLiteral("http://127.0.0.1:9/v%1").arg(version);
    changes.apiKey = QStringLiteral("key-%1-").arg(version).repeated(8);
    changes.popupDurationSeconds = version % 90;
    changes.autoPopup = version % 2 == 0;
    return AppConfig().copyWith(changes);
}

// The version a configuration was saved as, or 0 for the defaults.
inline qint64 versionOf(const AppConfig& config) {
    return config.myExtension().toLongLong();
}

inline QString numberOfVersion(qint64 version) {
    return QStringLiteral("+61 2 %1").arg(version, 8, 10, QLatin1Char('0'));
}

inline qint64 versionOfNumber(const QString& number) {
    return number.right(8).toLongLong();
}

inline IncomingCall callOfVersion(qint64 version) {
    return IncomingCall(
        numberOfVersion(version),
        DateTime::fromMicrosSinceEpoch(1'700'000'000'000'000 + version * 1000, false),
        QStringLiteral("Caller %1").arg(version));
}

inline CallerContext contextOfVersion(qint64 version) {
    QList<Order> orders;
    for (int i = 0; i < 1; ++i) {
        QList<OrderItem> items;
        for (int j = 0; j < 2; ++j) {
            items.append(
                OrderItem(QStringLiteral("Item %1-%2 of version %3").arg(i).arg(j).arg(version),
                          j + 1, 9.5 * (j + 1)));
        }
        orders.append(Order(QStringLiteral("%1-%2").arg(version).arg(i), 100.25 + i,
                            QStringLiteral("complete"), std::nullopt, items,
                            QStringLiteral("https://shop.example/o/%1").arg(i)));
    }
    return CallerContext(numberOfVersion(version),
                         Customer(QStringLiteral("Customer %1").arg(version),
                                  QStringLiteral("c%1@example.com").arg(version), std::nullopt,
                                  1000.0 + static_cast<double>(version), version),
                         orders, {}, CallStats::empty());
}

}  // namespace save_loop
