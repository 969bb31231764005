#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class QTcpServer;
class QTcpSocket;

// A TCP relay on 127.0.0.1 in front of a loopback server, standing in for a network path.
// Frozen, it passes nothing in either direction and reports no close, the way a path
// that died without a reset behaves; thawed, it delivers what it held back.
class LoopbackRelay : public QObject {
    Q_OBJECT
public:
    explicit LoopbackRelay(quint16 targetPort);
    ~LoopbackRelay() override;

    // "ws://127.0.0.1:<port>"
    QUrl wsUrl() const;

    void freeze();
    void thaw();

private:
    struct Path;
    void _pump(Path& path);

    QTcpServer* _server;
    quint16 _targetPort;
    bool _frozen = false;
    QList<std::shared_ptr<Path>> _paths;
};
