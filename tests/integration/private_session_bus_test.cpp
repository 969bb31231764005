// The private desktop's session bus starts nothing installed on the machine: a
// notification daemon or a desktop portal started by the bus would answer the tests in
// place of the stand-ins they start themselves.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QStringList>

#include <gtest/gtest.h>

TEST(PrivateSessionBus, CanStartNoServiceButItsOwn) {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    ASSERT_NE(bus, nullptr) << "no private session bus";
    // ListActivatableNames: what the bus would start on demand.
    const QDBusReply<QStringList> names = bus->activatableServiceNames();
    ASSERT_TRUE(names.isValid()) << names.error().message().toStdString();
    EXPECT_EQ(names.value().join(QStringLiteral(", ")).toStdString(), "org.freedesktop.DBus");
}
