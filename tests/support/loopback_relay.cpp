/*
 * Forwards bytes between each accepted client and its own upstream connection to targetPort on
 * loopback. Each Path is owned by a shared_ptr in _paths for the relay's whole lifetime, which
 * keeps the raw pointer captured by the signal lambdas valid. Every signal on either side funnels
 * into _pump, which copies whatever is readable in both directions once upstream is connected and
 * then passes closes on. While _frozen, _pump returns at once: data waits in the sockets' read
 * buffers and closes stay recorded only as flags until thaw pumps every path.
 */
#include "tests/support/loopback_relay.h"

#include <QTcpServer>
#include <QTcpSocket>

struct LoopbackRelay::Path {
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> upstream;
    bool clientClosed = false;
    bool upstreamClosed = false;
};

LoopbackRelay::LoopbackRelay(quint16 targetPort)
    : _server(new QTcpServer(this)), _targetPort(targetPort) {
    if (!_server->listen(QHostAddress::LocalHost, 0)) {
        qFatal("loopback relay could not listen");
    }
    connect(_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = _server->nextPendingConnection()) {
            auto path = std::make_shared<Path>();
            path->client = client;
            client->setParent(this);
            // Upstream is connected only after all signals are wired, so its connected signal
            // cannot be missed. Client bytes that arrive before then wait in the client's buffer
            // until that signal pumps them.
            path->upstream = new QTcpSocket(this);
            Path* raw = path.get();
            _paths.append(path);
            const auto pump = [this, raw] { _pump(*raw); };
            connect(client, &QTcpSocket::readyRead, this, pump);
            connect(path->upstream, &QTcpSocket::readyRead, this, pump);
            connect(path->upstream, &QTcpSocket::connected, this, pump);
            connect(client, &QTcpSocket::disconnected, this, [this, raw] {
                raw->clientClosed = true;
                _pump(*raw);
            });
            connect(path->upstream, &QTcpSocket::disconnected, this, [this, raw] {
                raw->upstreamClosed = true;
                _pump(*raw);
            });
            path->upstream->connectToHost(QHostAddress::LocalHost, _targetPort);
        }
    });
}

LoopbackRelay::~LoopbackRelay() = default;

QUrl LoopbackRelay::wsUrl() const {
    // The port is read from the listening server on each call.
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(_server->serverPort()));
}

void LoopbackRelay::freeze() {
    _frozen = true;
}

void LoopbackRelay::thaw() {
    _frozen = false;
    for (const std::shared_ptr<Path>& path : _paths) {
        _pump(*path);
    }
}

void LoopbackRelay::_pump(Path& path) {
    // The QPointer checks cover sockets that have been deleted while their Path lives on.
    if (_frozen || !path.client || !path.upstream) {
        return;
    }
    if (path.upstream->state() == QAbstractSocket::ConnectedState) {
        path.upstream->write(path.client->readAll());
        path.client->write(path.upstream->readAll());
    }
    // A close travels on only after everything sent before it.
    if (path.clientClosed && path.upstream->state() != QAbstractSocket::UnconnectedState) {
        // The state checks keep repeated pumps from asking an already closed socket to disconnect
        // again.
        path.upstream->disconnectFromHost();
    }
    if (path.upstreamClosed && path.client->state() != QAbstractSocket::UnconnectedState) {
        path.client->disconnectFromHost();
    }
}
