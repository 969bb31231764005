// The call-event client against a server that dies at any moment: before it answers the
// opening handshake, halfway through the answer, right after it, while idle, or halfway
// through an event. Each time the client reconnects on its schedule, holds one connection
// at a time, and delivers each event once; an event cut off is never delivered.

#include "app/services/threecx_service.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

using namespace std::chrono_literals;

namespace {

constexpr int kCycles = 100;

// A call-event server on 127.0.0.1 written on plain TCP, so that it can die at any byte.
// It answers one opening handshake per connection and then only sends; what the client
// sends (its keep-alives) is read and dropped.
class RawWsServer : public QObject {
public:
    enum class DieAt { never, beforeAnswer, halfwayThroughAnswer, rightAfterAnswer };

    RawWsServer() {
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] { _accept(); });
    }

    // Listens on the port it had before, or on a fresh one the first time.
    void start() {
        if (!_server.listen(QHostAddress::LocalHost, _port)) {
            ADD_FAILURE() << "cannot listen: " << _server.errorString().toStdString();
        }
        _port = _server.serverPort();
    }
    // Drops every connection at once, without a closing handshake, and stops listening,
    // so that the port refuses connections.
    void kill() {
        for (const QPointer<QTcpSocket>& socket : std::as_const(_sockets)) {
            if (socket) {
                socket->abort();
                socket->deleteLater();
            }
        }
        _sockets.clear();
        _upgraded = nullptr;
        _server.close();
    }

    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(_port); }
    // How the next connection to be accepted dies (once; later ones live).
    void setNextConnectionDiesAt(DieAt dieAt) { _nextDiesAt = dieAt; }

    bool isListening() const { return _server.isListening(); }
    bool hasUpgradedClient() const { return !_upgraded.isNull(); }
    int acceptedConnections() const { return _accepted; }
    // The most connections that were open at once, as this side sees them.
    int mostOpenAtOnce() const { return _mostOpen; }

    // One text frame to the upgraded client: whole, or only its first half.
    void sendEvent(const QByteArray& text, bool onlyHalf = false) {
        QByteArray frame;
        frame.append(char(0x81));  // final fragment, text
        if (text.size() < 126) {
            frame.append(char(text.size()));
        } else {
            frame.append(char(126));
            frame.append(char((text.size() >> 8) & 0xFF));
            frame.append(char(text.size() & 0xFF));
        }
        frame.append(text);
        _upgraded->write(onlyHalf ? frame.left(frame.size() / 2) : frame);
        _upgraded->flush();
    }

private:
    void _accept() {
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            ++_accepted;
            _sockets.append(socket);
            int open = 0;
            for (const QPointer<QTcpSocket>& s : std::as_const(_sockets)) {
                open += s && s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
            }
            _mostOpen = std::max(_mostOpen, open);
            const DieAt dieAt = std::exchange(_nextDiesAt, DieAt::never);
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
                if (socket == _upgraded) {
                    socket->readAll();  // keep-alives
                    return;
                }
                request->append(socket->readAll());
                if (request->contains("\r\n\r\n")) {
                    _answer(socket, *request, dieAt);
                }
            });
        }
    }

    void _answer(QTcpSocket* socket, const QByteArray& request, DieAt dieAt) {
        if (dieAt == DieAt::beforeAnswer) {
            kill();
            return;
        }
        static const QRegularExpression keyLine(QStringLiteral("Sec-WebSocket-Key: *([^\\r]+)"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QByteArray key = keyLine.match(QString::fromLatin1(request)).captured(1).toLatin1();
        const QByteArray accept =
            QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                     QCryptographicHash::Sha1)
                .toBase64();
        const QByteArray answer =
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
            "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
            accept + "\r\n\r\n";
        if (dieAt == DieAt::halfwayThroughAnswer) {
            socket->write(answer.left(answer.size() / 2));
            socket->flush();
            kill();
            return;
        }
        socket->write(answer);
        socket->flush();
        if (dieAt == DieAt::rightAfterAnswer) {
            kill();
            return;
        }
        _upgraded = socket;
    }

    QTcpServer _server;
    quint16 _port = 0;
    QList<QPointer<QTcpSocket>> _sockets;
    QPointer<QTcpSocket> _upgraded;
    DieAt _nextDiesAt = DieAt::never;
    int _accepted = 0;
    int _mostOpen = 0;
};

struct Scheduled {
    int attempt = 0;
    int delaySeconds = 0;
};

class ServerRestarts : public ::testing::Test {
protected:
    // The reconnect lines logged since `from`, as attempt and delay.
    QList<Scheduled> scheduledSince(qsizetype from) const {
        static const QRegularExpression line(
            QStringLiteral(R"(^\[WS\] Scheduling reconnect attempt (\d+) in (\d+)s$)"));
        QList<Scheduled> scheduled;
        for (qsizetype i = from; i < log.lines().size(); ++i) {
            const QRegularExpressionMatch match = line.match(log.lines()[i]);
            if (match.hasMatch()) {
                scheduled.append({match.captured(1).toInt(), match.captured(2).toInt()});
            }
        }
        return scheduled;
    }
    // Lines that say the channel failed: an error, its end, or both.
    int failureLines() const {
        int count = 0;
        for (const QString& line : log.lines()) {
            count += line.startsWith(QStringLiteral("[WS] Stream error")) ||
                     line == QStringLiteral("[WS] Connection closed");
        }
        return count;
    }

    // Drives reconnection after the server died until the client is connected again: waits
    // for each failure, checks the schedule it set, and moves the clock by exactly that
    // delay. `refusals` attempts find the server down before it is started again.
    void reconnect(int failuresBefore, int refusals) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return failureLines() > failuresBefore; }, 5000))
                << "the client did not notice the server's death";
            // A channel's error and its end arrive one event apart: let both land.
            QTest::qWait(10);
            ASSERT_EQ(service->status(), ConnectionStatus::reconnecting);

            const QList<Scheduled> scheduled = scheduledSince(lineAfterLastConnect);
            ASSERT_FALSE(scheduled.isEmpty());
            for (qsizetype i = 0; i < scheduled.size(); ++i) {
                EXPECT_EQ(scheduled[i].attempt, i + 1) << "attempts count up from 1";
                EXPECT_EQ(scheduled[i].delaySeconds, std::clamp(2 * scheduled[i].attempt, 2, 60));
            }
            const auto delay = std::chrono::seconds(scheduled.last().delaySeconds);
            EXPECT_EQ(clock.nextTimerInterval(), delay);
            EXPECT_EQ(clock.pendingTimers(), 1) << "one reconnect timer, no keep-alive";

            if (refusals-- <= 0 && !server.isListening()) {
                server.start();
            }
            failuresBefore = failureLines();
            clock.advance(delay - 1ms);
            EXPECT_FALSE(log.lines().last().startsWith(QStringLiteral("[WS] Auto-reconnecting")))
                << "reconnected before its time";
            clock.advance(1ms);
            EXPECT_TRUE(log.lines().last().startsWith(QStringLiteral("[WS] Connecting to: ")));

            const auto connected = [&] {
                return service->status() == ConnectionStatus::connected &&
                       server.hasUpgradedClient();
            };
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return connected() || failureLines() > failuresBefore; }, 5000));
            if (connected()) {
                return;
            }
        }
        FAIL() << "no connection after 10 attempts";
    }

    void expectDeliveredOnce(const QString& number) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.contains(number); }, 5000))
            << number.toStdString();
        EXPECT_EQ(delivered.count(number), 1) << number.toStdString();
    }

    static QByteArray event(const QString& number) {
        return QStringLiteral(R"({"type":"incoming_call","extension":"101","caller_number":"%1"})")
            .arg(number)
            .toUtf8();
    }

    LogCapture log;
    FakeClock clock;
    RawWsServer server;
    std::unique_ptr<ThreeCXService> service;
    QStringList delivered;
    qsizetype lineAfterLastConnect = 0;
};

TEST_F(ServerRestarts, TheClientComesBackEachTimeAndDeliversEachEventOnce) {
    using DieAt = RawWsServer::DieAt;
    std::mt19937 random(1212);
    server.start();
    service = std::make_unique<ThreeCXService>(server.url(), QStringLiteral("101"),
                                               QStringLiteral("key"), clock);
    service->onIncomingCall = [this](const IncomingCall& call) {
        delivered.append(call.phoneNumber());
    };
    service->onStatusChanged = [this](ConnectionStatus status) {
        if (status == ConnectionStatus::connected) {
            lineAfterLastConnect = log.lines().size();
        }
    };
    service->connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasUpgradedClient(); }, 5000));

    QStringList cutOff;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const QString number = QStringLiteral("0400%1").arg(cycle, 6, 10, QLatin1Char('0'));
        server.sendEvent(event(number));
        expectDeliveredOnce(number);

        // How the server dies this time, and how often the client then finds it down.
        const int how = std::uniform_int_distribution<int>(0, 4)(random);
        const int refusals = std::uniform_int_distribution<int>(0, 2)(random);
        if (how == 0) {
            cutOff.append(number + QStringLiteral("-cut"));
            server.sendEvent(event(cutOff.last()), true);
        } else if (how >= 2) {
            // The next connection gets through TCP and then dies in the handshake.
            server.setNextConnectionDiesAt(static_cast<DieAt>(how - 1));
        }
        const int failuresBefore = failureLines();
        server.kill();
        ASSERT_NO_FATAL_FAILURE(reconnect(failuresBefore, refusals));
        if (HasFailure()) {
            return;
        }
    }

    for (const QString& number : cutOff) {
        EXPECT_FALSE(delivered.contains(number)) << "a cut-off event was delivered";
    }
    EXPECT_EQ(delivered.size(), kCycles);
    EXPECT_EQ(server.mostOpenAtOnce(), 1);
}

}  // namespace
