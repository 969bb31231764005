#include "tests/support/loopback_ws_server.h"

#include <QTcpServer>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

LoopbackWsServer::LoopbackWsServer()
    : _server(
          new QWebSocketServer(QStringLiteral("loopback"), QWebSocketServer::NonSecureMode, this)) {
    if (!_server->listen(QHostAddress::LocalHost, 0)) {
        qFatal("loopback WebSocket server could not listen");
    }
    _port = _server->serverPort();
    connect(_server, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* socket = _server->nextPendingConnection()) {
            socket->setParent(this);
            _lastRequestUrl = socket->requestUrl();
            _clients.append(socket);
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

int LoopbackWsServer::liveConnectionCount() const {
    int live = 0;
    for (const QPointer<QWebSocket>& client : _clients) {
        live += client && client->isValid() ? 1 : 0;
    }
    return live;
}

void LoopbackWsServer::sendTo(int index, const QString& message) {
    if (index < _clients.size() && _clients[index]) {
        _clients[index]->sendTextMessage(message);
        _clients[index]->flush();
    }
}

void LoopbackWsServer::closeClients() {
    for (const QPointer<QWebSocket>& client : _clients) {
        if (client) {
            client->close();
        }
    }
}

void LoopbackWsServer::shutDown() {
    _server->close();
    for (const QPointer<QWebSocket>& client : _clients) {
        if (client) {
            client->abort();
            client->deleteLater();
        }
    }
    _clients.clear();
}

quint16 refusedLoopbackPort() {
    // Bind a port, then release it: nothing listens there afterwards.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
