/*
 * Checks the strict Base64 and UTF-8 decoders, which return std::nullopt for any input that is not
 * exactly well formed rather than skipping or repairing bytes. invalidUtf8At gives the byte offset
 * where the first bad sequence starts.
 */
#include "app/core/strict_decoding.h"

#include <gtest/gtest.h>

namespace {

TEST(StrictBase64, ReadsBothAlphabetsAndRefusesWhatQtWouldRepair) {
    EXPECT_EQ(decodeBase64Strict(""), QByteArray());
    EXPECT_EQ(decodeBase64Strict("QQ=="), QByteArray("A"));
    EXPECT_EQ(decodeBase64Strict("QUI="), QByteArray("AB"));
    EXPECT_EQ(decodeBase64Strict("QUJD"), QByteArray("ABC"));
    // The two alphabets may be mixed: + and - stand for 62, and / and _ for 63. So +/-_ is the
    // bits 111110 111111 111110 111111, which makes the three bytes FB FF BF.
    EXPECT_EQ(decodeBase64Strict("+/-_"), QByteArray("\xFB\xFF\xBF"));
    EXPECT_EQ(decodeBase64Strict("++__"), QByteArray("\xFB\xEF\xFF"));

    // Refused: missing or excess padding, padding followed by more data, and any space, newline or
    // character outside both alphabets.
    for (const char* bad :
         {"QQ", "QQ=", "QUI", "Q===", "====", "QQ==QQ==", "Q=Q=", "QU I=", "QUI=\n", "QU.I"}) {
        EXPECT_EQ(decodeBase64Strict(bad), std::nullopt) << bad;
    }
}

TEST(StrictUtf8, AcceptsWellFormedTextOnly) {
    for (const char* good : {"", "plain", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x93\x9E",
                             "\xEF\xBB\xBF{}", "\xF4\x8F\xBF\xBF"}) {
        EXPECT_TRUE(isValidUtf8(good)) << good;
    }
    for (const char* bad :
         {"\x80", "\xC3", "\xC3\x28", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF", "\xED\xA0\x80",
          "\xF0\x80\x80\xAF", "\xF4\x90\x80\x80", "\xF5\x80", "\xFF", "a\xE2\x82"}) {
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
    }
}

TEST(StrictUtf8, NamesTheFirstBadSequenceAndDecodesOnlyWholeText) {
    EXPECT_EQ(invalidUtf8At("{}\xC3\xA4"), std::nullopt);
    EXPECT_EQ(invalidUtf8At("{}\xC3"), 2);  // a character cut off at the end
    EXPECT_EQ(invalidUtf8At("ab\xF0\x9F\x93"), 2);
    // The offset is where the bad sequence starts, 1 here, not where the later bad byte at 3 lies.
    EXPECT_EQ(invalidUtf8At("a\xC3\x28\xFF"), 1);

    EXPECT_EQ(decodeUtf8Strict("Jos\xC3\xA9"), QStringLiteral(u"Jos\u00E9"));
    // A leading byte order mark is dropped from the decoded text.
    EXPECT_EQ(decodeUtf8Strict("\xEF\xBB\xBF{}"), QStringLiteral("{}"));
    EXPECT_EQ(decodeUtf8Strict(""), QString());
    // Qt's stateful decoder would give "{}" here and keep the lone byte for later.
    for (const char* cut : {"{}\xC3", "{}\xE2\x82", "{}\xF0\x9F\x93", "{}\xFF"}) {
        EXPECT_EQ(decodeUtf8Strict(cut), std::nullopt) << cut;
    }
}

}  // namespace
