#include "app/services/http_client.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct DecodeCase {
    const char* contentType;
    QByteArray body;
    std::optional<QString> text;  // none: the bytes are not valid in the charset
};

TEST(ReplyText, IsDecodedByTheCharsetTheContentTypeNames) {
    const DecodeCase cases[] = {
        // Without a charset: JSON is UTF-8, anything else Latin-1.
        {"application/json", "Jos\xc3\xa9", QStringLiteral(u"José")},
        {"Application/JSON", "Jos\xc3\xa9", QStringLiteral(u"José")},
        {"application/json", "Jos\xe9", std::nullopt},
        {"application/json", "\xc3", std::nullopt},
        {"text/plain", "Jos\xe9", QStringLiteral(u"José")},
        {"", "Jos\xe9", QStringLiteral(u"José")},
        // A named charset decides, under any of its registered names.
        {"application/json; charset=iso-8859-1", "Jos\xe9", QStringLiteral(u"José")},
        {"application/json; charset=\"ISO-8859-1\"", "Jos\xe9", QStringLiteral(u"José")},
        {"application/json; charset=latin1", "Jos\xc3\xa9", QStringLiteral(u"JosÃ©")},
        {"text/html;charset=UTF-8", "Jos\xc3\xa9", QStringLiteral(u"José")},
        {"text/html; charset=utf-8", "\xff", std::nullopt},
        {"application/json; charset=us-ascii", "Jose", QStringLiteral("Jose")},
        {"application/json; charset=US-ASCII", "Jos\xe9", std::nullopt},
        // A name not recognised counts as Latin-1.
        {"application/json; charset=windows-1252", "\x80", QString(QChar(0x80))},
    };
    for (const DecodeCase& c : cases) {
        if (c.text) {
            EXPECT_EQ(decodeHttpText(c.contentType, c.body), *c.text) << c.contentType;
        } else {
            EXPECT_THROW(decodeHttpText(c.contentType, c.body), HttpDecodeError) << c.contentType;
        }
    }
}

}  // namespace
