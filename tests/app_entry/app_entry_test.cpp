// The App library's entry point, run against fakes of the host and its window.
#include "engine/app_host.h"
#include "engine/asset_bundle.h"
#include "engine/plugin_names.h"
#include "engine/plugin_registry.h"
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
    FakeAppHost() : assets(QString()) {}
    PluginRegistry& pluginRegistry() override { return registry; }
    void setRootWidget(QWidget* widget) override {
        delete root;
        root = widget;
    }
    AssetBundle& assetBundle() override { return assets; }

    PluginRegistry registry;
    DirectoryAssetBundle assets;
    QPointer<QWidget> root;
};

TEST(AppEntry, PreparesTheWindowTurnsOnClosePreventionAndStartsTheRoot) {
    LogCapture log;
    FakeAppHost host;
    auto window = std::make_shared<FakeWindowControl>();
    host.registry.registrarForPlugin(PluginNames::windowControl).publish<WindowControl>(window);

    brevlok_app_main(&host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.root.isNull(); }));

    EXPECT_EQ(window->calls, QStringList({QStringLiteral("ensureInitialized"),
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
    EXPECT_FALSE(window->visible) << "the entry never shows the window";
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("[Window] Initialized with preventClose=true, waiting for "
                                         "positioning")});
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
