// The tray manager against a fake tray: tooltip, menu, events and the icon file.
#include "app/services/tray_manager.h"

#include "tests/support/fake_asset_bundle.h"
#include "tests/support/fake_standard_directories.h"
#include "tests/support/fake_tray.h"
#include "tests/support/file_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so the log capture, the fake tray, the asset bundle and
// the directories all exist before the manager that is constructed from them on the line that
// follows them.
class TrayManagerTest : public ::testing::Test {
protected:
    // Sets every callback to record its name.
    void wireAll() {
        // Each callback appends its own name to calls, so a test checks which callbacks ran, and
        // in what order, by comparing one list.
        manager.onToggleWindow = [this] { calls << QStringLiteral("toggle"); };
        manager.onReconnect = [this] { calls << QStringLiteral("reconnect"); };
        manager.onOpenSettings = [this] { calls << QStringLiteral("settings"); };
        manager.onQuit = [this] { calls << QStringLiteral("quit"); };
        // The number is appended to the name, so a test also checks which number the simulate item
        // passed.
        manager.onSimulateCall = [this](const QString& number) {
            calls << QStringLiteral("simulate ") + number;
        };
    }

    // A fatal gtest assertion inside a helper only leaves the helper, so a test that calls this
    // keeps running even when the task did not yield std::nullopt.
    void initialize() { ASSERT_EQ(runTask(manager.initialize()), std::nullopt); }

    // The icon is expected to be copied to this file in the fake temporary directory, and the tray
    // is expected to load it from there.
    QString iconPath() { return directories.temporaryDirectory() + "/tray_icon.png"; }

    LogCapture log;
    FakeTray tray;
    FakeAssetBundle assets;
    FakeStandardDirectories directories;
    TrayManager manager{tray, assets, directories};
    QStringList calls;
};

// No callbacks are wired here. The log order shows that the icon is extracted before the tray is
// set up, and the tooltip starts at the disconnected text before any status update.
TEST_F(TrayManagerTest, SetsUpTheIconFromItsCopyWithTheFirstTooltipMenuAndEvents) {
    initialize();
    EXPECT_TRUE(tray.isSetUp);
    EXPECT_EQ(tray.iconPath, iconPath());
    EXPECT_EQ(contentOf(iconPath()), QByteArray("\x89PNG icon"));
    EXPECT_EQ(tray.toolTip, QStringLiteral("Tesmarin Brevlok - Disconnected"));
    EXPECT_EQ(tray.title, QString());
    EXPECT_TRUE(tray.hasEventHandler());
    EXPECT_EQ(log.lines(), QStringList({"[TrayManager] Icon extracted to: " + iconPath(),
                                        "[TrayManager] Initializing system tray...",
                                        "[TrayManager] System tray initialized",
                                        "[TrayManager] Context menu set",
                                        "[TrayManager] Event handler registered"}));
    // With a tray host running, the flag that start-up code reads to tell the two cases apart
    // stays false.
    EXPECT_FALSE(manager.startedWithoutTrayHost());
}

// A missing host only swaps "System tray initialized" for the waiting line. The icon, the menu and
// the event handler are all still set up, so a host that starts later finds a working icon.
TEST_F(TrayManagerTest, WithoutATrayHostTheIconIsStillSetUpForWhenOneStarts) {
    wireAll();
    tray.hostRunning = false;
    initialize();
    EXPECT_TRUE(manager.startedWithoutTrayHost());
    EXPECT_EQ(
        log.lines(),
        QStringList({"[TrayManager] Icon extracted to: " + iconPath(),
                     "[TrayManager] Initializing system tray...",
                     "[TrayManager] No system tray is running; the icon appears when "
                     "one starts",
                     "[TrayManager] Context menu set", "[TrayManager] Event handler registered"}));
    EXPECT_TRUE(tray.isSetUp);
    EXPECT_EQ(tray.iconPath, iconPath());
    // Eight entries are five items and three separators.
    EXPECT_EQ(tray.menu.size(), 8);
    tray.sendEvent("click");
    EXPECT_EQ(calls, QStringList{"toggle"}) << "the icon works once a tray host shows it";
}

TEST_F(TrayManagerTest, TheMenuHasItsEightItemsInOrderAndEachCallsItsCallback) {
    wireAll();
    initialize();
    QStringList shape;
    // Separators are recorded as "---" so that items and separators are checked in one ordered
    // list.
    for (const TrayMenuItem& item : tray.menu) {
        shape << (item.isSeparator ? QStringLiteral("---") : item.label);
        if (!item.isSeparator) {
            EXPECT_TRUE(item.enabled) << item.label.toStdString();
        }
    }
    EXPECT_EQ(shape, QStringList({"Show Window", "Reconnect", "---", "Settings...", "---",
                                  "Test: Simulate Call", "---", "Quit"}));

    for (const char* label :
         {"Show Window", "Reconnect", "Settings...", "Test: Simulate Call", "Quit"}) {
        // choose must report that it found the labelled item, or the callback check below would
        // miss the reason.
        EXPECT_TRUE(tray.choose(label)) << label;
    }
    // The simulate item passes TrayManager::kSimulatedCallNumber. The two lines below pin its
    // shape, ten characters with a leading '0', as in "0412345678".
    EXPECT_EQ(calls,
              QStringList({"toggle", "reconnect", "settings", "simulate 0412345678", "quit"}));
    const QString number = TrayManager::kSimulatedCallNumber;
    EXPECT_EQ(number.size(), 10);
    EXPECT_TRUE(number.startsWith('0'));
}

// Choosing every item and clicking the icon with no callbacks set must neither fail nor record
// anything. Wiring the callbacks afterwards takes effect without a new initialize, so the menu
// reaches the callbacks as they are when an item fires.
TEST_F(TrayManagerTest, CallbacksSetAfterTheMenuAreTheOnesCalledAndUnsetOnesDoNothing) {
    initialize();
    for (const char* label :
         {"Show Window", "Reconnect", "Settings...", "Test: Simulate Call", "Quit"}) {
        EXPECT_TRUE(tray.choose(label)) << label;
    }
    tray.sendEvent("click");
    EXPECT_TRUE(calls.isEmpty());

    wireAll();
    ASSERT_TRUE(tray.choose("Quit"));
    EXPECT_EQ(calls, QStringList{"quit"});
}

// Of the three events, only a click calls toggle, one event opens the menu once (popUps is 1), and
// every event, including the double-click, is logged by its name.
TEST_F(TrayManagerTest, TrayEventsToggleOpenTheMenuOrAreOnlyLogged) {
    wireAll();
    initialize();
    // The start-up lines are cleared so that only the event lines are compared.
    log.clear();
    tray.sendEvent("click");
    tray.sendEvent("right-click");
    tray.sendEvent("double-click");
    EXPECT_EQ(calls, QStringList{"toggle"});
    EXPECT_EQ(tray.popUps, 1);
    EXPECT_EQ(log.lines(), QStringList({"[TrayManager] Tray event: click",
                                        "[TrayManager] Tray event: right-click",
                                        "[TrayManager] Tray event: double-click"}));
}

TEST_F(TrayManagerTest, TheTooltipFollowsTheStatus) {
    initialize();
    // Disconnected appears twice so that a repeated status is also applied.
    const std::pair<ConnectionStatus, QString> cases[] = {
        {ConnectionStatus::connecting, "Tesmarin Brevlok - Connecting..."},
        {ConnectionStatus::connected, "Tesmarin Brevlok - Connected"},
        {ConnectionStatus::reconnecting, "Tesmarin Brevlok - Reconnecting..."},
        {ConnectionStatus::disconnected, "Tesmarin Brevlok - Disconnected"},
        {ConnectionStatus::disconnected, "Tesmarin Brevlok - Disconnected"},
    };
    for (const auto& [status, text] : cases) {
        EXPECT_EQ(runTask(manager.updateStatus(status)), std::nullopt) << text.toStdString();
        EXPECT_EQ(tray.toolTip, text);
    }
    // Six is the tooltip set by initialize plus one for each of the five updates.
    EXPECT_EQ(tray.toolTips.size(), 6) << "set at every update, also when unchanged";
}

// A failed extraction is logged as the first line, yet initialize still yields std::nullopt and
// sets up the tray with an empty icon path and the full eight-item menu.
TEST_F(TrayManagerTest, AnIconThatCannotBeExtractedLeavesATrayWithAnEmptyIconPath) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        QString error;
    };
    const Case cases[] = {
        {"missing asset", [this] { assets.assets.clear(); }, "No asset assets/tray_icon.png"},
        {"no temporary directory", [this] { directories.failWith = QStringLiteral("no tmp"); },
         "no tmp"},
    };
    for (const Case& c : cases) {
        // Each case gets its own tray and manager. The shared bundle and directories are restored
        // first, so a case starts unbroken except for its own change.
        FakeTray fresh;
        TrayManager broken(fresh, assets, directories);
        assets.assets = FakeAssetBundle().assets;
        directories.failWith.reset();
        c.breakIt();
        log.clear();
        EXPECT_EQ(runTask(broken.initialize()), std::nullopt) << c.name;
        // QStringList::value returns an empty string past the end, so a missing log line fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(log.lines().value(0), "[TrayManager] Failed to extract icon: " + c.error)
            << c.name;
        EXPECT_TRUE(fresh.isSetUp) << c.name;
        EXPECT_EQ(fresh.iconPath, QString()) << c.name;
        EXPECT_EQ(fresh.menu.size(), 8) << c.name;
    }
}

// A directory at the icon's path makes the write fail, and the logged reason must name that path.
TEST_F(TrayManagerTest, AnUnwritableIconFileIsLoggedWithTheReason) {
    // A directory where the file should go.
    QDir().mkpath(iconPath());
    initialize();
    EXPECT_TRUE(log.lines().first().startsWith("[TrayManager] Failed to extract icon: "));
    EXPECT_TRUE(log.lines().first().contains(iconPath()));
    EXPECT_EQ(tray.iconPath, QString());
}

// When the fake tray's setup fails, the error and a trace line end the log, no menu or event
// handler is installed, and the host flag stays false.
TEST_F(TrayManagerTest, AFailingTrayIsLoggedWithItsTraceAndTheRestIsSkipped) {
    tray.failSetupWith = QStringLiteral("no tray host");
    initialize();
    // mid(size - 2) keeps only the last two log lines.
    EXPECT_EQ(log.lines().mid(log.lines().size() - 2),
              QStringList({"[TrayManager] Error initializing tray: no tray host",
                           "exception of type std::runtime_error (no stack trace)"}));
    EXPECT_TRUE(tray.menu.isEmpty());
    EXPECT_FALSE(tray.hasEventHandler());
    EXPECT_FALSE(manager.startedWithoutTrayHost()) << "a failed tray is no missing tray host";
}

// dispose destroys the tray icon exactly once.
TEST_F(TrayManagerTest, DisposeRemovesTheIcon) {
    initialize();
    ASSERT_EQ(runTask(manager.dispose()), std::nullopt);
    EXPECT_EQ(tray.destroys, 1);
}

}  // namespace
