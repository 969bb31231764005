#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>

#include <optional>

// The Settings interface of a desktop portal (org.freedesktop.portal.Desktop) on the
// private session bus, on a connection of its own. It knows one setting, the appearance's
// color-scheme, and announces its changes as a portal does.
class FakeDesktopPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakeDesktopPortal(std::optional<uint> colorScheme);
    ~FakeDesktopPortal() override;

    bool isRegistered() const { return _registered; }

    // Changes color-scheme and announces it.
    void setColorScheme(uint colorScheme);
    // Announces a setting change as the portal would, for any namespace and key.
    void announce(const QString& settingNamespace, const QString& key, uint value);

public slots:
    // As the portal answers: the value wrapped in a second variant.
    QDBusVariant Read(const QString& settingNamespace, const QString& key);

private:
    QDBusConnection _bus;
    bool _registered = false;
    std::optional<uint> _colorScheme;
};

// Sends a SettingChanged signal that claims to come from the portal, from a connection
// that does not own the portal's name.
void sendSpoofedSettingChanged(uint colorScheme);
