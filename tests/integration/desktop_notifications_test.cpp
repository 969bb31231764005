// The notification plug-in against a stand-in notification server on the private bus.
#include "plugins/desktop_notifications_plugin.h"
#include "tests/integration/fake_notification_server.h"
#include "tests/support/run_task.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Filled by the callbacks of each notification, so the tests can see what the plug-in reported
// back.
struct Seen {
    int shown = 0;
    int clicks = 0;
    QList<int> actionClicks;
    QList<NotificationCloseReason> closes;
};

class DesktopNotificationsOverDBus : public ::testing::Test {
protected:
    // A failure to own the notification name means there is no private session bus; setup returns
    // an error message when it fails and nothing on success.
    void SetUp() override {
        ASSERT_TRUE(_server.isRegistered()) << "no private session bus";
        ASSERT_FALSE(runTask(_plugin.setup(QStringLiteral("Tesmarin Brevlok"))).has_value());
    }

    // Every notification gets the same identifier and one button; its callbacks capture this, so
    // the fixture has to outlive them.
    DesktopNotification notification(const QString& title, const QString& body) {
        DesktopNotification made;
        made.identifier = QStringLiteral("call_1");
        made.title = title;
        made.body = body;
        made.actions = {
            NotificationAction{QStringLiteral("button"), QStringLiteral("View Details")}};
        made.onShow = [this] { ++_seen.shown; };
        made.onClick = [this] { ++_seen.clicks; };
        made.onClickAction = [this](int index) { _seen.actionClicks.append(index); };
        made.onClose = [this](NotificationCloseReason reason) { _seen.closes.append(reason); };
        return made;
    }

    // Shows one notification and returns the id the server gave it.
    uint show(DesktopNotification made) {
        const qsizetype before = _server.requests().size();
        const std::optional<QString> failure = runTask(_plugin.show(std::move(made)));
        EXPECT_FALSE(failure.has_value()) << failure.value_or(QString()).toStdString();
        EXPECT_EQ(_server.requests().size(), before + 1);
        // This mirrors the fake server's counter, which starts at 41 and is pre-incremented per
        // answered request: after one request the id is 42, after two 43. It holds only while
        // every request is answered.
        return 41 + uint(_server.requests().size());
    }

    FakeNotificationServer _server;
    DesktopNotificationsPlugin _plugin;
    Seen _seen;
};

TEST_F(DesktopNotificationsOverDBus, SendsTheNotificationWithClickAndButtonActions) {
    // The title contains markup characters so that escaping can be checked.
    show(notification(QStringLiteral("Anna <b>&</b> Co"), QStringLiteral("0123 456 789")));

    ASSERT_EQ(_server.requests().size(), 1);
    const FakeNotificationServer::Request& request = _server.requests().first();
    EXPECT_EQ(request.appName, QStringLiteral("Tesmarin Brevlok"));
    EXPECT_EQ(request.replacesId, 0u);
    // Caller names come from outside: markup must show as written.
    EXPECT_EQ(request.summary, QStringLiteral("Anna &lt;b&gt;&amp;&lt;/b&gt; Co"));
    EXPECT_EQ(request.body, QStringLiteral("0123 456 789"));
    // Actions go in key and label pairs: the plain click is keyed "default", and the button is
    // keyed by its index, which comes back to onClickAction as 0.
    EXPECT_EQ(request.actions, QStringList({QStringLiteral("default"), QStringLiteral("Open"),
                                            QStringLiteral("0"), QStringLiteral("View Details")}));
    // -1 leaves the expiry to the server.
    EXPECT_EQ(request.expireTimeout, -1);
    EXPECT_EQ(_seen.shown, 1);
}

TEST_F(DesktopNotificationsOverDBus, ReportsClicksButtonsAndTheCloseReason) {
    const uint first = show(notification(QStringLiteral("Anna"), QStringLiteral("1")));
    const uint second = show(notification(QStringLiteral("Ben"), QStringLiteral("2")));

    // Signals pass through the bus daemon, so each effect is awaited rather than checked right
    // after it is sent.
    _server.invokeAction(first, QStringLiteral("0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return _seen.actionClicks.size() == 1; }));
    EXPECT_EQ(_seen.actionClicks, QList<int>{0});
    _server.invokeAction(second, QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return _seen.clicks == 1; }));

    // Server close codes paired with the reasons the plug-in should report; closing in table order
    // lets the recorded reasons be checked by index.
    const struct {
        uint code;
        NotificationCloseReason reason;
    } closes[] = {{2, NotificationCloseReason::dismissedByUser},
                  {1, NotificationCloseReason::expired}};
    _server.close(first, closes[0].code);
    _server.close(second, closes[1].code);
    ASSERT_TRUE(QTest::qWaitFor([&] { return _seen.closes.size() == 2; }));
    EXPECT_EQ(_seen.closes[0], closes[0].reason);
    EXPECT_EQ(_seen.closes[1], closes[1].reason);

    // A closed notification is forgotten: late or repeated signals reach nobody.
    _server.invokeAction(first, QStringLiteral("default"));
    // A repeated close of second and a close of an id never shown must both be ignored. Signals
    // from one connection arrive in order, so once the close of the third notification is seen,
    // the earlier ones have been delivered too.
    _server.close(second, 3);
    _server.close(999, 1);
    // The fourth request to the server, so its id is 44.
    const uint third = show(notification(QStringLiteral("Cleo"), QStringLiteral("3")));
    // A code outside the ones paired above is reported as unknown.
    _server.close(third, 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return _seen.closes.size() == 3; }));
    EXPECT_EQ(_seen.closes[2], NotificationCloseReason::unknown);
    // Still 1: the default action sent for the closed first notification was dropped.
    EXPECT_EQ(_seen.clicks, 1);
}

// No server owns the notification name here, yet setup still succeeds; only show fails, and onShow
// is never called.
TEST(DesktopNotificationsWithoutServer, ShowFailsWhenNobodyTakesTheNotification) {
    DesktopNotificationsPlugin plugin;
    ASSERT_FALSE(runTask(plugin.setup(QStringLiteral("Tesmarin Brevlok"))).has_value());
    DesktopNotification made;
    bool shown = false;
    made.onShow = [&] { shown = true; };
    const std::optional<QString> failure = runTask(plugin.show(made));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->startsWith(QStringLiteral("The notification service refused")));
    EXPECT_FALSE(shown);
}

}  // namespace
