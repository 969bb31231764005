#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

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

// Date text: only a JSON string in one of the ISO-8601 shapes DateTime reads.
std::optional<DateTime> optionalDate(const Json& object, const char* key);
DateTime requiredDate(const Json& object, const char* key);

// Whether the member is there with a value other than null.
bool hasMember(const Json& object, const char* key);

// Object and array members: the member itself, or null when it is missing or null.
const Json* optionalObjectMember(const Json& object, const char* key);
const Json& requiredObjectMember(const Json& object, const char* key);
const Json* optionalArrayMember(const Json& object, const char* key);

// A failure inside a nested record, with the member it was read from put in front.
JsonReadError nestedReadError(const std::string& where, const JsonReadError& cause);

// Runs `read` on a nested value; its failure fails the enclosing read too, and the error
// says where the nested value sat ("orders[1]: Member "price" is required").
template <typename Read>
auto readNested(const Json& value, const std::string& where, Read read) {
    try {
        return read(value);
    } catch (const JsonReadError& error) {
        throw nestedReadError(where, error);
    }
}

// A list of records from an array member whose every element is an object, each read
// with `read`, in array order. A missing or null member gives an empty list.
template <typename Read>
auto optionalObjectList(const Json& object, const char* key, Read read)
    -> QList<decltype(read(object))> {
    QList<decltype(read(object))> records;
    const Json* array = optionalArrayMember(object, key);
    if (!array) {
        return records;
    }
    records.reserve(static_cast<qsizetype>(array->size()));
    for (std::size_t i = 0; i < array->size(); ++i) {
        const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
        const Json& element = (*array)[i];
        records.append(readNested(element, where, [&](const Json& value) {
            return read(requireObject(value, "element"));
        }));
    }
    return records;
}

// A member as text, leniently: none when missing or null, a string's own text, and any
// other value's JSON text (101 gives "101", 101.0 gives "101.0", true gives "true").
std::optional<QString> memberAsText(const Json& object, const char* key);

// The JSON text of any value, as member-as-text prints it.
QString jsonValueText(const Json& value);
