#pragma once

// The system's JSON: nlohmann's ordered_json keeps member order and tells an integer
// written 30 from a number written 30.0, which the readers below depend on.
#include <nlohmann/json.hpp>

#include <QString>

using Json = nlohmann::ordered_json;

inline QString toQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string toStdString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
