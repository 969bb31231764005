#pragma once

#include <QObject>
#include <QUrl>

class QTcpServer;

// A TCP server on 127.0.0.1 that accepts connections and never answers anything, like a
// server or proxy that takes the connection and then hangs.
class SilentTcpServer : public QObject {
    Q_OBJECT
public:
    SilentTcpServer();
    ~SilentTcpServer() override;

    QUrl wsUrl() const;
    int connectionCount() const { return _connectionCount; }
    // How many of the accepted connections the other side has closed.
    int closedCount() const { return _closedCount; }

private:
    QTcpServer* _server;
    int _connectionCount = 0;
    int _closedCount = 0;
};
