/*
 * Tests IncomingCall's display rule for phone numbers over a table of inputs, and its
 * field-by-field equality, which includes the preview Json.
 */
#include "app/models/incoming_call.h"

#include <gtest/gtest.h>

namespace {

struct PhoneCase {
    const char* input;
    const char* expected;
};

class FormattedPhone : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(FormattedPhone, FollowsTheDisplayRule) {
    // A default DateTime is used because only the number affects formatting.
    const IncomingCall call(QString::fromUtf8(GetParam().input), DateTime());
    EXPECT_EQ(call.formattedPhone(), QString::fromUtf8(GetParam().expected));
}

// Only inputs whose ASCII digits number ten, after dropping punctuation and a leading +, and start
// with 0 are regrouped as 4-3-3. "12 3456 7890" has ten digits but starts with 1, and "012 345
// 678" has nine, so both are left as written, as is text with no digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormattedPhone,
    ::testing::Values(
        PhoneCase{"(0123) 456-789", "0123 456 789"}, PhoneCase{"(01) 2345 6789", "0123 456 789"},
        PhoneCase{"0123.456.789", "0123 456 789"}, PhoneCase{"+01 2345 6789", "0123 456 789"},
        PhoneCase{"+61 123 456 789", "+61 123 456 789"}, PhoneCase{"12 3456 7890", "12 3456 7890"},
        PhoneCase{"012 345 678", "012 345 678"}, PhoneCase{"", ""}, PhoneCase{"unknown", "unknown"},
        // Arabic-Indic digits are not ASCII digits and do not count.
        PhoneCase{"\xd9\xa0\xd9\xa1 2345 6789", "\xd9\xa0\xd9\xa1 2345 6789"}));

// Two calls with the same number, time and name differ when only their preview Json differs.
TEST(IncomingCallEquality, ComparesAllFieldsIncludingThePreview) {
    const DateTime at = DateTime::fromMicrosSinceEpoch(1000, false);
    const IncomingCall plain(QStringLiteral("0123456789"), at);
    EXPECT_EQ(plain, IncomingCall(QStringLiteral("0123456789"), at));

    const IncomingCall withPreview(QStringLiteral("0123456789"), at, QStringLiteral("Ann"),
                                   Json{{"name", "Ann"}});
    const IncomingCall otherPreview(QStringLiteral("0123456789"), at, QStringLiteral("Ann"),
                                    Json{{"name", "Bob"}});
    EXPECT_NE(withPreview, otherPreview);
    EXPECT_NE(plain, withPreview);
}

}  // namespace
