/*
 * Decides whether the app should look dark, preferring the desktop portal's "color-scheme" setting
 * and otherwise the palette. The constructor subscribes to the portal's SettingChanged signal and
 * starts an asynchronous Read of the setting. Both the signal and the Read reply pass through
 * prefersDark and then _setPortalPreference. isDark uses the stored portal answer when there is
 * one and otherwise compares the palette's lightness. changed is emitted only when the effective
 * answer flips, so a portal value that agrees with the palette makes no signal. Once a change
 * signal has been seen, a later Read reply is dropped.
 */
#include "app/shell/portal_appearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// The portal's Read wraps the value in a second variant; take off every layer.
QVariant unwrap(QVariant value) {
    // A plain uint passes through untouched; a variant inside a variant loses both layers.
    while (value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

// Dark when the window background is darker than its text: for example, a window lightness of 30
// with text at 220 counts as dark.
bool paletteIsDark() {
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

}  // namespace

PortalAppearance::PortalAppearance(QDBusConnection bus, QObject* parent) : _bus(std::move(bus)) {
    setParent(parent);
    // Without a bus there is no signal and no Read: _portalPrefersDark stays empty and the palette
    // decides for the object's whole life.
    if (!_bus.isConnected()) {
        return;
    }
    // The signal is taken only from the name's owner: no other peer can recolour the app.
    // Qt 6.4 finds the slot's argument type by name only once it is registered; without
    // that the connection silently fails.
    qRegisterMetaType<QDBusVariant>();
    _bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(_onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << kNamespace << kKey;
    // The watcher has this object as its parent, so it goes with the object if no reply ever
    // comes; otherwise the slot deletes it.
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalAppearance::_onReadFinished);
}

PortalAppearance::~PortalAppearance() = default;

std::optional<bool> PortalAppearance::prefersDark(const QVariant& colorScheme) {
    bool ok = false;
    // A value that cannot be read as an unsigned number gives none. Reading numbers: 0 (no
    // preference) or any value past 2 also gives none, 1 gives true, 2 gives false.
    const uint value = unwrap(colorScheme).toUInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    if (value == 1) {
        return true;
    }
    if (value == 2) {
        return false;
    }
    return std::nullopt;
}

bool PortalAppearance::isDark() const {
    // The argument of value_or is evaluated on every call, so the fallback follows the current
    // palette.
    return _portalPrefersDark.value_or(paletteIsDark());
}

void PortalAppearance::_onReadFinished(QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // A failed Read leaves the preference as it is, which is normally still empty.
    if (reply.isError() || _changeSeen) {
        return;
    }
    _setPortalPreference(prefersDark(reply.argumentAt(0)));
}

void PortalAppearance::_onSettingChanged(const QString& settingNamespace, const QString& key,
                                         const QDBusVariant& value) {
    if (settingNamespace != kNamespace || key != kKey) {
        return;
    }
    _changeSeen = true;
    _setPortalPreference(prefersDark(value.variant()));
}

void PortalAppearance::_setPortalPreference(std::optional<bool> prefersDark) {
    // The answer before and after is compared, not the stored values. For example, if the palette
    // is already dark and the portal reports 1, nothing is emitted.
    const bool wasDark = isDark();
    _portalPrefersDark = prefersDark;
    if (isDark() != wasDark) {
        emit changed();
    }
}
