// Start-up, the wiring of tray, hotkey and window callbacks, Quit and disposal.
#include "tests/shell/root_fixture.h"
#include "tests/support/loopback_ws_server.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <optional>

namespace {

using StartUp = RootFixture;

// With no configuration the window is placed and then kept hidden, the tray is set up with a
// Disconnected tooltip and the main page is current.
TEST_F(StartUp, ByDefaultStartsInTheTrayWithTheWindowPlacedAndHidden) {
    start();
    EXPECT_TRUE(log.contains("[Window] Starting minimized to tray"));
    EXPECT_TRUE(log.contains("[Window] Setting position to: (1040.0, 60.0)"));
    EXPECT_EQ(window.position, QPointF(1040, 60));
    EXPECT_FALSE(window.visible);
    EXPECT_FALSE(controller().isVisible());
    EXPECT_TRUE(tray.isSetUp);
    EXPECT_EQ(tray.toolTip, "Tesmarin Brevlok - Disconnected");
    EXPECT_EQ(pageShown(), "main");

    // Start registers the system-wide Meta+Shift+P hotkey under the identifier the state holds.
    const HotKey& hotKey = root->state().hotKey();
    EXPECT_EQ(hotKey.key, PhysicalKey::keyP);
    EXPECT_EQ(hotKey.modifiers, QList({HotKeyModifier::meta, HotKeyModifier::shift}));
    EXPECT_EQ(hotKey.scope, HotKeyScope::system);
    EXPECT_TRUE(hotkeys.registered.contains(hotKey.identifier));

    // The first press slides the window in, with focus.
    ASSERT_TRUE(pressHotkey());
    finishSlides();
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);
    EXPECT_EQ(window.position, QPointF(1040, 60));
    ASSERT_TRUE(pressHotkey());
    finishSlides();
    EXPECT_FALSE(window.visible);
}

TEST_F(StartUp, NotMinimisedItShowsAndFocusesTheWindowInPlaceWithoutASlide) {
    // With start_minimized false the window is put at its place in one move, shown and focused
    // last, and always-on-top is left alone, unlike a slide without focus.
    start(Json{{"start_minimized", false}});
    EXPECT_TRUE(log.contains("[Window] Showing window at position: (1040.0, 60.0)"));
    EXPECT_EQ(window.calls.filter("setPosition"), QStringList{"setPosition(1040.0, 60.0)"});
    EXPECT_EQ(window.calls.mid(window.calls.size() - 2), QStringList({"show", "focus"}));
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);
    EXPECT_FALSE(window.calls.filter("setAlwaysOnTop").size()) << "always-on-top untouched";
    EXPECT_TRUE(controller().isVisible());
}

// Without a tray host nothing but the window reaches the settings, so it comes in at
// start with them whatever the configuration says, slid in without taking the keyboard.
class StartUpWithoutTrayHost : public RootFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(StartUpWithoutTrayHost, SlidesTheWindowInWithTheSettingsWithoutFocus) {
    const bool startMinimized = GetParam();
    tray.hostRunning = false;
    // Each parameter value runs the same start, showing that start_minimized has no effect when no
    // tray host runs.
    start(Json{{"start_minimized", startMinimized}});
    EXPECT_TRUE(
        log.contains("[TrayManager] No system tray is running; the icon appears when one starts"));
    EXPECT_FALSE(log.contains("[TrayManager] System tray initialized"));
    EXPECT_FALSE(log.contains("[Window] Starting minimized to tray"));
    EXPECT_TRUE(log.linesStartingWith("[Window] Showing window at position").isEmpty());
    EXPECT_TRUE(tray.isSetUp) << "the icon waits for a tray host";

    // The slide in is left running by start() and finished here; it ends at the placed point
    // without focus and keeps the window on top.
    finishSlides();
    EXPECT_TRUE(log.contains("[Window] slideWindowIn complete, position=(1040.0, 60.0)"));
    EXPECT_TRUE(window.visible);
    EXPECT_FALSE(window.focused);
    EXPECT_FALSE(window.calls.contains("focus"));
    EXPECT_TRUE(window.alwaysOnTop);
    EXPECT_EQ(window.position, QPointF(1040, 60));
    EXPECT_TRUE(controller().isVisible());
    EXPECT_EQ(pageShown(), "settings");
    ASSERT_TRUE(settingsPage.has_value());
    EXPECT_EQ(settingsPage->config, appState().config()) << "the configuration read at start";

    // The icon, once a tray host shows it, toggles the window as usual.
    tray.sendEvent("click");
    finishSlides();
    EXPECT_FALSE(window.visible);
}

INSTANTIATE_TEST_SUITE_P(MinimisedOrNot, StartUpWithoutTrayHost, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "startMinimized" : "notMinimized";
                         });

TEST_F(StartUp, TheHotkeyIdentifierIsARandomVersionFourUuid) {
    start();
    const QString first = root->state().hotKey().identifier;
    // The pattern pins the version digit to 4 and the variant digit to 8, 9, a or b, in lower case
    // only.
    const QRegularExpression uuidV4(
        "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    EXPECT_TRUE(uuidV4.match(first).hasMatch()) << first.toStdString();
    // A second root, never started, draws its own identifier, so the value is not a fixed one.
    DorvaneApp second(platform());
    EXPECT_NE(second.state().hotKey().identifier, first);
}

// One start-up step is made to fail per case; the test checks that its failure is logged, that
// only its own effect is missing and that the final minimise step still runs.
enum class BrokenStep { tray, hotkey, windowPlacement, webSocketUrl };

class FailingStartUpStep : public RootFixture, public ::testing::WithParamInterface<BrokenStep> {};

TEST_P(FailingStartUpStep, IsLoggedAndTheLaterStepsStillRun) {
    std::optional<Json> config;
    QString failureLine;
    switch (GetParam()) {
        case BrokenStep::tray:
            tray.failSetupWith = "no tray host";
            failureLine = "[TrayManager] Error initializing tray: no tray host";
            break;
        case BrokenStep::hotkey:
            hotkeys.failRegisterWith = "Super+Shift+P is already taken by another program";
            failureLine =
                "[App] Start-up step failed: hotkey: Super+Shift+P is already taken by "
                "another program";
            break;
        case BrokenStep::windowPlacement:
            window.failWith = "no window";
            failureLine = "[App] Start-up step failed: window placement: no window";
            break;
        case BrokenStep::webSocketUrl:
            config = Json{{"threecx_ws_url", "ws://[bad"}, {"my_extension", "101"}};
            // Only the prefix is matched; the reason after it is not fixed by the test.
            failureLine = "[WS] Connection error: ";
            break;
    }
    start(config);
    EXPECT_FALSE(log.linesStartingWith(failureLine).isEmpty())
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(tray.isSetUp, GetParam() != BrokenStep::tray);
    EXPECT_EQ(hotkeys.registered.contains(root->state().hotKey().identifier),
              GetParam() != BrokenStep::hotkey);
    EXPECT_EQ(window.position,
              GetParam() == BrokenStep::windowPlacement ? QPointF() : QPointF(1040, 60));
    EXPECT_TRUE(log.contains("[Window] Starting minimized to tray")) << "the last step ran";
}

INSTANTIATE_TEST_SUITE_P(EachStep, FailingStartUpStep,
                         ::testing::Values(BrokenStep::tray, BrokenStep::hotkey,
                                           BrokenStep::windowPlacement, BrokenStep::webSocketUrl));

TEST_F(StartUp, TheTooltipShowsTheStatusReachedDuringStartUpAndFollowsIt) {
    LoopbackWsServer server;
    start(Json{{"threecx_ws_url", server.url().toString().toStdString()}, {"my_extension", "101"}});
    // The first two tooltips show the status passing from Disconnected to Connecting... during
    // start; qWaitFor then spins the event loop until the socket connects.
    EXPECT_EQ(tray.toolTips.mid(0, 2),
              QStringList({"Tesmarin Brevlok - Disconnected", "Tesmarin Brevlok - Connecting..."}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return appState().isConnected(); }));
    EXPECT_EQ(tray.toolTip, "Tesmarin Brevlok - Connected");
}

TEST_F(StartUp, TheTrayEntriesReachTheWindowTheStateAndQuit) {
    start();
    tray.sendEvent("click");
    finishSlides();
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(tray.choose("Show Window"));
    finishSlides();
    EXPECT_FALSE(window.visible) << "Show Window toggles, so it hides a shown window";

    // The test entry feeds a call for 0412345678 into the state as if it came from the server.
    EXPECT_TRUE(tray.choose("Test: Simulate Call"));
    ASSERT_TRUE(appState().currentCall().has_value());
    EXPECT_EQ(appState().currentCall()->phoneNumber(), "0412345678");

    EXPECT_TRUE(tray.choose("Quit"));
    // Quit releases the hotkey exactly once and ends with status 0, as recorded by the fake exit.
    EXPECT_EQ(hotkeys.unregisterCalls, 1);
    EXPECT_FALSE(hotkeys.registered.contains(root->state().hotKey().identifier));
    EXPECT_EQ(exitStatuses, QList{0});
}

TEST_F(StartUp, QuitEndsOnlyOnceTheLastCallIsInTheHistoryFile) {
    start(Json{{"call_alert_mode", "window"}});
    const QString historyPath = directories.supportPath + "/call_history.json";
    std::optional<QByteArray> historyAtExit;
    // atExit runs when the fake exit is called, so it captures the history file as it was then; an
    // absent file gives an empty value, which still marks that exit happened.
    atExit = [&] { historyAtExit = QFile::exists(historyPath) ? contentOf(historyPath) : ""; };

    // Quit right after the call: its history is still on its way to the disk.
    EXPECT_TRUE(tray.choose("Test: Simulate Call"));
    ASSERT_EQ(appState().callHistory().size(), 1);
    EXPECT_TRUE(tray.choose("Quit"));
    EXPECT_EQ(exitStatuses, QList{0});
    ASSERT_TRUE(historyAtExit.has_value());
    EXPECT_TRUE(historyAtExit->contains("0412345678")) << historyAtExit->toStdString();
    finishSlides();  // the call's slide, left running by the fake exit
}

TEST_F(StartUp, QuitEndsWithStatusZeroAlsoWhenTheHotkeyCannotBeReleased) {
    start();
    // Only the unregister is made to fail; the log is cleared so the failure line must be the only
    // line Quit writes.
    hotkeys.failUnregisterWith = "X server gone";
    log.clear();
    EXPECT_TRUE(tray.choose("Quit"));
    EXPECT_EQ(log.lines(), QStringList{"[App] Failed to unregister the hotkey: X server gone"});
    EXPECT_EQ(exitStatuses, QList{0});
}

TEST_F(StartUp, TheStateWindowCallbacksSlideTheWindowInWithAndWithoutFocus) {
    start();
    // onShowWindow slides in without focus and keeps the window on top; the close request then
    // slides it out and clears always-on-top.
    appState().onShowWindow();
    finishSlides();
    EXPECT_TRUE(window.visible);
    EXPECT_FALSE(window.focused);
    EXPECT_TRUE(window.alwaysOnTop);

    window.requestClose();
    finishSlides();
    EXPECT_FALSE(window.visible) << "a close request hides to the tray";
    EXPECT_FALSE(window.alwaysOnTop);

    appState().onShowWindowWithFocus();
    finishSlides();
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);
}

TEST_F(StartUp, DisposalReleasesHotkeyWindowListenerStateAndTray) {
    start();
    ASSERT_EQ(window.listeners.size(), 1);
    // Destroying the root without Quit releases the hotkey, removes its window listener and
    // destroys the tray once, and never exits.
    root.reset();
    EXPECT_TRUE(hotkeys.registered.isEmpty());
    EXPECT_TRUE(window.listeners.isEmpty());
    EXPECT_EQ(tray.destroys, 1);
    EXPECT_TRUE(exitStatuses.isEmpty());
}

}  // namespace
