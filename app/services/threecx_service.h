#pragma once

#include "app/core/clock.h"
#include "app/core/json.h"
#include "app/models/incoming_call.h"
#include "app/services/connection_status.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUrl>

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
    // The same URL with the API key's value hidden, for the log.
    static QString maskedForLog(const QUrl& url);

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
    void _handleMessage(const QString& message);
    void _handleCallEvent(const Json& event);

    Clock& _clock;
    // The current attempt's socket and its signal connections (the subscription).
    QPointer<QWebSocket> _channel;
    QList<QMetaObject::Connection> _subscription;
    // True once the current channel's opening handshake has completed.
    bool _channelOpened = false;
    // True once the current channel's failure has scheduled a reconnect, while its
    // handshake never completed: a refused attempt counts as one failed attempt.
    bool _failedAttemptScheduled = false;
    ConnectionStatus _status = ConnectionStatus::disconnected;
    std::unique_ptr<Timer> _reconnectTimer;
    std::unique_ptr<Timer> _pingTimer;
    qint64 _reconnectAttempts = 0;
};
