#include "app/core/money.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Every finite double has a finite decimal expansion of at most 1074 fraction digits, so
// printing this many digits gives it exactly, with nothing rounded yet.
constexpr int kExactFractionDigits = 1100;

}  // namespace

QString formatMoney(double amount, int decimals) {
    decimals = std::clamp(decimals, 0, 20);
    if (!std::isfinite(amount)) {
        return QStringLiteral("$") + QString::number(amount);
    }
    std::array<char, 1600> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(amount),
                      std::chars_format::fixed, kExactFractionDigits);
    if (error != std::errc()) {
        return QStringLiteral("$") + QString::number(amount, 'f', decimals);
    }
    const std::string exact(buffer.data(), end);
    const std::size_t point = exact.find('.');

    // Keep the digits up to the wanted decimals; the first digit dropped decides the
    // rounding, since the rest can only add to it: 5 or more rounds the magnitude up.
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, decimals);
    const bool roundUp = exact[point + 1 + decimals] >= '5';
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0 && digits[i] == '9'; --i) {
            digits[i] = '0';
        }
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.insert(digits.begin(), '1');
        }
    }
    const std::size_t integerLength = digits.size() - static_cast<std::size_t>(decimals);
    std::string text = digits.substr(0, integerLength);
    if (decimals > 0) {
        text += '.' + digits.substr(integerLength);
    }
    // An amount that rounds to zero shows no sign: "$0.00", not "$-0.00".
    const bool negative =
        std::signbit(amount) && digits.find_first_not_of('0') != std::string::npos;
    return QStringLiteral("$") + (negative ? QStringLiteral("-") : QString()) +
           QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
