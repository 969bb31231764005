/*
 * Speaks to the caller-context REST service. getContext tries the ContextCache first, then sends a
 * GET with the API key and stores a 200 answer. A 404 becomes an empty context, and every failure
 * becomes a ContextApiException. quickAddContact posts a name and company, then drops the cached
 * answer for that number so the next lookup asks the server again. Both requests share one
 * HttpClient and the five-second timeout. AliveGuard tokens keep a request that finishes late from
 * writing into a destroyed service.
 */
#include "app/services/context_api_service.h"

#include "app/core/ascii_digits.h"
#include "app/core/log.h"
#include "app/core/url_for_log.h"
#include "app/services/context_api_replies.h"
#include "app/services/http_client.h"

#include <QUrl>

#include <utility>

namespace {

// Only ASCII digits and "+" go into the lookup URL, wherever they stand.
QString reducePhoneNumber(const QString& phoneNumber) {
    // For example, "+44 (20) 7946-0000" becomes "+442079460000" in the path.
    return keepAsciiDigits(phoneNumber, u"+");
}

QUrl parseUrl(const QString& text) {
    // StrictMode makes a malformed base URL fail here, before any request is sent. The message
    // goes through urlForLog.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        throw InvalidUrlError("Invalid URL \"" + urlForLog(text).toStdString() +
                              "\": " + url.errorString().toStdString());
    }
    return url;
}

HttpHeaders requestHeaders(const QString& apiKey) {
    return {{QByteArrayLiteral("X-API-Key"), apiKey.toUtf8()},
            {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
}

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

}  // namespace

ContextApiException::ContextApiException(QString message, std::optional<int> statusCode)
    : _message(std::move(message)), _statusCode(statusCode), _what(toString().toStdString()) {}

QString ContextApiException::toString() const {
    const QString status = _statusCode ? QString::number(*_statusCode) : QStringLiteral("null");
    return QStringLiteral("ContextApiException: %1 (status: %2)").arg(_message, status);
}

ContextApiService::ContextApiService(QString apiKey, QString baseUrl, Clock& clock)
    : _baseUrl(std::move(baseUrl)),
      _apiKey(std::move(apiKey)),
      _client(HttpClient::create(clock)),
      _cache(clock) {}

ContextApiService::~ContextApiService() {
    // Closing the client here makes requests still in flight fail, instead of completing into a
    // destroyed service.
    _client->close();
}

QCoro::Task<CallerContext> ContextApiService::getContext(QString phoneNumber) {
    // A fresh cached answer is returned without logging or sending anything.
    if (std::optional<CallerContext> cached = _cache.freshAnswer(phoneNumber)) {
        co_return std::move(*cached);
    }
    const QUrl url =
        parseUrl(_baseUrl + QStringLiteral("/api/v1/context/") + reducePhoneNumber(phoneNumber));
    logLine(QStringLiteral("[API] Fetching: ") + urlForLog(url.toString(QUrl::FullyEncoded)));
    logLine(QStringLiteral("[API] Using API Key: ") + maskApiKey(_apiKey));

    // Asked after the wait, so that the steps after it do not reach into a service that
    // was destroyed in the meantime.
    const AliveGuard::Token alive = _alive.token();
    try {
        const HttpResponse response = co_await _client->send(
            HttpClient::Method::Get, url, requestHeaders(_apiKey), QByteArray(), _timeout);
        logLine(QStringLiteral("[API] Status: ") + QString::number(response.statusCode));
        const QString text = response.text();
        logLine(QStringLiteral("[API] Response: ") + text);

        if (response.statusCode == 200) {
            CallerContext context = readContextReply(text);
            if (alive.alive()) {
                // The answer is cached under the number as passed, not the reduced one, so "+44 1"
                // and "+441" are separate entries.
                _cache.store(phoneNumber, context);
            }
            co_return context;
        }
        if (response.statusCode == 404) {
            // The empty context carries the number as passed, not the reduced form used in the
            // URL.
            co_return CallerContext(phoneNumber, std::nullopt, {}, {}, CallStats::empty());
        }
        // This throw is caught by the ContextApiException handler below. That handler logs it and
        // rethrows it unchanged, keeping the status code.
        throw ContextApiException(QStringLiteral("API error: ") + response.reasonPhrase,
                                  response.statusCode);
    } catch (const HttpTimeoutError&) {
        logLine(QStringLiteral("[API] ERROR: Request timed out"));
        throw ContextApiException(QStringLiteral("Request timed out"));
    } catch (const ContextApiException& error) {
        logLine(QStringLiteral("[API] ERROR: ") + error.toString());
        throw;
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[API] ERROR: ") + errorText(error));
        throw ContextApiException(QStringLiteral("Network error: ") + errorText(error));
    }
}

void ContextApiService::clearCacheForPhone(const QString& phoneNumber) {
    _cache.remove(phoneNumber);
}

QCoro::Task<Json> ContextApiService::quickAddContact(QString phoneNumber, QString name,
                                                     QString company) {
    const QUrl url = parseUrl(_baseUrl + QStringLiteral("/api/v1/contacts/quick-add"));
    const Json request{{"phone", toStdString(phoneNumber)},
                       {"name", toStdString(name)},
                       {"company", toStdString(company)}};
    const AliveGuard::Token alive = _alive.token();

    // No handler surrounds this request, so time-outs and transport errors reach the caller
    // unchanged.
    const HttpResponse response =
        co_await _client->send(HttpClient::Method::Post, url, requestHeaders(_apiKey),
                               QByteArray::fromStdString(request.dump()), _timeout);
    if (response.statusCode != 200) {
        throw ContextApiException(QStringLiteral("API error: ") + response.reasonPhrase,
                                  response.statusCode);
    }
    Json body = readQuickAddReply(response.text());
    // The cache is cleared only after the server has accepted the contact. A failed quick-add
    // keeps the old answer.
    if (alive.alive()) {
        clearCacheForPhone(phoneNumber);
    }
    co_return body;
}

void ContextApiService::dispose() {
    _client->close();
}

QString maskApiKey(const QString& apiKey) {
    // For example, a 20-character key "abcd…" logs as "abcd...", and a 15-character key logs as
    // "..." alone.
    if (apiKey.size() >= 16) {
        return apiKey.left(4) + QStringLiteral("...");
    }
    return QStringLiteral("...");
}
