/*
 * Drives a real MainScreen built on the AppStateFixture's state, with fakes for the window, URL
 * opener, appearance and clock. The tests cover a call's lookup, popup and dismissal, the history
 * clock, retry, history rows, the add-name dialog, the window buttons, reconnecting, teardown
 * during a notification round and the desktop appearance. Each test starts the state before
 * showScreen because MainScreen is built on *state. Widgets are found by object name, and every
 * click is followed by processEvents so the screen's handlers and the state's listeners have run
 * before the next check.
 */
#include "app/main_screen/main_screen.h"
#include "app/main_screen/add_name_dialog.h"

#include "tests/main_screen/screen_test_helpers.h"
#include "tests/state/app_state_fixture.h"
#include "tests/support/fake_url_opener.h"
#include "tests/support/fake_window_control.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// The main screen on a state wired to the loopback servers.
class MainScreenTest : public AppStateFixture {
protected:
    // fadeMilliseconds is a static shared by every test, so it is zeroed here to show the dialog
    // without a fade and set back in the destructor.
    MainScreenTest() { AddNameDialog::fadeMilliseconds = 0; }
    ~MainScreenTest() override {
        // The screen is destroyed first, so anything it still shows is torn down while the fade is
        // still zero; only then is the static restored for other tests.
        screen.reset();
        AddNameDialog::fadeMilliseconds = 150;
    }

    // The fixed 380x640 size gives each test the same layout for its clicks and pixel positions,
    // and processEvents lets show and layout finish before the first check.
    void showScreen() {
        screen = std::make_unique<MainScreen>(
            *state, MainScreen::Platform{urlOpener, window, appearance, clock});
        screen->resize(380, 640);
        screen->show();
        QApplication::processEvents();
    }

    // isVisible is false whenever the widget or any ancestor is hidden, so this reports what the
    // user can actually see.
    bool shown(const char* name) { return child(screen.get(), name)->isVisible(); }
    QString text(const char* name) { return child<QLabel>(screen.get(), name)->text(); }
    void click(const char* name) {
        // Clicks land 8 pixels in from the top-left corner, which stays inside even small buttons.
        QTest::mouseClick(child(screen.get(), name), Qt::LeftButton, {}, QPoint(8, 8));
        QApplication::processEvents();
    }

    FakeWindowControl window;
    std::shared_ptr<FakeUrlOpener> urlOpener = std::make_shared<FakeUrlOpener>();
    std::unique_ptr<MainScreen> screen;
};

TEST_F(MainScreenTest, ACallShowsThePopupAndDismissReturnsToTheIdleView) {
    startConnected();
    showScreen();
    EXPECT_TRUE(shown("statusGroup"));
    EXPECT_EQ(text("statusText"), "Connected to #101");

    // The caller is registered with the loopback server before the call arrives, so the lookup
    // returns a customer and the popup replaces the status group.
    knowCaller("0298765432", "Ann Smith");
    sendCall("0298765432");
    ASSERT_TRUE(waitForLookupEnd());
    EXPECT_FALSE(shown("statusGroup"));
    EXPECT_EQ(text("customerName"), "Ann Smith");

    click("dismissButton");
    EXPECT_FALSE(state->showPopup());
    EXPECT_TRUE(shown("statusGroup"));
    // The call is in the history now, which the idle view shows.
    ASSERT_EQ(screen->findChildren<QWidget*>("historyRow").size(), 1);
}

TEST_F(MainScreenTest, HistoryTimesMoveOnlyWhileTheIdleViewIsOnScreen) {
    start(std::nullopt);
    showScreen();
    state->simulateIncomingCall("0298765432");
    ASSERT_TRUE(waitForLookupEnd());
    // The popup's dismissal alone: the popup hides the idle view.
    EXPECT_EQ(clock.pendingTimers(), 1);
    EXPECT_EQ(clock.nextTimerInterval(), std::chrono::seconds(30));

    click("dismissButton");
    EXPECT_EQ(text("historyTime"), "Just now");
    EXPECT_EQ(clock.pendingTimers(), 1);
    clock.advance(std::chrono::minutes(5));
    EXPECT_EQ(text("historyTime"), "5m ago");

    screen->hide();  // closed to the tray
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(std::chrono::hours(3));
    EXPECT_EQ(text("historyTime"), "5m ago");
    screen->show();
    EXPECT_EQ(text("historyTime"), "3h ago");
    EXPECT_EQ(clock.nextTimerInterval(), std::chrono::minutes(55)) << "when it reads 4h ago";
}

TEST_F(MainScreenTest, RetryFetchesAgainThroughTheState) {
    startConnected();
    showScreen();
    // A 500 answer for the lookup puts the popup in its error view; the server is then taught the
    // caller so that the retry can succeed.
    http.respond(contextPath("0298765432"), 500, "Internal Server Error", "{}");
    sendCall("0298765432");
    ASSERT_TRUE(waitForLookupEnd());
    ASSERT_TRUE(shown("errorView"));
    EXPECT_EQ(text("errorText"),
              "ContextApiException: API error: Internal Server Error (status: 500)");

    knowCaller("0298765432", "Ann Smith");
    click("retryButton");
    // Retry goes through the state and the network, so the test waits for the context view instead
    // of checking at once.
    ASSERT_TRUE(waitUntil([&] { return shown("contextView"); }));
    EXPECT_EQ(text("customerName"), "Ann Smith");
}

TEST_F(MainScreenTest, AHistoryRowShowsThatCall) {
    // The history file is written before start so the state loads it and the idle view lists
    // exactly one row.
    putFile(
        directories.supportPath + "/call_history.json",
        R"([{"phone_number": "0311111111", "caller_name": "Bo", "timestamp": "2023-11-14T22:00:00.000",
                 "customer_name": "Bo Jones", "customer_url": "https://shop.example/c/9",
                 "orders": [], "calls": []}])");
    start(std::nullopt);
    showScreen();
    auto rows = screen->findChildren<QWidget*>("historyRow");
    ASSERT_EQ(rows.size(), 1);
    QTest::mouseClick(rows[0], Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(state->showPopup());
    EXPECT_EQ(text("customerName"), "Bo Jones");
    EXPECT_TRUE(shown("statsBar"));

    click("customerBlock");
    // Opening the customer's URL goes through the fake opener, which may be reached after the
    // click returns, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return urlOpener->opened.size() == 1; }));
    EXPECT_EQ(urlOpener->opened[0], QUrl("https://shop.example/c/9"));
}

TEST_F(MainScreenTest, AddNameSendsTheNumberOfItsCallAfterThePopupWasDismissed) {
    startConnected();
    showScreen();
    // A context with no customer makes the popup offer the add-name button.
    http.respond(contextPath("0298765432"), 200, "OK",
                 R"({"success": true, "phone_number": "0298765432", "orders": [], "calls": [],
                     "stats": {"total_calls": 0, "avg_sentiment": 0}})");
    http.respond("/api/v1/contacts/quick-add", 200, "OK", R"({"success": true})");
    sendCall("0298765432");
    ASSERT_TRUE(waitForLookupEnd());
    click("addNameButton");
    auto* dialog = child<AddNameDialog>(screen.get(), "addNameDialog");
    ASSERT_NE(dialog, nullptr);

    state->dismissPopup();
    QApplication::processEvents();
    ASSERT_TRUE(dialog->isVisible());  // the dialog does not follow the screen below
    // The padded texts check that name and company are trimmed before sending, and that the phone
    // number comes from the dialog's own call even though the popup is gone.
    child<QLineEdit>(dialog, "nameField")->setText(" Ann ");
    child<QLineEdit>(dialog, "companyField")->setText("Acme ");
    // Earlier requests are cleared so the save request is the only one at index 0.
    http.clearRequests();
    QTest::mouseClick(child(dialog, "saveButton"), Qt::LeftButton);
    ASSERT_TRUE(http.waitForRequests(1));
    EXPECT_EQ(http.requests()[0].path, "/api/v1/contacts/quick-add");
    EXPECT_EQ(Json::parse(http.requests()[0].body.toStdString()),
              (Json{{"phone", "0298765432"}, {"name", "Ann"}, {"company", "Acme"}}));
}

TEST_F(MainScreenTest, WindowButtonsUseTheWindowControl) {
    start(std::nullopt);
    showScreen();
    click("minimizeButton");
    click("closeToTrayButton");
    // A press on the idle header, not a click, is what starts a window drag.
    QTest::mousePress(child(screen.get(), "idleHeader"), Qt::LeftButton, {}, QPoint(20, 20));
    QApplication::processEvents();
    EXPECT_EQ(window.calls, (QStringList{"minimize", "hide", "startDragging"}));

    // From here every window call fails; the screen must stay usable.
    window.failWith = "no window";
    click("minimizeButton");  // a failing window call is logged, nothing breaks
    EXPECT_TRUE(shown("statusGroup"));
}

TEST_F(MainScreenTest, AClickOnTheStatusReconnectsWhileNotConnected) {
    Json config = fullConfig();
    // The WebSocket URL points at a loopback port that refuses connections, so the state never
    // connects.
    config["threecx_ws_url"] = "ws://127.0.0.1:" + std::to_string(refusedLoopbackPort());
    start(config);
    showScreen();
    ASSERT_TRUE(waitUntil([&] { return !state->isConnected() && text("statusText") != ""; }));
    // Waiting until no attempt is in flight keeps a running attempt from adding a log line between
    // the count and the click.
    ASSERT_TRUE(
        waitUntil([&] { return state->connectionStatus() != ConnectionStatus::connecting; }));
    const int attempts = log.linesStartingWith("[WS] Connecting to: ").size();
    click("statusGroup");
    EXPECT_EQ(log.linesStartingWith("[WS] Connecting to: ").size(), attempts + 1);
}

TEST_F(MainScreenTest, AScreenDestroyedWithinARoundOfNotificationsSitsOutTheRest) {
    start(std::nullopt);
    // Registered first, so it runs first in the round.
    bool destroyOnNotification = false;
    // This listener is added before showScreen, so it runs before the screen's own listener in the
    // same round; destroying the screen there means the later listeners of the round must not
    // reach it.
    state->addListener([&] {
        if (destroyOnNotification)
            screen.reset();
    });
    showScreen();
    destroyOnNotification = true;
    state->dismissPopup();
    EXPECT_EQ(screen, nullptr);
}

TEST_F(MainScreenTest, ThePageFollowsTheDesktopAppearance) {
    start(std::nullopt);
    showScreen();
    EXPECT_EQ(screen->palette().color(QPalette::Window), QColor::fromRgba(0xFFFAFAFC));
    // The palette follows the appearance change while shown, without reshowing the screen.
    appearance.setDark(true);
    EXPECT_EQ(screen->palette().color(QPalette::Window), QColor::fromRgba(0xFF0F0F12));
}

}  // namespace
