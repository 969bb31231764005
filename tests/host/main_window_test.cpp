#include "host/main_window.h"
#include "engine/plugin_names.h"
#include "engine/window_control.h"
#include "host/app_delegate.h"

#include <QApplication>
#include <QLibrary>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QStringList pluginOrder{
    QStringLiteral("global_hotkey"),        QStringLiteral("desktop_notifications"),
    QStringLiteral("standard_directories"), QStringLiteral("screen_information"),
    QStringLiteral("preferences"),          QStringLiteral("tray"),
    QStringLiteral("url_opener"),           QStringLiteral("window_control"),
    QStringLiteral("single_instance")};

TEST(MainWindow, AwakeFromNibHostsTheEngineKeepsItsFrameAndRegistersThePlugins) {
    QLibrary app(QStringLiteral(ENGINE_TEST_APP_PATH));
    ASSERT_TRUE(app.load());
    auto seenPlugins =
        reinterpret_cast<const QStringList* (*)()>(app.resolve("engine_test_app_seen_plugins"));
    auto entryCalls = reinterpret_cast<int (*)()>(app.resolve("engine_test_app_entry_calls"));
    const int callsBefore = entryCalls();

    const QRect frame(40, 50, 380, 640);
    MainWindow window(frame, Qt::Window,
                      EngineProject{QStringLiteral(ENGINE_TEST_APP_PATH), QString()});
    window.awakeFromNib();

    ASSERT_NE(window.viewController(), nullptr);
    EXPECT_EQ(window.centralWidget(), window.viewController());
    EXPECT_EQ(window.geometry(), frame);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.viewController()->pluginNames(), pluginOrder);
    const auto windowControl =
        window.viewController()->facility<WindowControl>(PluginNames::windowControl);
    ASSERT_NE(windowControl, nullptr);

    ASSERT_TRUE(QTest::qWaitFor([&] { return entryCalls() == callsBefore + 1; }));
    EXPECT_EQ(*seenPlugins(), pluginOrder);
    EXPECT_FALSE(window.isVisible()) << "the window is shown by the application, not the host";
}

TEST(AppDelegate, KeepsTheProcessRunningWhenTheLastWindowCloses) {
    const bool before = QGuiApplication::quitOnLastWindowClosed();
    AppDelegate delegate;
    EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());
    EXPECT_TRUE(delegate.applicationSupportsSecureRestorableState());
    delegate.attach(*qGuiApp);
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    QGuiApplication::setQuitOnLastWindowClosed(before);
}

}  // namespace
