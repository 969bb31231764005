#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QTcpSocket;

// Writes one WebSocket message as raw, unmasked server frames straight onto a connection,
// written as the connection takes them: only about a megabyte is ever queued, however
// long the message, so a test can send hundreds of megabytes without holding them.
// It stops early when the connection closes.
class RawFrameStream : public QObject {
    Q_OBJECT
public:
    enum class Kind { text, binary };

    // `frameBytes` is the payload of each frame; a message longer than that goes out as a
    // first frame followed by continuation frames. Text is a run of 'x', binary of 0x01.
    RawFrameStream(QTcpSocket* connection, Kind kind, qint64 messageBytes, qint64 frameBytes,
                   QObject* parent = nullptr);

    // True once the whole message is written or the connection has gone.
    bool finished() const;
    qint64 sentBytes() const { return _sentBytes; }

private:
    void _pump();

    QPointer<QTcpSocket> _connection;
    const Kind _kind;
    const qint64 _messageBytes;
    const qint64 _frameBytes;
    const QByteArray _chunk;
    qint64 _sentBytes = 0;
    qint64 _leftInFrame = 0;
    bool _finished = false;
};
