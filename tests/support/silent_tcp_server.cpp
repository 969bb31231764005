#include "tests/support/silent_tcp_server.h"

#include <QTcpServer>
#include <QTcpSocket>

SilentTcpServer::SilentTcpServer() : _server(new QTcpServer(this)) {
    if (!_server->listen(QHostAddress::LocalHost, 0)) {
        qFatal("silent TCP server could not listen");
    }
    connect(_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server->nextPendingConnection()) {
            socket->setParent(this);
            ++_connectionCount;
            connect(socket, &QTcpSocket::disconnected, this, [this] { ++_closedCount; });
        }
    });
}

SilentTcpServer::~SilentTcpServer() = default;

QUrl SilentTcpServer::wsUrl() const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(_server->serverPort()));
}
