#pragma once

#include <QByteArray>

#include <optional>

// Decoders for text pasted by the user, which refuse what Qt's own decoders quietly
// repair (skipped characters, missing padding, replacement characters), so that a code
// damaged in copying is reported instead of read as something else.

// Base64 of RFC 4648 in either alphabet, even mixed ("+/" or "-_"), padded with "=" to a
// multiple of four characters. Any other character, a space included, a wrong length or
// "=" anywhere but at the end gives none. An empty text gives empty bytes.
std::optional<QByteArray> decodeBase64Strict(const QByteArray& text);

// Whether the bytes are well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates,
// nothing beyond U+10FFFF, no cut-off sequence.
bool isValidUtf8(const QByteArray& bytes);
