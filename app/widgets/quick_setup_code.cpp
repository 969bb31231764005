#include "app/widgets/quick_setup_code.h"

#include "app/core/json.h"
#include "app/core/json_read.h"
#include "app/core/json_text.h"
#include "app/core/strict_decoding.h"
#include "app/models/call_events_path.h"

#include <QRegularExpression>
#include <QUrl>

#include <exception>
#include <optional>
#include <string_view>

namespace {

const QString pasteCodeMessage = QStringLiteral("Please paste a config code");
const QString missingUrlMessage = QStringLiteral("Invalid config code: missing server URL");
const QString formatMessage = QStringLiteral("Invalid config code format");
const QString appliedMessage = QStringLiteral("Config applied successfully!");

// A code that cannot be read at all: bad Base64, bad UTF-8, bad JSON or an unusable URL.
struct FormatError {};

Json decodeCode(const QString& code) {
    const std::optional<QByteArray> bytes = decodeBase64Strict(code.toLatin1());
    // toLatin1 turns characters beyond Latin-1 into "?", which is no Base64 character.
    if (!bytes) {
        throw FormatError{};
    }
    // The guarded reader, as for every other outside text: bad UTF-8, a NUL byte (which
    // the parser alone would take as the end of the text) and too deep nesting are
    // refused with the syntax errors.
    try {
        return parseJsonText(std::string_view(bytes->constData(), bytes->size()));
    } catch (const JsonTextError&) {
        throw FormatError{};
    } catch (const Json::exception&) {  // a number too large (1e400)
        throw FormatError{};
    }
}

// An IPv6 zone id as a URI may hold it: "%25" and then unreserved characters or
// percent-encoded bytes. A host without a zone id passes.
bool hasUsableZoneId(const QString& encodedHost) {
    const qsizetype mark = encodedHost.indexOf(u'%');
    if (mark < 0) {
        return true;
    }
    static const QRegularExpression zoneId(
        QStringLiteral("^%25(?:[A-Za-z0-9._~-]|%[0-9A-Fa-f]{2})+$"));
    return zoneId.match(QStringView(encodedHost).mid(mark)).hasMatch();
}

// The call-event address on the server's own host: "wss" for an https server, else "ws",
// the server's port unless it is its scheme's default, and the call-event path. A URL
// without a host could never connect, so it counts as unreadable.
QString webSocketUrlFor(const QString& serverUrl) {
    const QUrl server(serverUrl);
    if (!server.isValid() || server.host().isEmpty()) {
        throw FormatError{};
    }
    // QUrl lower-cases the scheme: a server typed "HTTPS://" still gets an encrypted channel.
    const bool secure = server.scheme() == QLatin1String("https");
    const int defaultPort = secure ? 443 : server.scheme() == QLatin1String("http") ? 80 : -1;
    QUrl webSocket;
    webSocket.setScheme(secure ? QStringLiteral("wss") : QStringLiteral("ws"));
    webSocket.setHost(server.host());  // QUrl puts an IPv6 literal back in brackets
    if (server.port() != defaultPort) {
        webSocket.setPort(server.port());
    }
    webSocket.setPath(kCallEventsPath);
    const QString written = webSocket.toString(QUrl::FullyEncoded);
    // QUrl's tolerant parser takes zone ids that no URI may hold ("[fe80::1%e]t]") and
    // writes them back unescaped; such an address could never connect.
    const QUrl readBack(written, QUrl::StrictMode);
    if (!readBack.isValid() || readBack.host() != server.host() ||
        !hasUsableZoneId(webSocket.host(QUrl::FullyEncoded))) {
        throw FormatError{};
    }
    return written;
}

QuickSetupOutcome failure(const ConnectionFields& fields, const QString& message) {
    return QuickSetupOutcome{fields, message, false};
}

}  // namespace

QuickSetupOutcome applyConfigCode(const QString& code, const ConnectionFields& fields) {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        return failure(fields, pasteCodeMessage);
    }
    try {
        const Json object = decodeCode(trimmed);
        requireObject(object, "Config code");
        // All three are type-tested before the URL is looked at.
        const QString url = optionalText(object, "url").value_or(QString());
        const QString key = optionalText(object, "key").value_or(QString());
        const QString extension = optionalText(object, "ext").value_or(QString());
        if (url.isEmpty()) {
            return failure(fields, missingUrlMessage);
        }
        ConnectionFields filled = fields;
        filled.threecxWsUrl = webSocketUrlFor(url);
        filled.apiBaseUrl = url;
        filled.apiKey = key;
        if (!extension.isEmpty()) {
            filled.myExtension = extension;
        }
        return QuickSetupOutcome{filled, appliedMessage, true};
    } catch (const FormatError&) {
        return failure(fields, formatMessage);
    } catch (const std::exception& error) {
        return failure(fields, QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
    }
}
