#pragma once

#include "tests/support/raw_frame_stream.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// A stand-in for the vendor's call-event server on 127.0.0.1, on a port the system
// picks. Tests drive it: wait for clients, send them events, close them, and read what
// they sent and which URL they asked for.
class LoopbackWsServer : public QObject {
    Q_OBJECT
public:
    LoopbackWsServer();
    ~LoopbackWsServer() override;

    // "ws://127.0.0.1:<port>"
    QUrl url() const;
    quint16 port() const;

    // Waits (running the event loop) until `count` clients have connected in all.
    bool waitForConnections(int count, int timeoutMs = 5000);
    // Waits until `count` text messages have been received in all.
    bool waitForMessages(int count, int timeoutMs = 5000);

    int connectionCount() const { return _connectionCount; }
    // The URL the latest client asked for, query included.
    QUrl lastRequestUrl() const { return _lastRequestUrl; }
    const QStringList& receivedMessages() const { return _received; }

    // How many clients are connected now.
    int liveConnectionCount() const;

    // Sends a text message to the latest client still connected.
    void sendToLatest(const QString& message);
    void sendBinaryToLatest(const QByteArray& message);
    // Sends a text message to the client that connected as number `index` (0 first).
    void sendTo(int index, const QString& message);
    // Sends one message of `messageBytes` to the latest client as raw frames of
    // `frameBytes` each, written beside the client's WebSocket as the connection takes
    // them, so that the server never holds more than about a megabyte of it. The stream
    // belongs to the server; null when no client is connected.
    RawFrameStream* streamToLatest(RawFrameStream::Kind kind, qint64 messageBytes,
                                   qint64 frameBytes);
    // Closes every client connection (the client sees the end of its stream).
    void closeClients();
    // Stops listening and drops all clients, so the port refuses new connections.
    void shutDown();

private:
    QWebSocket* _latestConnected() const;

    // The server accepts the connections itself and hands them to the WebSocket server
    // for the upgrade, so that it knows each client's connection underneath.
    QTcpServer* _listener;
    QWebSocketServer* _server;
    QHash<quint16, QPointer<QTcpSocket>> _awaitingUpgrade;  // by the client's port
    QList<QPointer<QWebSocket>> _clients;
    QList<QPointer<QTcpSocket>> _connections;  // _clients' connections, in the same order
    QStringList _received;
    QUrl _lastRequestUrl;
    int _connectionCount = 0;
    quint16 _port = 0;
};

// A port on 127.0.0.1 on which nothing listens: connecting to it is refused.
quint16 refusedLoopbackPort();
