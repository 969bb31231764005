#include "app/core/json_read.h"

#include <limits>
#include <string>

namespace {

// The member's value, or null when the object lacks it or holds null there.
const Json* presentMember(const Json& object, const char* key) {
    requireObject(object, "value");
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

[[noreturn]] void wrongKind(const char* key, const char* expected, const Json& value) {
    throw JsonReadError(std::string("Member \"") + key + "\" must be " + expected + ", got " +
                        value.type_name());
}

[[noreturn]] void missing(const char* key) {
    throw JsonReadError(std::string("Member \"") + key + "\" is required");
}

template <typename T>
T required(const std::optional<T>& value, const char* key) {
    if (!value) {
        missing(key);
    }
    return *value;
}

}  // namespace

const Json& requireObject(const Json& value, const char* what) {
    if (!value.is_object()) {
        throw JsonReadError(std::string(what) + " must be a JSON object, got " + value.type_name());
    }
    return value;
}

std::optional<QString> optionalText(const Json& object, const char* key) {
    const Json* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongKind(key, "a string", *value);
    }
    return toQString(value->get_ref<const std::string&>());
}

QString requiredText(const Json& object, const char* key) {
    return required(optionalText(object, key), key);
}

std::optional<qint64> optionalInteger(const Json& object, const char* key) {
    const Json* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        return value->get<qint64>();
    }
    if (value->is_number_unsigned()) {
        const auto unsignedValue = value->get<std::uint64_t>();
        if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return static_cast<qint64>(unsignedValue);
        }
    }
    wrongKind(key, "an integer", *value);
}

qint64 requiredInteger(const Json& object, const char* key) {
    return required(optionalInteger(object, key), key);
}

std::optional<double> optionalNumber(const Json& object, const char* key) {
    const Json* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_number()) {
        wrongKind(key, "a number", *value);
    }
    return value->get<double>();
}

double requiredNumber(const Json& object, const char* key) {
    return required(optionalNumber(object, key), key);
}

std::optional<bool> optionalBool(const Json& object, const char* key) {
    const Json* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        wrongKind(key, "a boolean", *value);
    }
    return value->get<bool>();
}

std::optional<DateTime> optionalDate(const Json& object, const char* key) {
    const std::optional<QString> text = optionalText(object, key);
    if (!text) {
        return std::nullopt;
    }
    const std::optional<DateTime> date = DateTime::parseIso8601(*text);
    if (!date) {
        throw JsonReadError(std::string("Member \"") + key + "\" is not an ISO-8601 date: \"" +
                            toStdString(*text) + "\"");
    }
    return date;
}

DateTime requiredDate(const Json& object, const char* key) {
    return required(optionalDate(object, key), key);
}

bool hasMember(const Json& object, const char* key) {
    return presentMember(object, key) != nullptr;
}

const Json* optionalObjectMember(const Json& object, const char* key) {
    const Json* value = presentMember(object, key);
    if (value && !value->is_object()) {
        wrongKind(key, "an object", *value);
    }
    return value;
}

const Json& requiredObjectMember(const Json& object, const char* key) {
    const Json* value = optionalObjectMember(object, key);
    if (!value) {
        missing(key);
    }
    return *value;
}

const Json* optionalArrayMember(const Json& object, const char* key) {
    const Json* value = presentMember(object, key);
    if (value && !value->is_array()) {
        wrongKind(key, "an array", *value);
    }
    return value;
}

JsonReadError nestedReadError(const std::string& where, const JsonReadError& cause) {
    return JsonReadError(where + ": " + cause.what());
}

std::optional<QString> memberAsText(const Json& object, const char* key) {
    const Json* value = presentMember(object, key);
    if (!value) {
        return std::nullopt;
    }
    return jsonValueText(*value);
}

QString jsonValueText(const Json& value) {
    if (value.is_string()) {
        return toQString(value.get_ref<const std::string&>());
    }
    return toQString(value.dump());
}
