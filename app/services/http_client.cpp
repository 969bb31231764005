#include "app/services/http_client.h"

#include "app/core/strict_decoding.h"
#include "app/core/url_for_log.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <array>
#include <optional>
#include <utility>

namespace {

// The registered names and aliases of UTF-8 and US-ASCII. Latin-1 needs no list: it is
// what every other name, its own included, is read as.
constexpr std::array kUtf8Names{"utf-8", "csutf8"};
constexpr std::array kAsciiNames{
    "us-ascii",  "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986", "iso_646.irv:1991",
    "iso646-us", "us",       "ibm367",         "cp367",          "csascii"};

template <std::size_t N>
bool isOneOf(const QByteArray& name, const std::array<const char*, N>& names) {
    for (const char* candidate : names) {
        if (name == candidate) {
            return true;
        }
    }
    return false;
}

enum class Charset { Utf8, Latin1, Ascii };

// The charset a Content-Type value asks for, by the rule of decodeHttpText.
Charset charsetOf(const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf('=');
        if (equals < 0 || parts[i].left(equals).trimmed().toLower() != "charset") {
            continue;
        }
        QByteArray name = parts[i].mid(equals + 1).trimmed();
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) {
            name = name.mid(1, name.size() - 2);
        }
        name = name.toLower();
        if (isOneOf(name, kUtf8Names)) {
            return Charset::Utf8;
        }
        if (isOneOf(name, kAsciiNames)) {
            return Charset::Ascii;
        }
        return Charset::Latin1;
    }
    return mediaType == "application/json" ? Charset::Utf8 : Charset::Latin1;
}

// The errors Qt reports for a complete reply with an HTTP error status (404, 500, ...),
// as opposed to failures to get a reply at all.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

}  // namespace

QString decodeHttpText(const QByteArray& contentType, const QByteArray& body) {
    switch (charsetOf(contentType)) {
        case Charset::Latin1:
            return QString::fromLatin1(body);
        case Charset::Ascii:
            for (const char byte : body) {
                if (static_cast<unsigned char>(byte) > 0x7F) {
                    throw HttpDecodeError("Invalid US-ASCII byte in the reply body");
                }
            }
            return QString::fromLatin1(body);
        case Charset::Utf8: {
            std::optional<QString> text = decodeUtf8Strict(body);
            if (!text) {
                throw HttpDecodeError("Invalid UTF-8 in the reply body");
            }
            return *std::move(text);
        }
    }
    return QString();
}

namespace {

// Aborts the reply from the event loop, unless it has ended by then: aborting a finished
// reply makes Qt complain.
void abortLater(const QPointer<QNetworkReply>& reply) {
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            if (reply && reply->isRunning()) {
                reply->abort();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace

void HttpClient::ManagerDeleter::operator()(QNetworkAccessManager* manager) const {
    // The last request may end inside a signal of one of the manager's replies.
    manager->deleteLater();
}

HttpClient::HttpClient(Clock& clock) : _clock(clock), _manager(new QNetworkAccessManager) {}

HttpClient::~HttpClient() = default;

std::shared_ptr<HttpClient> HttpClient::create(Clock& clock) {
    return std::shared_ptr<HttpClient>(new HttpClient(clock));
}

QCoro::Task<HttpResponse> HttpClient::send(Method method, QUrl url, HttpHeaders headers,
                                           QByteArray body, std::chrono::milliseconds timeout) {
    if (_closed) {
        throw HttpError("The HTTP client is closed");
    }
    // Keeps this client alive until the request ends, whatever happens to its owner.
    const std::shared_ptr<HttpClient> self = shared_from_this();

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : std::as_const(headers)) {
        request.setRawHeader(name, value);
    }
    QPointer<QNetworkReply> reply =
        method == Method::Get ? _manager->get(request) : _manager->post(request, body);
    _inFlight.append(reply);

    // The limit covers the whole reply, body included; QNetworkRequest's own transfer
    // timeout only measures idle time. The abort is queued so that the request ends from
    // the event loop rather than inside the timer's callback.
    bool timedOut = false;
    const std::unique_ptr<Timer> timer = _clock.startTimer(timeout, false, [&timedOut, reply] {
        timedOut = true;
        if (reply) {
            abortLater(reply);
        }
    });

    co_await reply.data();

    _inFlight.removeAll(reply);
    if (!reply) {
        throw HttpError("The request was dropped");
    }
    reply->deleteLater();
    if (timedOut) {
        throw HttpTimeoutError(
            QStringLiteral("No complete reply within %1 ms").arg(timeout.count()).toStdString());
    }
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::OperationCanceledError) {
        throw HttpError("The request was aborted: the HTTP client was closed");
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A redirect to another origin is not followed; its 3xx reply is the answer.
    const bool refusedRedirect = error == QNetworkReply::InsecureRedirectError;
    if (!status.isValid() ||
        (error != QNetworkReply::NoError && !isHttpStatusError(error) && !refusedRedirect)) {
        // Qt's error texts may quote the URL; the error ends up in log lines.
        throw HttpError(urlForLog(reply->errorString()).toStdString());
    }
    HttpResponse response;
    response.statusCode = status.toInt();
    response.reasonPhrase = QString::fromLatin1(
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    response.contentType = reply->rawHeader("Content-Type");
    response.body = reply->readAll();
    co_return response;
}

void HttpClient::close() {
    _closed = true;
    for (const QPointer<QNetworkReply>& reply : std::exchange(_inFlight, {})) {
        if (reply) {
            abortLater(reply);
        }
    }
}
