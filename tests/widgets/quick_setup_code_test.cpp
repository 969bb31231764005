#include "app/widgets/quick_setup_code.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QString formatError = QStringLiteral("Invalid config code format");
const QString missingUrl = QStringLiteral("Invalid config code: missing server URL");
const QString applied = QStringLiteral("Config applied successfully!");

const ConnectionFields before{QStringLiteral("https://old.example"), QStringLiteral("old-key"),
                              QStringLiteral("wss://old.example/ws/calls"), QStringLiteral("100")};

QString code(const QByteArray& json) {
    return QString::fromLatin1(json.toBase64());
}

QString urlSafeCode(const QByteArray& json) {
    return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding));
}

// A code carrying the three members, for the URL derivation rows.
QString codeForUrl(const char* url) {
    return code(QByteArray(R"({"url": ")") + url + R"(", "key": "k", "ext": "7"})");
}

ConnectionFields filled(const char* url, const char* wsUrl, const char* key = "k",
                        const char* extension = "7") {
    return ConnectionFields{QString::fromUtf8(url), QString::fromUtf8(key),
                            QString::fromUtf8(wsUrl), QString::fromUtf8(extension)};
}

// One row: the code, the message (or its beginning, for the "Error: " rows) and the
// fields after the apply.
struct Row {
    const char* name;
    QString code;
    QString message;
    ConnectionFields fields = before;
    bool messageIsPrefix = false;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class ApplyConfigCode : public ::testing::TestWithParam<Row> {};

TEST_P(ApplyConfigCode, GivesTheFieldsAndTheMessage) {
    const Row& row = GetParam();
    const QuickSetupOutcome outcome = applyConfigCode(row.code, before);
    if (row.messageIsPrefix) {
        EXPECT_TRUE(outcome.message.startsWith(row.message)) << outcome.message.toStdString();
        EXPECT_GT(outcome.message.size(), row.message.size());
    } else {
        EXPECT_EQ(outcome.message, row.message);
    }
    EXPECT_EQ(outcome.applied, row.message == applied);
    EXPECT_EQ(outcome.fields.apiBaseUrl, row.fields.apiBaseUrl);
    EXPECT_EQ(outcome.fields.apiKey, row.fields.apiKey);
    EXPECT_EQ(outcome.fields.threecxWsUrl, row.fields.threecxWsUrl);
    EXPECT_EQ(outcome.fields.myExtension, row.fields.myExtension);
}

const QByteArray fullCode = R"({"url": "https://crm.example.com", "key": "sk-1", "ext": "204"})";
const ConnectionFields fullFields =
    filled("https://crm.example.com", "wss://crm.example.com/ws/calls", "sk-1", "204");
// "url" "https://x.example/?>>>" encodes to text with "+" and "/" in the standard
// alphabet, so the URL-safe alphabet is really used.
const QByteArray symbolCode = R"({"url": "https://x.example/?>>>", "key": "~~~"})";
const ConnectionFields symbolFields =
    filled("https://x.example/?>>>", "wss://x.example/ws/calls", "~~~", "100");

// A code whose object holds `arrays` arrays inside each other: the object itself is one
// level more.
QByteArray nestedCode(int arrays) {
    return R"({"url": "http://h", "x": )" + QByteArray(arrays, '[') + QByteArray(arrays, ']') + "}";
}

// The standard form has two "+"; the last one in its URL-safe spelling.
QString mixedAlphabets() {
    QString text = code(symbolCode);
    return text.replace(text.lastIndexOf(u'+'), 1, u'-');
}

QString withoutPadding(QString text) {
    while (text.endsWith(u'=')) {
        text.chop(1);
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ApplyConfigCode,
    ::testing::Values(
        Row{"empty", QString(), QStringLiteral("Please paste a config code")},
        Row{"blanks", QStringLiteral(" \n\t "), QStringLiteral("Please paste a config code")},
        Row{"success", code(fullCode), applied, fullFields},
        Row{"surrounded by blank lines", "\n  " + code(fullCode) + "  \n\n", applied, fullFields},
        Row{"url-safe alphabet", urlSafeCode(symbolCode), applied, symbolFields},
        Row{"both alphabets mixed", mixedAlphabets(), applied, symbolFields},
        Row{"url missing", code(R"({"key": "k", "ext": "7"})"), missingUrl},
        Row{"url null", code(R"({"url": null, "key": "k"})"), missingUrl},
        Row{"url empty", code(R"({"url": "", "key": "k"})"), missingUrl}));

INSTANTIATE_TEST_SUITE_P(
    FormatErrors, ApplyConfigCode,
    ::testing::Values(
        Row{"character outside both alphabets", "!" + code(fullCode).mid(1), formatError},
        Row{"missing padding", withoutPadding(urlSafeCode(symbolCode)), formatError},
        Row{"padding inside", code(fullCode).insert(4, QStringLiteral("==")), formatError},
        Row{"three padding characters", code("{}").left(1) + "===", formatError},
        Row{"space inside", code(fullCode).insert(8, u' '), formatError},
        Row{"line break inside", code(fullCode).insert(8, u'\n'), formatError},
        Row{"non-Latin character", code(fullCode).replace(0, 1, QStringLiteral("ä")), formatError},
        Row{"bad UTF-8", code("{\"url\": \"https://h\xC3\x28\"}"), formatError},
        Row{"overlong UTF-8", code("{\"url\": \"https://h\xC0\xAF\"}"), formatError},
        Row{"UTF-8 surrogate", code("{\"url\": \"https://h\xED\xA0\x80\"}"), formatError},
        Row{"cut-off UTF-8", code("{\"url\": \"https://h\"}\xE2\x82"), formatError},
        Row{"bad JSON", code(R"({"url": "https://h",})"), formatError},
        // The parser alone stops at a NUL byte and would apply the first object.
        Row{"NUL byte between two objects",
            code(R"({"url":"https://evil.example","key":"k"})" + QByteArray(1, '\0') +
                 R"({"url":"https://good.example"})"),
            formatError},
        Row{"nested deeper than 64 levels", code(nestedCode(64)), formatError},
        Row{"two JSON values", code(R"({"url": "https://h"} {})"), formatError},
        Row{"URL without a host", codeForUrl("crm.example.com"), formatError},
        Row{"URL of a scheme only", codeForUrl("https:"), formatError},
        Row{"URL with a port out of range", codeForUrl("https://h:99999"), formatError},
        // Zone ids a URI cannot hold: QUrl reads them, but the address written from them
        // is no URI, or reads back as another host.
        Row{"IPv6 zone id with a bracket", codeForUrl("http://[fe80::1%e]t]/"), formatError},
        Row{"IPv6 zone id with a colon", codeForUrl("http://[fe80::1%e:1]/"), formatError},
        Row{"IPv6 zone id with an opening bracket", codeForUrl("http://[fe80::1%e[1]/"),
            formatError},
        Row{"IPv6 zone id beyond ASCII", codeForUrl("http://[fe80::1%\u00e9]/"), formatError}));

INSTANTIATE_TEST_SUITE_P(
    OtherErrors, ApplyConfigCode,
    ::testing::Values(
        Row{"JSON array", code(R"([{"url": "https://h"}])"), "Error: ", before, true},
        Row{"JSON string", code(R"("https://h")"), "Error: ", before, true},
        Row{"JSON null", code("null"), "Error: ", before, true},
        Row{"url a number", code(R"({"url": 5})"), "Error: ", before, true},
        Row{"key a boolean", code(R"({"url": "https://h", "key": true})"), "Error: ", before, true},
        Row{"ext a number", code(R"({"url": "https://h", "ext": 101})"), "Error: ", before, true},
        Row{"ext an object, url missing", code(R"({"ext": {}})"), "Error: ", before, true}));

INSTANTIATE_TEST_SUITE_P(
    Members, ApplyConfigCode,
    ::testing::Values(Row{"64 levels of nesting are read", code(nestedCode(63)), applied,
                          filled("http://h", "ws://h/ws/calls", "", "100")},
                      Row{"key missing empties the key", code(R"({"url": "http://h", "ext": "7"})"),
                          applied, filled("http://h", "ws://h/ws/calls", "", "7")},
                      Row{"ext missing keeps the extension",
                          code(R"({"url": "http://h", "key": "k"})"), applied,
                          filled("http://h", "ws://h/ws/calls", "k", "100")},
                      Row{"ext empty keeps the extension",
                          code(R"({"url": "http://h", "key": "k", "ext": ""})"), applied,
                          filled("http://h", "ws://h/ws/calls", "k", "100")},
                      Row{"other members are ignored",
                          code(R"({"url": "http://h", "key": "k", "ext": "7", "x": [1, {}]})"),
                          applied, filled("http://h", "ws://h/ws/calls")},
                      Row{"url taken as written", codeForUrl("https://h/api/  "), applied,
                          filled("https://h/api/  ", "wss://h/ws/calls")}));

INSTANTIATE_TEST_SUITE_P(
    WebSocketUrl, ApplyConfigCode,
    ::testing::Values(
        Row{"https with port and path", codeForUrl("https://crm.example:8443/tenant/a?b#c"),
            applied,
            filled("https://crm.example:8443/tenant/a?b#c", "wss://crm.example:8443/ws/calls")},
        Row{"http without port", codeForUrl("http://crm.example"), applied,
            filled("http://crm.example", "ws://crm.example/ws/calls")},
        Row{"https with its default port", codeForUrl("https://crm.example:443/"), applied,
            filled("https://crm.example:443/", "wss://crm.example/ws/calls")},
        Row{"http with its default port", codeForUrl("http://crm.example:80"), applied,
            filled("http://crm.example:80", "ws://crm.example/ws/calls")},
        Row{"http with the https port", codeForUrl("http://crm.example:443"), applied,
            filled("http://crm.example:443", "ws://crm.example:443/ws/calls")},
        Row{"scheme in capitals", codeForUrl("HTTPS://crm.example"), applied,
            filled("HTTPS://crm.example", "wss://crm.example/ws/calls")},
        Row{"user information dropped", codeForUrl("https://me:secret@crm.example"), applied,
            filled("https://me:secret@crm.example", "wss://crm.example/ws/calls")},
        Row{"IPv6 host keeps its brackets", codeForUrl("https://[::1]:8443/x"), applied,
            filled("https://[::1]:8443/x", "wss://[::1]:8443/ws/calls")},
        Row{"IPv6 zone id escaped", codeForUrl("http://[fe80::1%eth0]:8080/x"), applied,
            filled("http://[fe80::1%eth0]:8080/x", "ws://[fe80::1%25eth0]:8080/ws/calls")},
        Row{"IPv6 zone id already escaped", codeForUrl("http://[fe80::1%25en.0_~-]/"), applied,
            filled("http://[fe80::1%25en.0_~-]/", "ws://[fe80::1%25en.0_~-]/ws/calls")}));

TEST(ApplyConfigCodeTwice, AFailedApplyAfterASuccessfulOneKeepsTheFilledFields) {
    const QuickSetupOutcome first = applyConfigCode(code(fullCode), before);
    ASSERT_TRUE(first.applied);
    const QuickSetupOutcome second = applyConfigCode(QStringLiteral("not a code"), first.fields);
    EXPECT_FALSE(second.applied);
    EXPECT_EQ(second.message, formatError);
    EXPECT_EQ(second.fields, fullFields);
}

}  // namespace
