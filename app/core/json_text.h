#pragma once

#include "app/core/json.h"

#include <QString>

#include <stdexcept>
#include <string>
#include <string_view>

// Reading a whole JSON text that came from outside (a call event, a reply body, one of
// the program's files). The parser itself would accept a text cut short at a NUL byte and
// would build values nested so deep that working on them overflows the stack, so both
// are refused before it runs, and so is text that is not UTF-8 to its last byte, which
// the parser would reject only as some syntax error.

// Nesting beyond this depth (arrays and objects inside each other) is refused.
inline constexpr int kMaxJsonDepth = 64;

// A JSON text that cannot be read. what() is the full description, which may quote the
// text near the fault; positionAndKind() names only where and what kind of fault, for
// texts that may hold secrets.
class JsonTextError : public std::runtime_error {
public:
    JsonTextError(const std::string& what, std::string positionAndKind)
        : std::runtime_error(what), _positionAndKind(std::move(positionAndKind)) {}

    const std::string& positionAndKind() const { return _positionAndKind; }

private:
    std::string _positionAndKind;
};

// Parses the whole text as one JSON value. Throws JsonTextError when the text holds a NUL
// byte, is nested deeper than kMaxJsonDepth levels, is not well-formed UTF-8 to its last
// byte or is not JSON.
Json parseJsonText(std::string_view text);

// The description of a failure to log for a text that may hold secrets: a JsonTextError's
// position and kind, any other failure's own text.
QString describeWithoutContent(const std::exception& error);
