/*
 * Stands in for the desktop portal's Settings interface on a named connection of its own to the
 * session bus. Read serves one appearance setting, and SettingChanged signals are broadcast when
 * the test changes it. The constructor registers the object and then the well-known name, and the
 * destructor undoes both before it drops the connection. A separate helper sends the same signal
 * from a connection that never owns the portal's name.
 */
#include "tests/integration/fake_desktop_portal.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interfaceName = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString connectionName = QStringLiteral("fake-desktop-portal");

// The value goes out wrapped in a variant, after the namespace and key, in the argument order of
// the portal's SettingChanged signal.
QDBusMessage settingChanged(const QString& settingNamespace, const QString& key, uint value) {
    QDBusMessage message =
        QDBusMessage::createSignal(objectPath, interfaceName, QStringLiteral("SettingChanged"));
    message << settingNamespace << key << QVariant::fromValue(QDBusVariant(value));
    return message;
}
}  // namespace

FakeDesktopPortal::FakeDesktopPortal(std::optional<uint> colorScheme)
    : _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)),
      _colorScheme(colorScheme) {
    // Each step runs only if the one before it succeeded, and _registered is false if any step
    // fails; the object is exported before the name is taken, so a caller that finds the name also
    // finds the object.
    _registered = _bus.isConnected() &&
                  _bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots) &&
                  _bus.registerService(serviceName);
}

FakeDesktopPortal::~FakeDesktopPortal() {
    _bus.unregisterService(serviceName);
    _bus.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(connectionName);
}

QDBusVariant FakeDesktopPortal::Read(const QString& settingNamespace, const QString& key) {
    // Any other namespace or key, or a portal built without a scheme, gets the portal's NotFound
    // error; the empty variant returned after sendErrorReply is not what the caller receives.
    if (settingNamespace != appearanceNamespace || key != colorSchemeKey || !_colorScheme) {
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("Requested setting not found"));
        return {};
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(*_colorScheme)));
}

void FakeDesktopPortal::setColorScheme(uint colorScheme) {
    _colorScheme = colorScheme;
    announce(appearanceNamespace, colorSchemeKey, colorScheme);
}

void FakeDesktopPortal::announce(const QString& settingNamespace, const QString& key, uint value) {
    _bus.send(settingChanged(settingNamespace, key, value));
    // A round trip: the bus daemon has routed the signal once the answer is back.
    _bus.interface()->isServiceRegistered(serviceName);
}

// The signal comes from a fresh connection that owns no name, so a receiver that compares the
// sender with the portal's name owner can tell it apart from announce.
void sendSpoofedSettingChanged(uint colorScheme) {
    const QString name = QStringLiteral("spoofer");
    {
        QDBusConnection spoofer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        spoofer.send(settingChanged(appearanceNamespace, colorSchemeKey, colorScheme));
        // Same round trip as in announce, so the signal has been routed before the connection goes
        // away.
        spoofer.interface()->isServiceRegistered(serviceName);
    }
    // The inner scope drops the last local handle first, and only then is the named connection
    // closed.
    QDBusConnection::disconnectFromBus(name);
}
