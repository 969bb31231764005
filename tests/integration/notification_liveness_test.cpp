// The application state with the real notification plug-in, against notification servers
// on the private bus that misbehave: one that never answers, one that never reports a
// notification closed.
#include "app/state/app_state.h"
#include "plugins/desktop_notifications_plugin.h"
#include "tests/integration/fake_notification_server.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform_appearance.h"
#include "tests/support/fake_standard_directories.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_http_server.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class NotificationLiveness : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRegistered()) << "no private session bus";
        putConfig();
        state =
            std::make_unique<AppState>(AppState::Platform{directories, plugin, appearance, clock});
        state->onShowWindow = [this] { ++windowsSlidIn; };
        state->onShowWindowWithFocus = [this] { ++windowsBrought; };
        state->initialize();
    }

    // Notifications only, and a context server; no call-event connection is needed for
    // simulated calls.
    void putConfig() {
        QDir().mkpath(directories.supportPath);
        QFile file(directories.supportPath + QStringLiteral("/config.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Json{
            {"api_base_url", http.url().toString().toStdString()},
            {"api_key", "key-0123456789abcdef"},
            {"call_alert_mode", "notification"}}.dump()));
    }

    LogCapture log;
    FakeClock clock;
    FakeStandardDirectories directories;
    FakePlatformAppearance appearance;
    FakeNotificationServer server;
    DesktopNotificationsPlugin plugin;
    LoopbackHttpServer http;
    std::unique_ptr<AppState> state;
    int windowsSlidIn = 0;
    int windowsBrought = 0;
};

TEST_F(NotificationLiveness, AServerThatNeverAnswersHoldsTheCallForTwoSecondsAtMost) {
    server.stopAnswering();
    state->simulateIncomingCall(QStringLiteral("0298765432"));

    // The bus's own limit is 25 seconds; the lookup must not wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.requestCount() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->callHistory().size() == 1; }, 5000));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(
        log.linesStartingWith(QStringLiteral("[Notification] ERROR showing notification: ")).size(),
        1);
    // The call is not left unseen: the window comes in the notification's place.
    EXPECT_EQ(windowsSlidIn, 1);
}

TEST_F(NotificationLiveness, OnlyTheFiftyNewestNotificationsAreRememberedForTheirClicks) {
    for (int call = 0; call < 200; ++call) {
        state->simulateIncomingCall(QStringLiteral("0400%1").arg(call, 6, 10, QLatin1Char('0')));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == call + 1; }, 5000));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return log.linesStartingWith(QStringLiteral("[Notification] Shown: ")).size() == 200;
        },
        5000));
    EXPECT_EQ(plugin.rememberedCount(), DesktopNotificationsPlugin::maxRemembered);
    EXPECT_EQ(windowsSlidIn, 0);  // every call was announced by its notification

    // The fake server numbers its notifications from 42.
    const uint newest = 42 + 199;
    server.invokeAction(newest, QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowsBrought == 1; }, 5000));

    const uint forgotten = 42;
    server.invokeAction(forgotten, QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return log.contains(
                QStringLiteral("[Notification] Click on a notification no longer remembered: 42"));
        },
        5000));
    EXPECT_EQ(windowsBrought, 1);
}

}  // namespace
