/*
 * PrintTo overloads that GoogleTest uses to show Qt values readably in failure messages instead of
 * as raw bytes.
 */
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable Qt strings in GoogleTest's failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Example: a list of "a" and "b" prints as {"a", "b"}, and an empty list prints as {}.
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *out << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    }
    *out << '}';
}

// Prints a point as, e.g., (1520, 60).
inline void PrintTo(const QPointF& point, std::ostream* out) {
    *out << '(' << point.x() << ", " << point.y() << ')';
}

// Prints a size as, e.g., 380 x 640.
inline void PrintTo(const QSizeF& size, std::ostream* out) {
    *out << size.width() << " x " << size.height();
}
