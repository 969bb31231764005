/*
 * Builders and probes shared by the main screen's widget tests: a fixed call time, an IncomingCall
 * and a CallerContext with chosen tags, customer and list sizes, a full customer, a light theme
 * and a pixel reader. Every built call, order and call summary carries kCallTime, so a test's
 * time-based texts depend only on its clock.
 */
#pragma once

#include "app/core/date_time.h"
#include "app/models/caller_context.h"
#include "app/models/incoming_call.h"
#include "app/theme/app_theme.h"
#include "tests/support/widget_lookup.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

// Small builders and probes shared by the main screen's widget tests.

inline const DateTime kCallTime = DateTime::fromMicrosSinceEpoch(1'700'000'000'000'000, true);

inline IncomingCall callFrom(const QString& number, std::optional<QString> tagName = std::nullopt,
                             std::optional<QString> tagColor = std::nullopt) {
    return IncomingCall(number, kCallTime, std::nullopt, std::nullopt, std::move(tagName),
                        std::move(tagColor));
}

// orders=2 gives orders numbered "1000" and "1001", and calls=2 gives summaries "call 0" and "call
// 1". The context's number is always "0298765432" whatever the call.
inline CallerContext contextWith(std::optional<Customer> customer, int orders = 0, int calls = 0,
                                 CallStats stats = CallStats(3, std::nullopt, "Mia", 0.5)) {
    QList<Order> orderList;
    for (int i = 0; i < orders; ++i) {
        orderList.append(Order(QString::number(1000 + i), 10.0, "complete", kCallTime, {}, {}));
    }
    QList<CallSummary> callList;
    for (int i = 0; i < calls; ++i) {
        callList.append(CallSummary(i, kCallTime, QString("call %1").arg(i), {}, 0.0, {}));
    }
    return CallerContext("0298765432", std::move(customer), orderList, callList, stats);
}

// The lower-case first letter lets tests check that the initial is upper-cased while the name is
// shown as written.
inline const Customer kFullCustomer("ada Lovelace", "ada@example.com", "https://shop.example/c/7",
                                    1250.0, 12);

inline AppTheme lightTheme() {
    return AppTheme(false, QColor::fromRgba(0xFF00D9FF));
}

// The colour a person sees at `point` of `widget`, drawn in its window.
inline QRgb pixelAt(QWidget* widget, QPoint point) {
    QWidget* window = widget->window();
    // The whole window is grabbed and the point mapped into it, so colours drawn by parents and
    // siblings count as the person would see them.
    return window->grab().toImage().pixel(widget->mapTo(window, point));
}
