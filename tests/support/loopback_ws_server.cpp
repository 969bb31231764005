/*
 * Accepts raw TCP connections itself and hands each one to QWebSocketServer for the handshake. It
 * then matches the upgraded QWebSocket back to its TCP socket by the client's port, so that
 * _connections[i] is the connection underneath _clients[i]. Each upgraded client's request URL is
 * recorded, and its text messages are appended to _received. The wait methods run the event loop
 * until those counters reach a target. The send methods use the newest client that is still valid,
 * while streamToLatest writes raw frames on that client's underlying TCP socket.
 */
#include "tests/support/loopback_ws_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

LoopbackWsServer::LoopbackWsServer()
    : _listener(new QTcpServer(this)),
      _server(
          new QWebSocketServer(QStringLiteral("loopback"), QWebSocketServer::NonSecureMode, this)) {
    if (!_listener->listen(QHostAddress::LocalHost, 0)) {
        qFatal("loopback WebSocket server could not listen");
    }
    _port = _listener->serverPort();
    connect(_listener, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* connection = _listener->nextPendingConnection()) {
            _awaitingUpgrade.insert(connection->peerPort(), connection);
            _server->handleConnection(connection);
        }
    });
    connect(_server, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* socket = _server->nextPendingConnection()) {
            socket->setParent(this);
            _lastRequestUrl = socket->requestUrl();
            _clients.append(socket);
            // take() removes the entry, so the map only holds connections still in their
            // handshake; when no entry matches, a null pointer is stored, which streamToLatest
            // checks for.
            _connections.append(_awaitingUpgrade.take(socket->peerPort()));
            // Counts every upgrade ever made, unlike liveConnectionCount, which counts only the
            // clients still valid now.
            ++_connectionCount;
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this](const QString& message) { _received.append(message); });
        }
    });
}

LoopbackWsServer::~LoopbackWsServer() {
    shutDown();
}

QUrl LoopbackWsServer::url() const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(_port));
}

quint16 LoopbackWsServer::port() const {
    return _port;
}

bool LoopbackWsServer::waitForConnections(int count, int timeoutMs) {
    return QTest::qWaitFor([&] { return _connectionCount >= count; }, timeoutMs);
}

bool LoopbackWsServer::waitForMessages(int count, int timeoutMs) {
    return QTest::qWaitFor([&] { return _received.size() >= count; }, timeoutMs);
}

// Walks from newest to oldest; deleted clients are null and closed ones fail isValid, so both are
// passed over.
QWebSocket* LoopbackWsServer::_latestConnected() const {
    for (auto it = _clients.crbegin(); it != _clients.crend(); ++it) {
        if (*it && (*it)->isValid()) {
            return *it;
        }
    }
    return nullptr;
}

void LoopbackWsServer::sendToLatest(const QString& message) {
    if (QWebSocket* client = _latestConnected()) {
        client->sendTextMessage(message);
        client->flush();
    }
}

void LoopbackWsServer::sendBinaryToLatest(const QByteArray& message) {
    if (QWebSocket* client = _latestConnected()) {
        client->sendBinaryMessage(message);
        client->flush();
    }
}

RawFrameStream* LoopbackWsServer::streamToLatest(RawFrameStream::Kind kind, qint64 messageBytes,
                                                 qint64 frameBytes) {
    // indexOf lines up with _connections because both lists are appended together; a null latest
    // client gives -1. The stream is parented to this server.
    const qsizetype latest = _clients.indexOf(_latestConnected());
    if (latest < 0 || !_connections[latest]) {
        return nullptr;
    }
    return new RawFrameStream(_connections[latest], kind, messageBytes, frameBytes, this);
}

int LoopbackWsServer::liveConnectionCount() const {
    int live = 0;
    for (const QPointer<QWebSocket>& client : _clients) {
        live += client && client->isValid() ? 1 : 0;
    }
    return live;
}

void LoopbackWsServer::sendTo(int index, const QString& message) {
    // Indices count every client ever connected, closed ones included; an index past the end or a
    // deleted client is ignored without error.
    if (index < _clients.size() && _clients[index]) {
        _clients[index]->sendTextMessage(message);
        _clients[index]->flush();
    }
}

void LoopbackWsServer::closeClients() {
    for (const QPointer<QWebSocket>& client : _clients) {
        if (client) {
            // Clients stay in _clients, so indices used by sendTo keep their meaning.
            client->close();
        }
    }
}

void LoopbackWsServer::shutDown() {
    _listener->close();
    _server->close();
    for (const QPointer<QWebSocket>& client : _clients) {
        if (client) {
            client->abort();
            client->deleteLater();
        }
    }
    // After clearing, the send methods find no client, while _connectionCount keeps its total; the
    // destructor relies on this too.
    _clients.clear();
}

quint16 refusedLoopbackPort() {
    // Bind a port, then release it: nothing listens there afterwards.
    QTcpServer probe;
    // Port 0 makes the system choose a port that is free at that moment.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
