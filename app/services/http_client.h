#pragma once

#include "app/core/clock.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;

// A request that did not produce a complete reply: the connection failed, the reply broke
// off, or the client was closed while waiting.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No complete reply within the time allowed.
class HttpTimeoutError : public HttpError {
public:
    using HttpError::HttpError;
};

// A body whose bytes are not valid in the charset it is read by.
class HttpDecodeError : public HttpError {
public:
    using HttpError::HttpError;
};

// Reads a body as text by the charset its Content-Type names: UTF-8, Latin-1 or US-ASCII
// by any of their registered names, any other name as Latin-1. Without a charset,
// application/json is UTF-8 and everything else Latin-1. Throws HttpDecodeError on bytes
// not valid in that charset.
QString decodeHttpText(const QByteArray& contentType, const QByteArray& body);

// One complete reply: status line, headers and the whole body.
struct HttpResponse {
    int statusCode = 0;
    QString reasonPhrase;
    QByteArray contentType;
    QByteArray body;

    // The body as text by the charset rule above; throws HttpDecodeError.
    QString text() const { return decodeHttpText(contentType, body); }
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// A small HTTP client over QNetworkAccessManager. It speaks HTTP/1.1 only (so every reply
// has a reason phrase), follows redirects only to the same scheme, host and port (so the
// headers never reach another host), never ignores TLS errors, keeps no cookies, and
// limits each request to a whole-reply time measured on the given clock. Any HTTP status
// is a reply; only failures to get one throw.
//
// Owned through a shared pointer: a request in flight keeps the client alive until it
// ends, so its owner may go away while requests are pending.
class HttpClient : public std::enable_shared_from_this<HttpClient> {
public:
    static std::shared_ptr<HttpClient> create(Clock& clock);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    enum class Method { Get, Post };

    // Sends one request and waits for its complete reply, at most `timeout` from now.
    // Throws HttpTimeoutError when the time runs out (the request is then aborted) and
    // HttpError for every other failure, closing the client included.
    QCoro::Task<HttpResponse> send(Method method, QUrl url, HttpHeaders headers, QByteArray body,
                                   std::chrono::milliseconds timeout);

    // Aborts every request in flight (they fail with HttpError) and refuses new ones.
    // The waiting requests resume from the event loop, not inside this call.
    void close();
    bool isClosed() const { return _closed; }

private:
    explicit HttpClient(Clock& clock);

    struct ManagerDeleter {
        void operator()(QNetworkAccessManager* manager) const;
    };

    Clock& _clock;
    std::unique_ptr<QNetworkAccessManager, ManagerDeleter> _manager;
    QList<QPointer<QNetworkReply>> _inFlight;
    bool _closed = false;
};
