#pragma once

#include "app/core/alive_guard.h"
#include "app/core/clock.h"
#include "app/core/json.h"
#include "app/models/caller_context.h"
#include "app/services/context_cache.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class HttpClient;

// A failure of the caller-context service that the user may see; its text form is what
// the popup shows.
class ContextApiException : public std::exception {
public:
    explicit ContextApiException(QString message, std::optional<int> statusCode = std::nullopt);

    const QString& message() const { return _message; }
    // The reply's HTTP status, for the "API error: " failures only.
    const std::optional<int>& statusCode() const { return _statusCode; }

    // "ContextApiException: <message> (status: <status or null>)"
    QString toString() const;
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _message;
    std::optional<int> _statusCode;
    std::string _what;
};

// The base URL did not parse as a URL.
class InvalidUrlError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Client of the server's caller-context REST service: looks up what the server knows
// about a phone number, keeping each successful answer for five minutes, and quick-adds a
// name for a caller without a customer record.
class ContextApiService {
public:
    ContextApiService(QString apiKey, QString baseUrl, Clock& clock = Clock::system());
    ~ContextApiService();
    ContextApiService(const ContextApiService&) = delete;
    ContextApiService& operator=(const ContextApiService&) = delete;

    const QString& baseUrl() const { return _baseUrl; }
    const QString& apiKey() const { return _apiKey; }
    // The limit on each request, from its start to the end of the reply's body.
    std::chrono::milliseconds timeout() const { return _timeout; }

    // The caller's context: from the cache while its entry is fresh, else from the server.
    // A number the server does not know gives an empty context for the number as passed.
    // Every failure of the request is a ContextApiException; a base URL that does not
    // parse throws InvalidUrlError before anything is sent.
    QCoro::Task<CallerContext> getContext(QString phoneNumber);

    // Forgets the cached answer for exactly this number, if there is one.
    void clearCacheForPhone(const QString& phoneNumber);
    // Called each time the cache has let go of its last answer.
    void setOnCacheEmptied(std::function<void()> onEmptied) {
        _cache.setOnEmptied(std::move(onEmptied));
    }

    // Gives the caller a name and company on the server and returns the reply's object.
    // Throws ContextApiException for a refused or failed quick-add; time-outs, transport
    // and JSON errors reach the caller as they are.
    QCoro::Task<Json> quickAddContact(QString phoneNumber, QString name, QString company);

    // Aborts the requests in flight (they fail) and refuses new ones.
    void dispose();

private:
    QString _baseUrl;
    QString _apiKey;
    std::chrono::milliseconds _timeout{5000};
    std::shared_ptr<HttpClient> _client;
    ContextCache _cache;
    // Requests in flight outlive the service; they check this before touching it.
    AliveGuard _alive;
};

// The API key as the log may show it: its first four characters and "..." for a key of
// 16 characters or more, "..." alone for a shorter one.
QString maskApiKey(const QString& apiKey);
