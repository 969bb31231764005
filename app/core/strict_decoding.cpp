#include "app/core/strict_decoding.h"

#include <QStringDecoder>

#include <array>
#include <cstdint>

namespace {

constexpr int notInAlphabet = -1;

// The six-bit value of a character of either Base64 alphabet.
constexpr std::array<int, 256> base64Values() {
    std::array<int, 256> values{};
    values.fill(notInAlphabet);
    const char* standard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < 62; ++i) {
        values[static_cast<unsigned char>(standard[i])] = i;
    }
    values['+'] = values['-'] = 62;
    values['/'] = values['_'] = 63;
    return values;
}

constexpr std::array<int, 256> base64Value = base64Values();

}  // namespace

std::optional<QByteArray> decodeBase64Strict(const QByteArray& text) {
    const qsizetype length = text.size();
    if (length % 4 != 0) {
        return std::nullopt;
    }
    qsizetype padding = 0;
    // At most two "=" pad the last group; a third one is a character out of place below.
    while (padding < 2 && padding < length && text[length - 1 - padding] == '=') {
        ++padding;
    }
    QByteArray bytes;
    bytes.reserve(length / 4 * 3);
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (qsizetype i = 0; i < length - padding; ++i) {
        const int value = base64Value[static_cast<unsigned char>(text[i])];
        if (value == notInAlphabet) {
            return std::nullopt;  // an "=" before the end lands here too
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.append(static_cast<char>((bits >> bitCount) & 0xFF));
        }
    }
    return bytes;
}

bool isValidUtf8(QByteArrayView bytes) {
    return !invalidUtf8At(bytes).has_value();
}

std::optional<qsizetype> invalidUtf8At(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype length = bytes.size();
    qsizetype i = 0;
    while (i < length) {
        const unsigned char lead = data[i];
        int continuation = 0;
        // The allowed range of the first continuation byte, which rules out overlong
        // forms (E0, F0), surrogates (ED) and code points beyond U+10FFFF (F4).
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        if (length - i <= continuation) {
            return i;
        }
        for (int k = 1; k <= continuation; ++k) {
            const unsigned char byte = data[i + k];
            if (byte < low || byte > high) {
                return i;
            }
            low = 0x80;
            high = 0xBF;
        }
        i += continuation + 1;
    }
    return std::nullopt;
}

std::optional<QString> decodeUtf8Strict(QByteArrayView bytes) {
    if (!isValidUtf8(bytes)) {
        return std::nullopt;
    }
    // Whole sequences only, so nothing is left in the decoder to flush.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return utf8.decode(bytes);
}
