#include "app/services/threecx_service.h"

#include "app/core/byte_limit.h"
#include "app/core/log.h"
#include "app/core/url_for_log.h"
#include "app/models/call_events_path.h"

#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <exception>

namespace {

constexpr std::chrono::seconds kPingInterval{30};
// A closing socket gets this long to finish its closing handshake before it is freed.
constexpr int kCloseGraceMs = 5000;
// Automatic reconnect attempt n waits n steps, within these bounds: a server that is only
// restarting is found again within seconds, and one that stays away is still tried once a
// minute, without flooding it or the log.
constexpr std::chrono::seconds kReconnectDelayStep{2};
constexpr std::chrono::seconds kShortestReconnectDelay{2};
constexpr std::chrono::seconds kLongestReconnectDelay{60};

}  // namespace

ThreeCXService::ThreeCXService(QString wsUrl, QString myExtension, QString apiKey, Clock& clock)
    : wsUrl(std::move(wsUrl)),
      myExtension(std::move(myExtension)),
      apiKey(std::move(apiKey)),
      _clock(clock) {}

ThreeCXService::~ThreeCXService() {
    // Release silently: the owner is gone or going, so no callbacks.
    _reconnectTimer.reset();
    _cleanup();
}

ThreeCXService::ConnectionUrl ThreeCXService::connectionUrl(const QString& wsUrl,
                                                            const QString& myExtension,
                                                            const QString& apiKey) {
    QUrl url(wsUrl, QUrl::StrictMode);
    if (!url.isValid()) {
        return {QUrl(), url.errorString()};
    }
    const QString scheme = url.scheme().toLower();
    url.setScheme(scheme == QLatin1String("https") || scheme == QLatin1String("wss")
                      ? QStringLiteral("wss")
                      : QStringLiteral("ws"));

    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.contains(kCallEventsPath)) {
        url.setPath(path.endsWith(QLatin1Char('/')) ? path + kCallEventsPath.mid(1)
                                                    : path + kCallEventsPath,
                    QUrl::StrictMode);
    }

    QStringList parameters;
    const auto add = [&parameters](const char* name, const QString& value) {
        parameters.append(QString::fromLatin1(name) + QLatin1Char('=') +
                          QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    if (!myExtension.isEmpty()) {
        add("extension", myExtension);
    }
    if (!apiKey.isEmpty()) {
        add("api_key", apiKey);
    }
    if (parameters.isEmpty()) {
        url.setQuery(QString());
    } else {
        url.setQuery(parameters.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return {url, QString()};
}

void ThreeCXService::connect() {
    if (_status == ConnectionStatus::connecting || _status == ConnectionStatus::connected) {
        return;
    }
    // A pending automatic attempt gives way to this one, so that two sockets are never
    // wired at once.
    _reconnectTimer.reset();
    _cleanup();
    _setStatus(ConnectionStatus::connecting);
    _doConnect();
}

void ThreeCXService::disconnect() {
    _reconnectTimer.reset();
    _reconnectAttempts = 0;
    _cleanup();
    _setStatus(ConnectionStatus::disconnected);
}

void ThreeCXService::dispose() {
    disconnect();
}

void ThreeCXService::reconnect() {
    logLine(QStringLiteral("[WS] Manual reconnect requested"));
    _reconnectTimer.reset();
    _reconnectAttempts = 0;
    _cleanup();
    _setStatus(ConnectionStatus::connecting);
    _doConnect();
}

void ThreeCXService::_doConnect() {
    if (wsUrl.isEmpty()) {
        logLine(QStringLiteral("[WS] No WebSocket URL configured, skipping connection"));
        _setStatus(ConnectionStatus::disconnected);
        return;
    }
    const ConnectionUrl target = connectionUrl(wsUrl, myExtension, apiKey);
    if (!target.error.isEmpty()) {
        // Retrying cannot mend a URL that does not parse: stay disconnected until the
        // settings change. The parser's text quotes the URL, so the key is hidden.
        logLine(QStringLiteral("[WS] Connection error: ") + urlForLog(target.error));
        _setStatus(ConnectionStatus::disconnected);
        return;
    }
    logLine(QStringLiteral("[WS] Connecting to: ") +
            urlForLog(target.url.toString(QUrl::FullyEncoded)));

    try {
        auto* socket = new QWebSocket();
        // The socket gathers a whole message before it hands it on: without these limits
        // a peer could make it hold any amount before the decoder refuses the message.
        // Over either limit Qt closes the connection with code 1009.
        socket->setMaxAllowedIncomingFrameSize(kMaxCallEventBytes);
        socket->setMaxAllowedIncomingMessageSize(kMaxCallEventBytes);
        _channel = socket;
        _channelOpened = false;
        _failedAttemptScheduled = false;
        _subscription = std::make_unique<QObject>();
        QObject* context = _subscription.get();
        QObject::connect(socket, &QWebSocket::connected, context, [this] { _onOpened(); });
        QObject::connect(
            socket, &QWebSocket::textMessageReceived, context, [this](const QString& message) {
                _handleMessage(decodeCallEvent(message, myExtension, DateTime::now(_clock)));
            });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, context,
                         [this](const QByteArray& bytes) {
                             _handleMessage(decodeCallEvent(bytes, CallEventFrame::binary,
                                                            myExtension, DateTime::now(_clock)));
                         });
        // Every frame counts as a sign of life, also a part of a longer message and the
        // answer to a ping.
        QObject::connect(socket, &QWebSocket::textFrameReceived, context,
                         [this] { _noteFrameArrived(); });
        QObject::connect(socket, &QWebSocket::binaryFrameReceived, context,
                         [this] { _noteFrameArrived(); });
        QObject::connect(socket, &QWebSocket::pong, context, [this] { _noteFrameArrived(); });
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         context, [this, socket](QAbstractSocket::SocketError) {
                             _onError(urlForLog(socket->errorString()));
                         });
        QObject::connect(socket, &QWebSocket::aboutToClose, context, [this, socket] {
            // Our own closing never gets here: the subscription is cut first. Code 1009 is
            // the socket refusing a message over its limits; the server has no cause to
            // send it, as our only message is the few bytes of the keep-alive.
            if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
                _abandonChannel(QStringLiteral("[WS] Connection error: message larger than ") +
                                describeByteLimit(kMaxCallEventBytes));
            }
        });
        QObject::connect(socket, &QWebSocket::disconnected, context, [this] { _onEnd(); });
        // A server that takes the connection and never answers the upgrade would leave
        // the attempt pending for ever.
        _handshakeTimer = _clock.startTimer(handshakeTimeout, false, [this] {
            _abandonChannel(QStringLiteral("[WS] Connection error: handshake timed out"));
        });
        socket->open(target.url);
    } catch (const std::exception& error) {
        _handshakeTimer.reset();  // this attempt is over; its deadline must not end another
        logLine(QStringLiteral("[WS] Connection error: ") + QString::fromUtf8(error.what()));
        _setStatus(ConnectionStatus::reconnecting);
        _scheduleReconnect();
    }
}

void ThreeCXService::_onOpened() {
    _handshakeTimer.reset();
    _channelOpened = true;
    _setStatus(ConnectionStatus::connected);
    _pingTimer = _clock.startTimer(kPingInterval, true, [this] { _sendPing(); });
    _noteFrameArrived();
    _watchSilence(silenceTimeout);
}

void ThreeCXService::_noteFrameArrived() {
    _lastFrameMicros = _clock.nowMicros();
}

void ThreeCXService::_watchSilence(std::chrono::microseconds remaining) {
    // One timer for the whole silence rather than one per frame: when it expires it
    // looks at the last frame and waits on for the rest, or ends the connection.
    _silenceTimer =
        _clock.startTimer(std::chrono::ceil<std::chrono::milliseconds>(remaining), false, [this] {
            const std::chrono::microseconds quiet{_clock.nowMicros() - _lastFrameMicros};
            if (quiet < silenceTimeout) {
                _watchSilence(silenceTimeout - quiet);
                return;
            }
            _abandonChannel(QStringLiteral("[WS] Connection lost: no answer for %1 s")
                                .arg(silenceTimeout.count()));
        });
}

void ThreeCXService::_abandonChannel(const QString& line) {
    logLine(line);
    _cleanup();
    _setStatus(ConnectionStatus::reconnecting);
    _scheduleReconnect();
}

void ThreeCXService::_onError(const QString& error) {
    _onChannelFailure(QStringLiteral("[WS] Stream error: ") + error);
}

void ThreeCXService::_onEnd() {
    _onChannelFailure(QStringLiteral("[WS] Connection closed"));
}

void ThreeCXService::_onChannelFailure(const QString& line) {
    logLine(line);
    _pingTimer.reset();
    _handshakeTimer.reset();
    _silenceTimer.reset();
    if (_status == ConnectionStatus::disconnected) {
        return;
    }
    _setStatus(ConnectionStatus::reconnecting);
    // An open channel that errs and then ends schedules twice; a refused opening
    // handshake (also an error and an end) counts as one failed attempt.
    if (_failedAttemptScheduled) {
        return;
    }
    _failedAttemptScheduled = !_channelOpened;
    _scheduleReconnect();
}

void ThreeCXService::_sendPing() {
    if (!_channel) {
        return;
    }
    // The control frame every RFC 6455 server answers at once; its pong shows the path
    // is still alive even when the server has nothing to say. It goes first, so that its
    // answer does not wait behind the message below.
    _channel->ping();
    const QString ping = QStringLiteral(R"({"type":"ping"})");
    const qint64 sent = _channel->sendTextMessage(ping);
    if (sent < ping.toUtf8().size()) {
        const QString error = _channel->errorString().isEmpty()
                                  ? QStringLiteral("the connection is not open")
                                  : _channel->errorString();
        logLine(QStringLiteral("[WS] Ping failed: ") + error);
    }
}

void ThreeCXService::_scheduleReconnect() {
    _reconnectTimer.reset();
    if (_status == ConnectionStatus::disconnected) {
        return;
    }
    const qint64 attempt = ++_reconnectAttempts;
    const std::chrono::seconds delay = std::clamp<std::chrono::seconds>(
        attempt * kReconnectDelayStep, kShortestReconnectDelay, kLongestReconnectDelay);
    logLine(QStringLiteral("[WS] Scheduling reconnect attempt %1 in %2s")
                .arg(attempt)
                .arg(delay.count()));
    _reconnectTimer = _clock.startTimer(delay, false, [this] {
        if (_status == ConnectionStatus::disconnected) {
            return;
        }
        logLine(QStringLiteral("[WS] Auto-reconnecting (attempt %1)...").arg(_reconnectAttempts));
        _cleanup();
        _doConnect();
    });
}

void ThreeCXService::_cleanup() {
    _pingTimer.reset();
    _handshakeTimer.reset();
    _silenceTimer.reset();
    _subscription.reset();
    if (QWebSocket* socket = _channel) {
        // Let the closing handshake finish in the background, then free the socket; a
        // peer that never answers does not keep it alive.
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kCloseGraceMs, socket, &QObject::deleteLater);
        socket->close();
    }
    _channel = nullptr;
    _channelOpened = false;
    _failedAttemptScheduled = false;
}

void ThreeCXService::_setStatus(ConnectionStatus status) {
    if (status == _status) {
        return;
    }
    _status = status;
    if (status == ConnectionStatus::connected) {
        _reconnectAttempts = 0;
    }
    logLine(QStringLiteral("[WS] Status changed: ") + toString(status));
    if (onStatusChanged) {
        onStatusChanged(status);
    }
}

void ThreeCXService::_handleMessage(const CallEventOutcome& outcome) {
    for (const QString& line : outcome.logLines) {
        logLine(line);
    }
    // A callback that fails at once is reported like a message that could not be read.
    try {
        switch (outcome.kind) {
            case CallEventOutcome::Kind::incomingCall:
                if (onIncomingCall) {
                    onIncomingCall(*outcome.call);
                }
                break;
            case CallEventOutcome::Kind::callProcessed:
                if (onCallProcessed) {
                    onCallProcessed(outcome.event);
                }
                break;
            case CallEventOutcome::Kind::contactUpdated:
                if (onContactUpdated) {
                    onContactUpdated(outcome.callerNumber, outcome.callerName, outcome.company);
                }
                break;
            case CallEventOutcome::Kind::nothing:
                break;
        }
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[WS] Error parsing message: ") + QString::fromUtf8(error.what()));
    }
}
