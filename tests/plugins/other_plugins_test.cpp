// The plug-ins that need no desktop, and the hotkey plug-in without one.
#include "engine/engine_log.h"
#include "plugins/global_hotkey_plugin.h"
#include "plugins/preferences_plugin.h"
#include "plugins/screen_information_plugin.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(GlobalHotkeyPlugin, WithoutX11ItRegistersNothingAndSaysWhy) {
    QStringList log;
    const EngineLogSink previous = setEngineLogSink([&](const QString& line) { log << line; });
    GlobalHotkeyPlugin plugin;
    const std::optional<QString> failure =
        runTask(plugin.registerHotKey(HotKey{PhysicalKey::keyP,
                                             {HotKeyModifier::meta, HotKeyModifier::shift},
                                             HotKeyScope::system,
                                             QStringLiteral("id")},
                                      {}));
    setEngineLogSink(previous);

    EXPECT_FALSE(failure.has_value());
    EXPECT_EQ(log, QStringList{QStringLiteral(
                       "[GlobalHotkey] No X11 display (platform \"offscreen\"): Super+Shift+P is "
                       "not registered; system-wide hotkeys need X11 or XWayland "
                       "(QT_QPA_PLATFORM=xcb)")});
    EXPECT_FALSE(runTask(plugin.unregisterAll()).has_value());
}

TEST(PreferencesPlugin, KeepsValuesAcrossInstances) {
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("preferences.ini"));
    {
        PreferencesPlugin preferences(file);
        preferences.setValue(QStringLiteral("a"), 1);
        preferences.setValue(QStringLiteral("b"), QStringLiteral("text"));
        preferences.remove(QStringLiteral("a"));
    }
    PreferencesPlugin preferences(file);
    EXPECT_EQ(preferences.keys(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(preferences.value(QStringLiteral("b")).toString(), QStringLiteral("text"));
    EXPECT_FALSE(preferences.value(QStringLiteral("a")).isValid());
}

TEST(ScreenInformationPlugin, DescribesTheAttachedDisplays) {
    ScreenInformationPlugin screens;
    const DisplayInfo primary = screens.primaryDisplay();
    EXPECT_FALSE(primary.geometry.isEmpty());
    EXPECT_GT(primary.devicePixelRatio, 0.0);
    ASSERT_FALSE(screens.allDisplays().isEmpty());
    EXPECT_EQ(screens.allDisplays().first().name, primary.name);
}

}  // namespace
