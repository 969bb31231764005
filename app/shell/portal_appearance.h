#pragma once

#include "engine/platform_appearance.h"

#include <QDBusConnection>

#include <optional>

class QDBusPendingCallWatcher;
class QDBusVariant;

// The desktop's light or dark preference as the desktop portal publishes it (setting
// "color-scheme" in the namespace "org.freedesktop.appearance": 1 prefers dark, 2 prefers
// light), followed through the portal's SettingChanged signal. Where no portal answers,
// or it states no preference, the lightness of the application palette decides.
//
// The portal is asked without waiting, so start-up does not wait for it; the palette
// answers until the portal does.
class PortalAppearance : public PlatformAppearance {
    Q_OBJECT
public:
    explicit PortalAppearance(QDBusConnection bus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);
    ~PortalAppearance() override;

    bool isDark() const override;

    // The portal's value of the setting as isDark() reads it: true dark, false light,
    // none for no preference or anything unknown.
    static std::optional<bool> prefersDark(const QVariant& colorScheme);

private slots:
    void _onSettingChanged(const QString& settingNamespace, const QString& key,
                           const QDBusVariant& value);

private:
    void _onReadFinished(QDBusPendingCallWatcher* call);
    void _setPortalPreference(std::optional<bool> prefersDark);

    QDBusConnection _bus;
    std::optional<bool> _portalPrefersDark;
    // A change signal that arrived before the first answer wins over that answer.
    bool _changeSeen = false;
};
