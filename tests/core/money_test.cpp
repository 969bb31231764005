/*
 * Checks formatMoney, which writes an amount after a dollar sign with a fixed number of decimals
 * and no grouping, rounding halves away from zero; all cases run as one parameter set.
 */
#include "app/core/money.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct MoneyCase {
    double amount;
    int decimals;
    const char* shown;
};

void PrintTo(const MoneyCase& c, std::ostream* os) {
    *os << c.amount << " with " << c.decimals << " decimals";
}

class Money : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(Money, IsFixedPointWithHalvesAwayFromZero) {
    EXPECT_EQ(formatMoney(GetParam().amount, GetParam().decimals),
              QString::fromUtf8(GetParam().shown))
        << GetParam().amount;
}

// 2.5 and 3.5 giving 3 and 4 rule out rounding halves to even. 0.125 is exact in binary, so it is
// a true half and goes to 0.13 or -0.13. 999.995 and 9.96 show a carry growing the integer part,
// and 1e21 is written in full digits rather than with an exponent.
INSTANTIATE_TEST_SUITE_P(
    Cases, Money,
    ::testing::Values(
        MoneyCase{24.5, 0, "$25"}, MoneyCase{0.4, 0, "$0"}, MoneyCase{1234.5, 2, "$1234.50"},
        // Held as 1.00499999999999989..., so below the half.
        MoneyCase{1.005, 2, "$1.00"}, MoneyCase{9.995, 2, "$9.99"}, MoneyCase{-5, 2, "$-5.00"},
        MoneyCase{-24.5, 0, "$-25"}, MoneyCase{2.5, 0, "$3"}, MoneyCase{3.5, 0, "$4"},
        MoneyCase{0.125, 2, "$0.13"}, MoneyCase{-0.125, 2, "$-0.13"}, MoneyCase{99.5, 0, "$100"},
        MoneyCase{999.995, 2, "$1000.00"}, MoneyCase{9.96, 1, "$10.0"}, MoneyCase{1250, 0, "$1250"},
        MoneyCase{1234567.891, 2, "$1234567.89"}, MoneyCase{1e21, 0, "$1000000000000000000000"},
        MoneyCase{0, 2, "$0.00"},
        // A negative amount that shows as zero carries no sign.
        MoneyCase{-0.4, 0, "$0"}, MoneyCase{-0.0, 2, "$0.00"}));

}  // namespace
