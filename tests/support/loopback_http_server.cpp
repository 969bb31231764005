/*
 * Serves programmed HTTP replies to tests over loopback TCP. Each accepted socket collects its
 * bytes in _buffers until the blank line ending the headers and the Content-Length body have both
 * arrived. _read then parses the request, records it in _requests and hands it to _answer. _answer
 * either parks the socket in _held for a held path, stays silent for a neverAnswer response, or
 * writes a status line, the headers, Content-Length and "Connection: close" and then closes.
 * Responses are looked up by the exact request target, query included, so "/a" and "/a?x=1" are
 * separate entries.
 */
#include "tests/support/loopback_http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// A linear scan in arrival order, so the first matching header wins; because the compare ignores
// case, asking for "content-type" finds "Content-Type".
QByteArray LoopbackHttpServer::Request::header(const QByteArray& name) const {
    for (const auto& [headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return QByteArray();
}

// Tells an absent header apart from one sent with an empty value, which header() cannot do.
bool LoopbackHttpServer::Request::hasHeader(const QByteArray& name) const {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Port 0 makes the system pick a free port, and a failed listen aborts the test process through
// qFatal.
LoopbackHttpServer::LoopbackHttpServer() : _server(new QTcpServer(this)) {
    if (!_server->listen(QHostAddress::LocalHost, 0)) {
        qFatal("loopback HTTP server could not listen");
    }
    _port = _server->serverPort();
    connect(_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server->nextPendingConnection()) {
            // Parenting to the server ties each socket's lifetime to it, and _sockets keeps
            // guarded pointers so the destructor can skip sockets already deleted.
            socket->setParent(this);
            _sockets.append(socket);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // A connection that closes before sending a full request drops its partial buffer
                // here.
                _buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    _server->close();
    for (const QPointer<QTcpSocket>& socket : std::as_const(_sockets)) {
        if (socket) {
            // Our handlers are detached before abort so that aborting does not call back into this
            // object's lambdas while it is being destroyed.
            socket->disconnect(this);
            socket->abort();
        }
    }
}

QUrl LoopbackHttpServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_port));
}

void LoopbackHttpServer::setResponse(const QByteArray& path, Response response) {
    _responses.insert(path, std::move(response));
}

void LoopbackHttpServer::respond(const QByteArray& path, int status, const QByteArray& reason,
                                 const QByteArray& body, const QByteArray& contentType) {
    Response response;
    response.status = status;
    response.reason = reason;
    response.body = body;
    // With an empty contentType, no Content-Type header is sent at all.
    if (!contentType.isEmpty()) {
        response.headers.append({QByteArrayLiteral("Content-Type"), contentType});
    }
    setResponse(path, std::move(response));
}

void LoopbackHttpServer::neverAnswer(const QByteArray& path) {
    Response response;
    response.neverAnswer = true;
    setResponse(path, std::move(response));
}

void LoopbackHttpServer::redirect(const QByteArray& path, const QByteArray& location, int status,
                                  const QByteArray& reason) {
    Response response;
    response.status = status;
    response.reason = reason;
    // Only Location is set, so the reply carries an empty body and "Content-Length: 0".
    response.headers.append({QByteArrayLiteral("Location"), location});
    setResponse(path, std::move(response));
}

bool LoopbackHttpServer::waitForRequests(int count, int timeoutMs) {
    // qWaitFor runs the event loop, which is what lets the sockets be read, and returns false on
    // timeout; the count covers every request since the last clearRequests.
    return QTest::qWaitFor([&] { return requestCount() >= count; }, timeoutMs);
}

void LoopbackHttpServer::_read(QTcpSocket* socket) {
    // Called on each readyRead; the buffer persists across calls, so a request split over several
    // packets is parsed again from the start each time and handled only once complete.
    QByteArray& buffer = _buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    Request request;
    // Splits on '\n' only; trimmed() then removes the '\r', so "GET /a?b=1 HTTP/1.1\r" gives
    // method "GET" and path "/a?b=1".
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines with no colon, or a colon first, are skipped rather than rejected.
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            contentLength = value.toLongLong();
        }
    }
    // Example: headerEnd 40 puts the body at 44, so with Content-Length 5 the buffer must hold at
    // least 49 bytes.
    const qsizetype bodyStart = headerEnd + 4;
    if (buffer.size() - bodyStart < contentLength) {
        return;  // the rest of the body is still on its way
    }
    request.body = buffer.mid(bodyStart, contentLength);
    // One request per connection: every answer closes it.
    socket->disconnect(this, nullptr);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    _buffers.remove(socket);
    // Recorded before answering, so held and never-answered requests still count for
    // waitForRequests.
    _requests.append(request);
    _answer(socket, request);
    emit requestReceived();
}

void LoopbackHttpServer::hold(const QByteArray& path) {
    _holding.insert(path);
}

void LoopbackHttpServer::release(const QByteArray& path) {
    // _holding is cleared first; otherwise _answer would park the sockets again. The fresh Request
    // carries only the path, which is all _answer reads.
    _holding.remove(path);
    const QList<QPointer<QTcpSocket>> held = _held.take(path);
    for (const QPointer<QTcpSocket>& socket : held) {
        if (socket) {
            Request request;
            request.path = path;
            _answer(socket, request);
        }
    }
}

void LoopbackHttpServer::_answer(QTcpSocket* socket, const Request& request) {
    // Holding takes precedence over every programmed response, neverAnswer included.
    if (_holding.contains(request.path)) {
        _held[request.path].append(socket);
        return;
    }
    const auto it = _responses.constFind(request.path);
    Response response;
    if (it != _responses.constEnd()) {
        response = *it;
    } else {
        response.status = 404;
        response.reason = "Not Found";
    }
    if (response.neverAnswer) {
        // The socket stays open and is never written to, so the client sees only silence.
        return;
    }
    // Example: status 404 with an empty body yields "HTTP/1.1 404 Not Found\r\nContent-Length:
    // 0\r\nConnection: close\r\n\r\n".
    QByteArray bytes =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    for (const auto& [name, value] : std::as_const(response.headers)) {
        bytes += name + ": " + value + "\r\n";
    }
    bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    bytes += "Connection: close\r\n\r\n";
    bytes += response.body;
    socket->write(bytes);
    socket->disconnectFromHost();
}
