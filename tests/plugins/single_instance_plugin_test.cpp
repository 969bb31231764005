// The single-instance plug-in's names, and the plug-in where there is no session bus. On a
// session bus it is tested on the private desktop.
#include "plugins/single_instance_plugin.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace {

// A connection to no bus: these tests must not reach the session bus of the desktop they
// run on.
class SingleInstanceWithoutBus : public ::testing::Test {
protected:
    ~SingleInstanceWithoutBus() override { QDBusConnection::disconnectFromBus(connectionName); }

    const QString connectionName = QStringLiteral("no-session-bus");
    const QDBusConnection noBus =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), connectionName);
};

TEST_F(SingleInstanceWithoutBus, TheBusNameAndObjectPathComeFromTheProgramsId) {
    EXPECT_EQ(
        SingleInstancePlugin::programId(QStringLiteral("tesmarin.com"), QStringLiteral("Brevlok")),
        QStringLiteral("com.tesmarin.Brevlok"));
    SingleInstancePlugin plugin(QStringLiteral("com.tesmarin.Brevlok"), noBus);
    EXPECT_EQ(plugin.busName(), QStringLiteral("com.tesmarin.Brevlok"));
    EXPECT_EQ(plugin.objectPath(), QStringLiteral("/com/tesmarin/Brevlok"));
    // A '-' may stand in a bus name, not in an object path.
    SingleInstancePlugin dashed(QStringLiteral("org.example.call-popup"), noBus);
    EXPECT_EQ(dashed.objectPath(), QStringLiteral("/org/example/call_popup"));
}

QCoro::Task<> claimOnce(SingleInstance& instance) {
    std::function<void()> onActivate = [] {};
    (void)co_await instance.claim(std::move(onActivate));
}

TEST_F(SingleInstanceWithoutBus, ClaimingAndAskingFail) {
    ASSERT_FALSE(noBus.isConnected());
    SingleInstancePlugin plugin(QStringLiteral("com.tesmarin.Brevlok"), noBus);
    const std::optional<QString> claimFailure = runTask(claimOnce(plugin));
    ASSERT_TRUE(claimFailure.has_value());
    EXPECT_TRUE(claimFailure->startsWith(QStringLiteral("No D-Bus session bus: ")))
        << claimFailure->toStdString();
    const std::optional<QString> askFailure = runTask(plugin.activateRunning());
    ASSERT_TRUE(askFailure.has_value());
    EXPECT_TRUE(askFailure->startsWith(QStringLiteral("No D-Bus session bus: ")));
}

}  // namespace
