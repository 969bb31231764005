#include "app/core/json_text.h"

#include "app/core/strict_decoding.h"

#include <cstddef>

namespace {

// "line 3, column 7" of the byte at `offset` (0-based) in `text`.
std::string positionOf(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

[[noreturn]] void refuse(std::string_view text, std::size_t offset, const std::string& kind) {
    const std::string description = "JSON text at " + positionOf(text, offset) + ": " + kind;
    throw JsonTextError(description, description);
}

// Refuses NUL bytes and too deep nesting in one pass. Brackets inside strings do not
// count; the parser checks everything else afterwards.
void checkBeforeParsing(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') {
            refuse(text, i, "NUL byte");
        }
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > kMaxJsonDepth) {
                    refuse(text, i,
                           "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
                }
                break;
            case ']':
            case '}':
                if (depth > 0) {
                    --depth;
                }
                break;
            default:
                break;
        }
    }
}

// The parser's message without the text it quotes: "syntax error while parsing value -
// invalid literal" out of "[json.exception.parse_error.101] parse error at line 1,
// column 2: syntax error while parsing value - invalid literal; last read: '...'".
std::string kindOf(const std::string& message) {
    const std::size_t column = message.find("column ");
    std::size_t start =
        column == std::string::npos ? std::string::npos : message.find(": ", column);
    if (start == std::string::npos) {
        return "syntax error";
    }
    std::string kind = message.substr(start + 2);
    const std::size_t quoted = kind.find("; last read");
    if (quoted != std::string::npos) {
        kind.resize(quoted);
    }
    return kind;
}

}  // namespace

Json parseJsonText(std::string_view text) {
    checkBeforeParsing(text);
    // Every reader's bytes pass here, so each refuses text that is not UTF-8 alike, a
    // character cut off at the very end included.
    if (const std::optional<qsizetype> at =
            invalidUtf8At(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())))) {
        refuse(text, static_cast<std::size_t>(*at), "not valid UTF-8");
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        // byte counts from 1, and points just past the character that failed.
        const std::size_t offset = error.byte > 0 ? error.byte - 1 : 0;
        throw JsonTextError(
            error.what(), "JSON text at " + positionOf(text, offset) + ": " + kindOf(error.what()));
    }
}

QString describeWithoutContent(const std::exception& error) {
    if (const auto* textError = dynamic_cast<const JsonTextError*>(&error)) {
        return QString::fromStdString(textError->positionAndKind());
    }
    return QString::fromUtf8(error.what());
}
