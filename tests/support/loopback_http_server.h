#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A stand-in HTTP/1.1 server on 127.0.0.1, on a port the system picks. Tests program the
// answer per request path (status, reason phrase, headers, body bytes, a redirect, or no
// answer at all) and read back every request it received. Each answer closes its
// connection; an unprogrammed path answers 404 Not Found.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray method;
        // The request target as sent: path and query.
        QByteArray path;
        // In the order received, names as sent.
        Headers headers;
        QByteArray body;

        // The first header of that name, compared without case; empty when absent.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
    };

    struct Response {
        int status = 200;
        QByteArray reason = "OK";
        // Sent as given; Content-Length and "Connection: close" are added.
        Headers headers;
        QByteArray body;
        // Keep the connection open and never answer.
        bool neverAnswer = false;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    // "http://127.0.0.1:<port>", without a trailing slash.
    QUrl url() const;
    quint16 port() const { return _port; }

    void setResponse(const QByteArray& path, Response response);
    // A reply with the given Content-Type header (none when empty).
    void respond(const QByteArray& path, int status, const QByteArray& reason,
                 const QByteArray& body, const QByteArray& contentType = "application/json");
    void neverAnswer(const QByteArray& path);
    void redirect(const QByteArray& path, const QByteArray& location, int status = 302,
                  const QByteArray& reason = "Found");
    // Requests to `path` wait unanswered until release(path), which answers them with the
    // response programmed for the path at that moment: tests decide the order in which
    // replies arrive.
    void hold(const QByteArray& path);
    void release(const QByteArray& path);

    const QList<Request>& requests() const { return _requests; }
    int requestCount() const { return static_cast<int>(_requests.size()); }
    void clearRequests() { _requests.clear(); }
    // Waits (running the event loop) until `count` requests have arrived in all.
    bool waitForRequests(int count, int timeoutMs = 5000);

signals:
    void requestReceived();

private:
    void _read(QTcpSocket* socket);
    void _answer(QTcpSocket* socket, const Request& request);

    QTcpServer* _server;
    QHash<QByteArray, Response> _responses;
    QSet<QByteArray> _holding;
    QHash<QByteArray, QList<QPointer<QTcpSocket>>> _held;
    QHash<QTcpSocket*, QByteArray> _buffers;
    QList<QPointer<QTcpSocket>> _sockets;
    QList<Request> _requests;
    quint16 _port = 0;
};
