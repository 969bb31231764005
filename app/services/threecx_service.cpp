#include "app/services/threecx_service.h"

#include "app/core/json_read.h"
#include "app/core/log.h"

#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <exception>

namespace {

constexpr std::chrono::seconds kPingInterval{30};
// A closing socket gets this long to finish its closing handshake before it is freed.
constexpr int kCloseGraceMs = 5000;

const QString kCallsPath = QStringLiteral("/ws/calls");

QString toText(const std::optional<QString>& value) {
    return value.value_or(QString());
}

// A value for a log line: its text, or "null" when there is none.
QString orNull(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("null");
}

// Binary frames are read in their generic text form, "[1, 2, 3]", which then fails to
// decode as an event object.
QString binaryAsText(const QByteArray& bytes) {
    QStringList values;
    values.reserve(bytes.size());
    for (const char byte : bytes) {
        values.append(QString::number(static_cast<unsigned char>(byte)));
    }
    return QLatin1Char('[') + values.join(QStringLiteral(", ")) + QLatin1Char(']');
}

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
    if (!path.contains(kCallsPath)) {
        url.setPath(path.endsWith(QLatin1Char('/')) ? path + kCallsPath.mid(1) : path + kCallsPath,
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

QString ThreeCXService::maskedForLog(const QUrl& url) {
    QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("api_key"))) {
        return url.toString(QUrl::FullyEncoded);
    }
    QUrl masked = url;
    QStringList parameters;
    for (const QString& parameter : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        parameters.append(parameter.startsWith(QLatin1String("api_key="))
                              ? QStringLiteral("api_key=***")
                              : parameter);
    }
    masked.setQuery(parameters.join(QLatin1Char('&')), QUrl::StrictMode);
    return masked.toString(QUrl::FullyEncoded);
}

void ThreeCXService::connect() {
    if (_status == ConnectionStatus::connecting || _status == ConnectionStatus::connected) {
        return;
    }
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
        // settings change.
        logLine(QStringLiteral("[WS] Connection error: ") + target.error);
        _setStatus(ConnectionStatus::disconnected);
        return;
    }
    logLine(QStringLiteral("[WS] Connecting to: ") + maskedForLog(target.url));

    try {
        auto* socket = new QWebSocket();
        _channel = socket;
        _channelOpened = false;
        _failedAttemptScheduled = false;
        _subscription = {
            QObject::connect(socket, &QWebSocket::connected, [this] { _onOpened(); }),
            QObject::connect(socket, &QWebSocket::textMessageReceived,
                             [this](const QString& message) { _handleMessage(message); }),
            QObject::connect(
                socket, &QWebSocket::binaryMessageReceived,
                [this](const QByteArray& bytes) { _handleMessage(binaryAsText(bytes)); }),
            QObject::connect(
                socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                [this, socket](QAbstractSocket::SocketError) { _onError(socket->errorString()); }),
            QObject::connect(socket, &QWebSocket::disconnected, [this] { _onEnd(); }),
        };
        socket->open(target.url);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[WS] Connection error: ") + QString::fromUtf8(error.what()));
        _setStatus(ConnectionStatus::reconnecting);
        _scheduleReconnect();
    }
}

void ThreeCXService::_onOpened() {
    _channelOpened = true;
    _setStatus(ConnectionStatus::connected);
    _pingTimer = _clock.startTimer(kPingInterval, true, [this] { _sendPing(); });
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
    const qint64 delaySeconds = std::clamp<qint64>(2 * attempt, 2, 60);
    logLine(QStringLiteral("[WS] Scheduling reconnect attempt %1 in %2s")
                .arg(attempt)
                .arg(delaySeconds));
    _reconnectTimer = _clock.startTimer(std::chrono::seconds(delaySeconds), false, [this] {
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
    for (const QMetaObject::Connection& connection : _subscription) {
        QObject::disconnect(connection);
    }
    _subscription.clear();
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

void ThreeCXService::_handleMessage(const QString& message) {
    try {
        const Json event = Json::parse(toStdString(message));
        requireObject(event, "Event");
        const QString type = toText(memberAsText(event, "type"));
        logLine(QStringLiteral("[WS] Received event: type=") + type);

        if (type == QLatin1String("incoming_call") || type == QLatin1String("call_enriched")) {
            _handleCallEvent(event);
        } else if (type == QLatin1String("call_processed")) {
            logLine(QStringLiteral("[WS] Call processed: %1 caller=%2")
                        .arg(orNull(memberAsText(event, "call_id")),
                             orNull(memberAsText(event, "caller_number"))));
            if (onCallProcessed) {
                onCallProcessed(event);
            }
        } else if (type == QLatin1String("contact_updated")) {
            const QString number = toText(memberAsText(event, "caller_number"));
            const QString name = toText(memberAsText(event, "caller_name"));
            const QString company = toText(memberAsText(event, "company"));
            logLine(QStringLiteral("[WS] Contact updated: %1 -> %2").arg(number, name));
            if (!number.isEmpty() && onContactUpdated) {
                onContactUpdated(number, name, company);
            }
        } else if (type == QLatin1String("call_ended")) {
            logLine(QStringLiteral("[WS] Call ended: %1 status=%2")
                        .arg(orNull(memberAsText(event, "call_id")),
                             orNull(memberAsText(event, "status"))));
        } else if (type == QLatin1String("pong")) {
            // The answer to our keep-alive: nothing to do.
        } else {
            logLine(QStringLiteral("[WS] Unknown event type: ") + type);
        }
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[WS] Error parsing message: ") + QString::fromUtf8(error.what()));
    }
}

void ThreeCXService::_handleCallEvent(const Json& event) {
    const QString eventExtension = toText(memberAsText(event, "extension"));
    if (!eventExtension.isEmpty() && !myExtension.isEmpty() && eventExtension != myExtension) {
        logLine(QStringLiteral("[WS] Ignoring call for extension %1 (we are %2)")
                    .arg(eventExtension, myExtension));
        return;
    }

    std::optional<QString> number = memberAsText(event, "caller_number");
    if (!number) {
        number = memberAsText(event, "phone");
    }
    const QString phoneNumber = toText(number);
    if (phoneNumber.isEmpty()) {
        logLine(QStringLiteral("[WS] No phone number in event, ignoring"));
        return;
    }

    std::optional<QString> callerName = memberAsText(event, "caller_name");
    if (!callerName) {
        callerName = memberAsText(event, "name");
    }

    const std::optional<QString> tagName = memberAsText(event, "tag_name");
    const std::optional<QString> tagColor = memberAsText(event, "tag_color");
    const std::optional<QString> tagBehavior = memberAsText(event, "tag_behavior");
    if (tagBehavior == QStringLiteral("suppress")) {
        logLine(QStringLiteral("[WS] Call from %1 suppressed by tag \"%2\"")
                    .arg(phoneNumber, orNull(tagName)));
        return;
    }

    std::optional<Json> preview;
    if (callerName && !callerName->isEmpty()) {
        Json map = Json::object();
        map["name"] = toStdString(*callerName);
        const auto copyIfPresent = [&](const char* from, const char* to) {
            const auto it = event.find(from);
            if (it != event.end() && !it->is_null()) {
                map[to] = *it;
            }
        };
        copyIfPresent("company", "company");
        copyIfPresent("crm_url", "url");
        copyIfPresent("total_spend", "total_spend");
        copyIfPresent("order_count", "order_count");
        preview = std::move(map);
    }

    const bool hasPreview = preview.has_value();
    IncomingCall call(phoneNumber, DateTime::now(_clock), callerName, std::move(preview), tagName,
                      tagColor, tagBehavior);
    logLine(QStringLiteral("[WS] Triggering incoming call: %1 (tag: %2, has customer data: %3)")
                .arg(phoneNumber, orNull(tagName),
                     hasPreview ? QStringLiteral("true") : QStringLiteral("false")));
    if (onIncomingCall) {
        onIncomingCall(call);
    }
}
