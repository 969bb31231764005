/*
 * Plays a notification daemon for tests. Notify records every request and then, depending on two
 * switches set beforehand, answers with an error, with no reply at all, or with a fresh id
 * counting up from 42. The test drives the user's side with invokeAction and close, which
 * broadcast ActionInvoked and NotificationClosed from the server's own connection, so clients get
 * them through the bus daemon as they would from a real server. The object is registered before
 * the name, and both are undone before the named connection closes.
 */
#include "tests/integration/fake_notification_server.h"

#include <QDBusError>
#include <QDBusMessage>

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString connectionName = QStringLiteral("fake-notification-server");
}  // namespace

FakeNotificationServer::FakeNotificationServer()
    : _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
    _registered = _bus.isConnected() &&
                  _bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots) &&
                  _bus.registerService(serviceName);
}

FakeNotificationServer::~FakeNotificationServer() {
    _bus.unregisterService(serviceName);
    _bus.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(connectionName);
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body,
                                    const QStringList& actions, const QVariantMap& hints,
                                    int expireTimeout) {
    // Requests are recorded before the switches are checked, so refused and unanswered calls still
    // count in requests().
    _requests.append(
        Request{appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
    if (_refusing) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("Notifications are switched off"));
        // Once an error reply is sent, this return value does not reach the caller.
        return 0;
    }
    // With a delayed reply that is never sent, the caller waits until its own call timeout
    // expires.
    if (!_answering) {
        setDelayedReply(true);  // and the reply never comes
        return 0;
    }
    // Pre-increment from 41: the first answered call gets 42, the second 43.
    return ++_nextId;
}

QStringList FakeNotificationServer::GetCapabilities() {
    return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};
}

// A client's own close is reported with reason 3, through the same signal the user's side uses.
void FakeNotificationServer::CloseNotification(uint id) {
    close(id, 3);
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                     QString& specVersion) {
    vendor = QStringLiteral("tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

void FakeNotificationServer::invokeAction(uint id, const QString& actionKey) {
    _emit(QStringLiteral("ActionInvoked"), {id, actionKey});
}

void FakeNotificationServer::close(uint id, uint reason) {
    _emit(QStringLiteral("NotificationClosed"), {id, reason});
}

void FakeNotificationServer::_emit(const QString& signal, const QList<QVariant>& arguments) {
    // The service name doubles as the interface name, which is what clients of the notifications
    // interface listen on.
    QDBusMessage message = QDBusMessage::createSignal(objectPath, serviceName, signal);
    message.setArguments(arguments);
    // Ids are not checked, so signals go out for unknown or already closed ids too, and clients
    // must ignore those themselves.
    _bus.send(message);
}
