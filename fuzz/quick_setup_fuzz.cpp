// The Quick Setup code a user pastes from the server's dashboard. It never throws; a
// refused code changes no field; an applied code is one JSON text that the guarded reader
// reads (UTF-8 to its last byte, no NUL byte, at most 64 levels deep) and gives a WebSocket
// URL the client can use (a strict URI on the server's own host), encrypted whenever the
// server URL is, and applying the fields it produced as a fresh code gives the same fields
// again.

#include "app/core/json.h"
#include "app/core/json_text.h"
#include "app/core/strict_decoding.h"
#include "app/widgets/quick_setup_code.h"
#include "fuzz/fuzz_support.h"

#include <QRegularExpression>
#include <QUrl>

#include <exception>
#include <optional>
#include <string_view>

namespace {

const ConnectionFields kBefore{
    QStringLiteral("https://before.example"), QStringLiteral("before-key"),
    QStringLiteral("wss://before.example/ws/calls"), QStringLiteral("100")};

QString fieldsText(const ConnectionFields& f) {
    return f.apiBaseUrl + QLatin1Char('|') + f.apiKey + QLatin1Char('|') + f.threecxWsUrl +
           QLatin1Char('|') + f.myExtension;
}

// The host as RFC 3986 and RFC 6874 write it: a bracketed IPv6 address, with an optional
// zone id of unreserved characters and percent-encoded bytes after "%25"; an IPvFuture
// literal; or a name of unreserved characters, percent-encoded bytes and sub-delimiters.
// Written apart from the code under test, so that the check does not share its faults.
bool isUriHost(const QString& url) {
    static const QRegularExpression authority(
        QStringLiteral("^wss?://(?:\\[[0-9A-Fa-f:.]+(?:%25(?:[A-Za-z0-9._~-]|%[0-9A-Fa-f]{2})+)?\\]"
                       "|\\[[vV][0-9A-Fa-f]+\\.[A-Za-z0-9._~!$&'()*+,;=:-]+\\]"
                       "|(?:[A-Za-z0-9._~!$&'()*+,;=-]|%[0-9A-Fa-f]{2})+)(?::[0-9]+)?/"));
    return authority.match(url).hasMatch();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString code = QString::fromUtf8(fuzz::bytesOf(data, size));
    QuickSetupOutcome outcome;
    try {
        outcome = applyConfigCode(code, kBefore);
    } catch (const std::exception& error) {
        fuzz::fail("applying a code threw", QString::fromUtf8(error.what()));
    }
    fuzz::check(!outcome.message.isEmpty(), "a code was applied without a status message");
    if (!outcome.applied) {
        fuzz::check(outcome.fields == kBefore, "a refused code changed a field",
                    fieldsText(outcome.fields));
        return 0;
    }

    const ConnectionFields& fields = outcome.fields;
    const std::optional<QByteArray> decoded = decodeBase64Strict(code.trimmed().toLatin1());
    fuzz::check(decoded.has_value(), "a code that is not Base64 was applied", fieldsText(fields));
    try {
        (void)parseJsonText(std::string_view(decoded->constData(), decoded->size()));
    } catch (const std::exception& error) {
        fuzz::fail("a code that the guarded JSON reader refuses was applied",
                   QString::fromUtf8(error.what()));
    }
    const QUrl server(fields.apiBaseUrl);
    const QUrl ws(fields.threecxWsUrl, QUrl::StrictMode);
    fuzz::check(ws.isValid() && !ws.host().isEmpty(),
                "an applied code gives a WebSocket URL without a host", fieldsText(fields));
    fuzz::check(ws.host() == server.host(),
                "an applied code gives a WebSocket URL on another host than the server's",
                fieldsText(fields));
    fuzz::check(isUriHost(fields.threecxWsUrl),
                "an applied code gives a WebSocket URL whose host no URI may hold",
                fieldsText(fields));
    const QString scheme = ws.scheme();
    fuzz::check(scheme == QStringLiteral("ws") || scheme == QStringLiteral("wss"),
                "an applied code gives a WebSocket URL of another scheme", fieldsText(fields));
    if (server.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0) {
        fuzz::check(scheme == QStringLiteral("wss"),
                    "an encrypted server URL gives an unencrypted WebSocket URL",
                    fieldsText(fields));
    }

    // The fields as a code of their own: applying it must give the same fields.
    Json object = Json::object();
    object["url"] = toStdString(fields.apiBaseUrl);
    object["key"] = toStdString(fields.apiKey);
    object["ext"] = toStdString(fields.myExtension);
    const QString again = QString::fromLatin1(QByteArray::fromStdString(object.dump()).toBase64());
    const QuickSetupOutcome second = applyConfigCode(again, kBefore);
    fuzz::check(second.applied, "the fields of an applied code do not apply again",
                fieldsText(fields));
    fuzz::check(second.fields == fields, "the fields of an applied code apply as other fields",
                fieldsText(fields) + QStringLiteral("\n") + fieldsText(second.fields));
    return 0;
}
