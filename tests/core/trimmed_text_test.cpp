/*
 * Checks trimmedWhiteSpace, which strips Unicode white space, such as no-break and ideographic
 * spaces, and the byte order mark U+FEFF from both ends only.
 */
#include "app/core/trimmed_text.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(Trimming, RemovesUnicodeWhiteSpaceAndTheByteOrderMarkAtBothEnds) {
    // clang-format off
    const struct {
        const char16_t* text;
        const char16_t* trimmed;
    } cases[] = {
        {u"  Ada  Lovelace \t", u"Ada  Lovelace"},
        {u"\uFEFFAda\uFEFF", u"Ada"},
        {u"\u00A0\u3000\u2028Ada\u2003\u205F\r\n", u"Ada"},
        {u"\uFEFF \u00A0\t", u""},
        {u"A\uFEFFda", u"A\uFEFFda"},  // inside, nothing is removed
    };
    // clang-format on
    for (const auto& c : cases) {
        // A text made only of such characters trims to an empty string, as the fourth case shows.
        EXPECT_EQ(trimmedWhiteSpace(QString::fromUtf16(c.text)), QString::fromUtf16(c.trimmed));
    }
}

}  // namespace
