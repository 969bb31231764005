// The desktop's appearance read from a stand-in desktop portal on the private session bus.
#include "app/shell/portal_appearance.h"
#include "tests/integration/fake_desktop_portal.h"

#include <QApplication>
#include <QDBusVariant>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr uint kNoPreference = 0;
constexpr uint kPreferDark = 1;
constexpr uint kPreferLight = 2;

// Sees the portal's SettingChanged signals on the application's own bus connection, so
// that a test knows when everything the bus sent before has been delivered.
class SettingChangedWatcher : public QObject {
    Q_OBJECT
public:
    // The string-based SLOT connection needs QDBusVariant registered as a metatype before its
    // signature can be matched.
    SettingChangedWatcher() {
        qRegisterMetaType<QDBusVariant>();
        QDBusConnection::sessionBus().connect(
            QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"),
            this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    }
    // Namespaces of the signals received, in order of arrival.
    QStringList namespaces;

public slots:
    void onSettingChanged(const QString& settingNamespace, const QString&, const QDBusVariant&) {
        namespaces.append(settingNamespace);
    }
};

// Every switch of the portal's scheme must produce exactly one changed signal, so the counts run
// 1, 2, 3, 4 in step.
TEST(PortalAppearance, FollowsThePortalsColorScheme) {
    FakeDesktopPortal portal(kPreferDark);
    ASSERT_TRUE(portal.isRegistered());
    PortalAppearance appearance;
    QSignalSpy changes(&appearance, &PlatformAppearance::changed);
    // isDark turns true only when the portal's reply arrives, so the test polls instead of reading
    // it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark(); }))
        << "the portal's answer to the first read";
    EXPECT_EQ(changes.count(), 1);

    portal.setColorScheme(kPreferLight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() == 2; }));
    EXPECT_FALSE(appearance.isDark());

    portal.setColorScheme(kPreferDark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() == 3; }));
    EXPECT_TRUE(appearance.isDark());

    // No preference: the palette (light on this desktop) decides.
    portal.setColorScheme(kNoPreference);
    // Switching from dark to no preference changes the result, because the palette gives light, so
    // a fourth signal is due.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() == 4; }));
    EXPECT_FALSE(appearance.isDark());
}

TEST(PortalAppearance, WithoutAPortalThePalettesLightnessDecides) {
    const QPalette original = QApplication::palette();
    PortalAppearance appearance;
    EXPECT_FALSE(appearance.isDark());

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    // The window colour is dark and the text is light, so the palette reads as dark. The original
    // palette is put back afterwards so later tests see it again; an EXPECT failure does not skip
    // that restore.
    QApplication::setPalette(dark);
    EXPECT_TRUE(appearance.isDark());
    QApplication::setPalette(original);
}

TEST(PortalAppearance, TakesChangesOnlyFromThePortalAndOnlyForTheColorScheme) {
    FakeDesktopPortal portal(kPreferLight);
    ASSERT_TRUE(portal.isRegistered());
    SettingChangedWatcher watcher;
    PortalAppearance appearance;
    QSignalSpy changes(&appearance, &PlatformAppearance::changed);

    // None of these four signals may move the appearance. The first comes from
    // sendSpoofedSettingChanged rather than from the portal, the second names a key other than
    // color-scheme, and the third uses another namespace.
    sendSpoofedSettingChanged(kPreferDark);
    portal.announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                    kPreferDark);
    portal.announce(QStringLiteral("org.kde.kdeglobals"), QStringLiteral("color-scheme"),
                    kPreferDark);
    // The bus delivers signals in order, so once the watcher sees this marker, every signal sent
    // earlier has also reached the appearance object.
    portal.announce(QStringLiteral("marker"), QStringLiteral("marker"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.namespaces.contains("marker"); }));

    EXPECT_FALSE(appearance.isDark());
    EXPECT_EQ(changes.count(), 0);
}

}  // namespace

#include "portal_appearance_test.moc"
