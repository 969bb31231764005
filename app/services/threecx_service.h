#pragma once

#include "app/core/clock.h"
#include "app/core/json.h"
#include "app/models/incoming_call.h"
#include "app/services/call_event_decoder.h"
#include "app/services/connection_status.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

// Client of the call-event WebSocket: derives the connection URL from the settings,
// keeps the connection alive, reconnects after failures, reports its status, and turns
// call events for the user's extension into IncomingCall records.
//
// Everything runs on the event loop and nothing here waits; the callbacks are called
// synchronously and their work is their own.
class ThreeCXService {
public:
    ThreeCXService(QString wsUrl, QString myExtension, QString apiKey,
                   Clock& clock = Clock::system());
    ~ThreeCXService();
    ThreeCXService(const ThreeCXService&) = delete;
    ThreeCXService& operator=(const ThreeCXService&) = delete;

    const QString wsUrl;
    const QString myExtension;
    const QString apiKey;

    std::function<void(const IncomingCall& call)> onIncomingCall;
    // Receives the whole decoded "call_processed" event.
    std::function<void(const Json& event)> onCallProcessed;
    std::function<void(const QString& callerNumber, const QString& callerName,
                       const QString& company)>
        onContactUpdated;
    std::function<void(ConnectionStatus status)> onStatusChanged;

    ConnectionStatus status() const { return _status; }
    qint64 reconnectAttempts() const { return _reconnectAttempts; }
    // When the current connection last received a frame of any kind (its answer to a
    // ping included), by the client's clock.
    qint64 lastFrameMicros() const { return _lastFrameMicros; }

    // Starts the first connection attempt; does nothing while connecting or connected.
    void connect();
    // Stops everything: no connection, no timer, status disconnected.
    void disconnect();
    // A manual reconnection at once, whatever the status.
    void reconnect();
    // Releases the client; the same as disconnect.
    void dispose();

    // The URL a connection attempt opens, or the parser's error text when the configured
    // URL does not parse.
    struct ConnectionUrl {
        QUrl url;
        QString error;
    };
    static ConnectionUrl connectionUrl(const QString& wsUrl, const QString& myExtension,
                                       const QString& apiKey);

    // An attempt whose opening handshake has not completed by then has failed.
    static constexpr std::chrono::seconds handshakeTimeout{15};
    // A connection on which nothing at all arrived for this long is treated as ended: the
    // keep-alive's ping frame is answered well within it by every live server.
    static constexpr std::chrono::seconds silenceTimeout{75};

private:
    void _doConnect();
    void _scheduleReconnect();
    void _cleanup();
    void _setStatus(ConnectionStatus status);
    void _sendPing();

    void _onOpened();
    void _onError(const QString& error);
    void _onEnd();
    void _onChannelFailure(const QString& logLine);
    // Ends the current attempt on the client's own decision (no handshake, no answer).
    void _abandonChannel(const QString& logLine);
    void _noteFrameArrived();
    void _watchSilence(std::chrono::microseconds remaining);
    void _handleMessage(const CallEventOutcome& outcome);

    Clock& _clock;
    // The current attempt's socket, and the context of its signal connections (the
    // subscription): deleting the context cuts them all.
    QPointer<QWebSocket> _channel;
    std::unique_ptr<QObject> _subscription;
    // True once the current channel's opening handshake has completed.
    bool _channelOpened = false;
    // True once the current channel's failure has scheduled a reconnect, while its
    // handshake never completed: a refused attempt counts as one failed attempt.
    bool _failedAttemptScheduled = false;
    ConnectionStatus _status = ConnectionStatus::disconnected;
    std::unique_ptr<Timer> _reconnectTimer;
    std::unique_ptr<Timer> _pingTimer;
    std::unique_ptr<Timer> _handshakeTimer;
    std::unique_ptr<Timer> _silenceTimer;
    // When the current channel last received a frame of any kind.
    qint64 _lastFrameMicros = 0;
    qint64 _reconnectAttempts = 0;
};
