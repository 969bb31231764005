#pragma once

#include "app/core/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <stdexcept>

// Strict readers of one member of a JSON object. A missing member and a member that is
// null read alike (none); a member of the wrong kind throws JsonReadError, which fails
// the whole record being read.
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws JsonReadError unless `value` is a JSON object; `what` names it in the message.
const Json& requireObject(const Json& value, const char* what);

// Text: only a JSON string.
std::optional<QString> optionalText(const Json& object, const char* key);
QString requiredText(const Json& object, const char* key);

// Integer: only a JSON number written without fraction or exponent that fits 64 bits
// (30 is read, 30.0 and 3e1 are refused).
std::optional<qint64> optionalInteger(const Json& object, const char* key);
qint64 requiredInteger(const Json& object, const char* key);

// Number: any JSON number, as a double.
std::optional<double> optionalNumber(const Json& object, const char* key);
double requiredNumber(const Json& object, const char* key);

// Boolean: only true or false.
std::optional<bool> optionalBool(const Json& object, const char* key);
bool requiredBool(const Json& object, const char* key);

// A member as text, leniently: none when missing or null, a string's own text, and any
// other value's JSON text (101 gives "101", 101.0 gives "101.0", true gives "true").
std::optional<QString> memberAsText(const Json& object, const char* key);

// The JSON text of any value, as member-as-text prints it.
QString jsonValueText(const Json& value);
