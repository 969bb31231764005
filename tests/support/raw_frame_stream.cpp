/*
 * Streams one WebSocket message as unmasked frames, writing pieces of a fixed 64 KiB filler chunk
 * until the connection's queue reaches about 1 MiB, then resuming on bytesWritten. _leftInFrame
 * tracks the unwritten payload of the current frame, so a new header goes out only once the
 * previous frame is complete. The first frame carries the text or binary opcode, later frames are
 * continuations, and only the last sets the final bit.
 */
#include "tests/support/raw_frame_stream.h"

#include <QTcpSocket>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;
constexpr qint64 kMaxQueuedBytes = 1024 * 1024;

// RFC 6455 section 5.2, without a mask as a server sends it.
QByteArray frameHeader(int opcode, bool final, quint64 payloadBytes) {
    QByteArray header;
    header.append(char((final ? 0x80 : 0x00) | opcode));
    // Example lengths: a 100-byte payload fits in one length byte, 1000 takes 126 plus two
    // big-endian bytes, and 70000 takes 127 plus eight bytes.
    if (payloadBytes < 126) {
        header.append(char(payloadBytes));
    } else if (payloadBytes <= 0xFFFF) {
        header.append(char(126));
        const quint16 length = qToBigEndian<quint16>(quint16(payloadBytes));
        header.append(reinterpret_cast<const char*>(&length), sizeof length);
    } else {
        header.append(char(127));
        const quint64 length = qToBigEndian<quint64>(payloadBytes);
        header.append(reinterpret_cast<const char*>(&length), sizeof length);
    }
    return header;
}

}  // namespace

RawFrameStream::RawFrameStream(QTcpSocket* connection, Kind kind, qint64 messageBytes,
                               qint64 frameBytes, QObject* parent)
    : QObject(parent),
      _connection(connection),
      _kind(kind),
      _messageBytes(messageBytes),
      _frameBytes(frameBytes),
      _chunk(kChunkBytes, kind == Kind::text ? 'x' : '\x01') {
    if (_connection) {
        connect(_connection, &QTcpSocket::bytesWritten, this, &RawFrameStream::_pump);
        connect(_connection, &QTcpSocket::disconnected, this, &RawFrameStream::_pump);
    }
    // Writing starts from the constructor; the disconnected connection brings _pump back in to
    // mark the stream finished.
    _pump();
}

bool RawFrameStream::finished() const {
    // Also true when the connection dropped mid-message, even before _pump has run to set
    // _finished.
    return _finished || !_connection || _connection->state() != QAbstractSocket::ConnectedState;
}

void RawFrameStream::_pump() {
    while (!_finished) {
        if (!_connection || _connection->state() != QAbstractSocket::ConnectedState ||
            _sentBytes == _messageBytes) {
            _finished = true;
            break;
        }
        // The limit is checked before each piece, so the queue can go past 1 MiB by one frame
        // header plus up to one 64 KiB piece.
        if (_connection->bytesToWrite() >= kMaxQueuedBytes) {
            return;  // on when the connection has taken some of it
        }
        if (_leftInFrame == 0) {
            // Example: messageBytes 300000 with frameBytes 100000 makes three frames, with opcode
            // 0x1 or 0x2 and then 0x0 twice; only the third is final, since 200000 + 100000 equals
            // the message size.
            const qint64 payload = std::min(_frameBytes, _messageBytes - _sentBytes);
            const int opcode = _sentBytes > 0 ? 0x0 : _kind == Kind::text ? 0x1 : 0x2;
            _connection->write(
                frameHeader(opcode, _sentBytes + payload == _messageBytes, quint64(payload)));
            _leftInFrame = payload;
        }
        // A frame bigger than the chunk is written over several rounds of the loop, each adding at
        // most 64 KiB.
        const qint64 piece = std::min<qint64>(_chunk.size(), _leftInFrame);
        _connection->write(_chunk.constData(), piece);
        _sentBytes += piece;
        _leftInFrame -= piece;
    }
}
