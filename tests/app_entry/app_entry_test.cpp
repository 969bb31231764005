// The App library's entry point, run against fakes of the host and its window.
#include "app/shell/dorvane_app.h"
#include "engine/app_host.h"
#include "engine/asset_bundle.h"
#include "engine/plugin_names.h"
#include "engine/plugin_registry.h"
#include "tests/support/fake_asset_bundle.h"
#include "tests/support/fake_desktop_notifications.h"
#include "tests/support/fake_global_hotkey.h"
#include "tests/support/fake_single_instance.h"
#include "tests/support/fake_standard_directories.h"
#include "tests/support/fake_tray.h"
#include "tests/support/fake_url_opener.h"
#include "tests/support/fake_window_control.h"
#include "tests/support/log_capture.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

extern "C" void brevlok_app_main(AppHost* host);

namespace {

class FakeAppHost final : public AppHost {
public:
    ~FakeAppHost() override { delete root; }
    PluginRegistry& pluginRegistry() override { return registry; }
    void setRootWidget(QWidget* widget) override {
        delete root;
        root = widget;
    }
    AssetBundle& assetBundle() override { return assets; }

    // Publishes fakes of every facility but window control.
    void publishFacilitiesBesideTheWindow() {
        registry.registrarForPlugin(PluginNames::tray).publish<Tray>(tray);
        registry.registrarForPlugin(PluginNames::globalHotkey).publish<GlobalHotkey>(hotkeys);
        registry.registrarForPlugin(PluginNames::standardDirectories)
            .publish<StandardDirectories>(directories);
        registry.registrarForPlugin(PluginNames::desktopNotifications)
            .publish<DesktopNotifications>(std::make_shared<FakeDesktopNotifications>());
        registry.registrarForPlugin(PluginNames::urlOpener)
            .publish<UrlOpener>(std::make_shared<FakeUrlOpener>());
        registry.registrarForPlugin(PluginNames::singleInstance)
            .publish<SingleInstance>(singleInstance);
    }

    PluginRegistry registry;
    FakeAssetBundle assets;
    std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>();
    std::shared_ptr<FakeGlobalHotkey> hotkeys = std::make_shared<FakeGlobalHotkey>();
    std::shared_ptr<FakeStandardDirectories> directories =
        std::make_shared<FakeStandardDirectories>();
    std::shared_ptr<FakeSingleInstance> singleInstance = std::make_shared<FakeSingleInstance>();
    QPointer<QWidget> root;
};

TEST(AppEntry, PreparesTheWindowTurnsOnClosePreventionAndStartsTheRoot) {
    LogCapture log;
    FakeAppHost host;
    auto window = std::make_shared<FakeWindowControl>();
    host.registry.registrarForPlugin(PluginNames::windowControl).publish<WindowControl>(window);
    host.publishFacilitiesBesideTheWindow();

    brevlok_app_main(&host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.root.isNull(); }));
    auto* root = qobject_cast<DorvaneApp*>(host.root.data());
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->state().isStarted(); }));

    EXPECT_EQ(window->calls.mid(0, 3), QStringList({QStringLiteral("ensureInitialized"),
                                                    QStringLiteral("waitUntilReadyToShow"),
                                                    QStringLiteral("setPreventClose(true)")}));
    ASSERT_TRUE(window->appliedOptions.has_value());
    const WindowOptions& options = *window->appliedOptions;
    EXPECT_EQ(options.size, QSizeF(380, 640));
    EXPECT_EQ(options.minimumSize, QSizeF(360, 520));
    EXPECT_EQ(options.backgroundColor, QColor::fromRgba(0xFFFAFAFC));
    EXPECT_EQ(options.titleBarStyle, TitleBarStyle::hidden);
    EXPECT_TRUE(options.windowButtonVisibility);
    EXPECT_FALSE(options.skipTaskbar);
    EXPECT_TRUE(window->preventClose);
    EXPECT_FALSE(window->visible) << "minimised to the tray by default";
    EXPECT_EQ(log.lines().first(),
              QStringLiteral("[Window] Initialized with preventClose=true, waiting for "
                             "positioning"));
    EXPECT_TRUE(log.contains(QStringLiteral("[Window] Starting minimized to tray")));
    EXPECT_TRUE(host.singleInstance->isClaimed);
    EXPECT_TRUE(host.tray->isSetUp);
    EXPECT_EQ(host.hotkeys->registered.size(), 1);
    // The screen that shows the window is the offscreen platform's.
    EXPECT_FALSE(log.linesStartingWith(QStringLiteral("[Window] Screen size: ")).isEmpty());
    EXPECT_EQ(window.use_count(), 2) << "the entry keeps no extra hold on the facility";
}

TEST(AppEntry, WithoutWindowControlItLogsTheFailure) {
    LogCapture log;
    FakeAppHost host;
    brevlok_app_main(&host);
    EXPECT_TRUE(host.root.isNull());
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("main: Unhandled error: No plug-in facility registered as "
                                         "window_control")});
}

}  // namespace
