#pragma once

// The system's JSON: nlohmann's ordered_json keeps member order and tells an integer
// written 30 from a number written 30.0, which the readers below depend on.
#include <nlohmann/json.hpp>

#include <QString>
#include <QStringDecoder>

using Json = nlohmann::ordered_json;

// A text value's own characters. QString::fromUtf8 drops a leading U+FEFF as a byte
// order mark; inside a JSON text it is a character of the value and must stay.
inline QString toQString(const std::string& text) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

inline std::string toStdString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
