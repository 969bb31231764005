/*
 * Answers desktop-notification calls on a session-bus connection opened per counter, and records
 * only a running count and the clock reading of the latest Notify. The constructor registers the
 * object and then claims the well-known name, and the destructor releases both in reverse order
 * before closing the connection. The clock is held by reference, so the caller's timer must
 * outlive the counter.
 */
#include "bench/notification_counter.h"

namespace {
// Each counter has a connection of its own, so that one ending does not take the next.
QString connectionName() {
    static int made = 0;
    // The number is kept for the whole process, so the first counter gets suffix 1 and the second
    // suffix 2, and each connectToBus opens a fresh connection.
    return QStringLiteral("bench-notification-counter-%1").arg(++made);
}
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
}  // namespace

NotificationCounter::NotificationCounter(const QElapsedTimer& clock)
    : _clock(clock),
      _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName())) {
    // && stops early, so the name is not requested when the object could not be registered.
    _registered = _bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
                  _bus.registerService(kService);
}

NotificationCounter::~NotificationCounter() {
    _bus.unregisterService(kService);
    _bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(_bus.name());
}

uint NotificationCounter::Notify(const QString&, uint, const QString&, const QString&,
                                 const QString&, const QStringList&, const QVariantMap&, int) {
    // Nanoseconds divided by 1e6 keep fractions of a millisecond.
    _lastArrivalMs = double(_clock.nsecsElapsed()) / 1e6;
    // Ids run 1, 2, 3, and so on. replacesId is ignored, so every call gets a new id.
    return uint(++_count);
}

QStringList NotificationCounter::GetCapabilities() {
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

void NotificationCounter::CloseNotification(uint) {}

QString NotificationCounter::GetServerInformation(QString& vendor, QString& version,
                                                  QString& specVersion) {
    vendor = QStringLiteral("bench");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("bench");
}
