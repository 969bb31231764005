#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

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
bool isValidUtf8(QByteArrayView bytes);

// The offset of the first sequence that keeps the bytes from being well-formed UTF-8, or
// none when they are. A sequence cut off at the end counts from its first byte.
std::optional<qsizetype> invalidUtf8At(QByteArrayView bytes);

// The bytes as text when they are well-formed UTF-8 to their very end, else none. Qt's
// stateful decoder keeps an unfinished last sequence for a next chunk that never comes
// and reports no error, so a text cut off inside its last character would read as if
// that character were not there. A leading byte order mark is dropped, as Qt does.
std::optional<QString> decodeUtf8Strict(QByteArrayView bytes);
