#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// Writers of record members: every key is written, a value that is none as null.

inline Json jsonText(const QString& text) {
    return Json(toStdString(text));
}

inline Json jsonOptionalText(const std::optional<QString>& text) {
    return text ? jsonText(*text) : Json(nullptr);
}

inline Json jsonDate(const DateTime& date) {
    return jsonText(date.toIso8601());
}

inline Json jsonOptionalDate(const std::optional<DateTime>& date) {
    return date ? jsonDate(*date) : Json(nullptr);
}

inline Json jsonOptionalInteger(const std::optional<qint64>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// A floating number stays one when written: 59.0, not 59.
inline Json jsonOptionalNumber(const std::optional<double>& value) {
    return value ? Json(*value) : Json(nullptr);
}
