// The root's pages: the settings page opened from the tray and left by save or close, and
// the light and dark colours.
#include "tests/shell/root_fixture.h"

#include "app/main_screen/main_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>

namespace {

using Root = RootFixture;

// Copies the configuration with only the extension changed.
AppConfig withExtension(const AppConfig& config, const QString& extension) {
    return config.copyWith(AppConfig::Changes{.myExtension = extension});
}

// Runs the deletions that were put off until the event loop turns.
void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opening settings from the tray makes exactly two window calls, show then focus, with no
// setPosition, so there is no slide-in. A later close request slides the window out in twelve
// position steps and hides it.
TEST_F(Root, SettingsFromTheTrayShowTheHiddenWindowFocusedWithoutASlide) {
    start();
    ASSERT_FALSE(window.visible);
    window.calls.clear();
    ASSERT_TRUE(tray.choose("Settings..."));
    EXPECT_EQ(pageShown(), "settings");
    EXPECT_EQ(window.calls, QStringList({"show", "focus"}));
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);
    EXPECT_TRUE(controller().isVisible());

    // A close request afterwards slides the window out to the tray.
    window.requestClose();
    finishSlides();
    EXPECT_EQ(window.calls.filter("setPosition").size(), 12);
    EXPECT_FALSE(window.visible);
}

// Closing writes no config.json and makes no window call. The page is deleted only when deferred
// deletions run, and the main page is not rebuilt, as mainPagesCreated stays 1.
TEST_F(Root, CloseGoesBackToTheMainPageWithoutSavingOrMovingTheWindow) {
    start();
    ASSERT_TRUE(tray.choose("Settings..."));
    const QPointer<QWidget> page = settingsPage->page;
    window.calls.clear();

    settingsPage->onClose();
    EXPECT_EQ(pageShown(), "main");
    EXPECT_FALSE(QFile::exists(directories.supportPath + "/config.json"));
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_TRUE(window.visible);
    // Closed from its own button, the page goes only once that handler has returned.
    EXPECT_FALSE(page.isNull());
    runDeferredDeletes();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(mainPagesCreated, 1);
}

// The listener runs during the save, while the settings page is still current and the new
// extension is already on disk. The file is therefore written before the root switches back to the
// main page.
TEST_F(Root, SaveGoesBackOnlyAfterTheConfigurationIsStored) {
    start();
    ASSERT_TRUE(tray.choose("Settings..."));
    QString pageAtNotification;
    QByteArray fileAtNotification;
    appState().addListener([&] {
        pageAtNotification = pageShown();
        fileAtNotification = contentOf(directories.supportPath + "/config.json");
    });

    settingsPage->onSave(withExtension(settingsPage->config, "202"));
    EXPECT_EQ(pageAtNotification, "settings");
    EXPECT_TRUE(fileAtNotification.contains("\"my_extension\": \"202\""));
    EXPECT_EQ(pageShown(), "main");
    EXPECT_EQ(appState().config().myExtension(), "202");
    EXPECT_TRUE(window.visible) << "the window stays";
}

// A directory at config.json makes the write fail. onSave throws, and even after deferred
// deletions the settings page stays current and alive while the stored extension stays empty.
TEST_F(Root, AFailingSaveKeepsTheSettingsPageAndTellsIt) {
    start();
    // A directory where the configuration file should go.
    ASSERT_TRUE(QDir().mkpath(directories.supportPath + "/config.json"));
    ASSERT_TRUE(tray.choose("Settings..."));
    const QPointer<QWidget> page = settingsPage->page;

    EXPECT_ANY_THROW(settingsPage->onSave(withExtension(settingsPage->config, "202")));
    runDeferredDeletes();
    EXPECT_EQ(pageShown(), "settings");
    EXPECT_FALSE(page.isNull());
    EXPECT_EQ(appState().config().myExtension(), "");
}

// The second opening receives the configuration saved by the first, "202" rather than the file's
// "101", and a new page, since the first one has been deleted.
TEST_F(Root, EachOpeningGetsAFreshPageWithTheLastSavedConfiguration) {
    start(Json{{"my_extension", "101"}});
    ASSERT_TRUE(tray.choose("Settings..."));
    EXPECT_EQ(settingsPage->config.myExtension(), "101");
    const QPointer<QWidget> first = settingsPage->page;
    settingsPage->onSave(withExtension(settingsPage->config, "202"));
    runDeferredDeletes();

    ASSERT_TRUE(tray.choose("Settings..."));
    EXPECT_EQ(settingsPage->config.myExtension(), "202");
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(pageShown(), "settings");
}

// The root's palette and the current page's palette both follow each setDark change of the fake
// appearance.
TEST_F(Root, ThePagesTakeTheLightOrDarkThemeOfTheDesktopAndFollowIt) {
    appearance.dark = true;
    start();
    EXPECT_EQ(root->palette().color(QPalette::Window).rgba(), 0xFF0F0F12);
    appearance.setDark(false);
    EXPECT_EQ(root->palette().color(QPalette::Window).rgba(), 0xFFFAFAFC);
    EXPECT_EQ(root->currentPage()->palette().color(QPalette::Window).rgba(), 0xFFFAFAFC);
    appearance.setDark(true);
    EXPECT_EQ(root->currentPage()->palette().color(QPalette::Window).rgba(), 0xFF0F0F12);
}

// Built without page factories, the root shows a real MainScreen, and its settings page is named
// "settingsPage".
TEST_F(Root, TheStandardMainPageIsTheMainScreen) {
    DorvaneApp standard(platform());
    standard.start();
    EXPECT_NE(qobject_cast<MainScreen*>(standard.currentPage()), nullptr);
    ASSERT_TRUE(tray.choose("Settings..."));
    EXPECT_EQ(standard.currentPage()->objectName(), "settingsPage");
}

}  // namespace
