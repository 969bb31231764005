// The hotkey plug-in's key grab on a real X server, pressed with synthetic key events.
#include "plugins/global_hotkey_plugin.h"
#include "plugins/xcb_helpers.h"
#include "tests/support/run_task.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {

HotKey superShift(PhysicalKey key, const QString& identifier) {
    return HotKey{
        key, {HotKeyModifier::meta, HotKeyModifier::shift}, HotKeyScope::system, identifier};
}

// Types keys the way a user would, through the X server (XTEST).
void press(const QString& keys) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0);
}

void xdotool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

class GlobalHotkeyOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(runTask(_plugin.registerHotKey(superShift(PhysicalKey::keyP, "toggle"),
                                                    [this](const HotKey&) { ++_toggles; }))
                         .has_value());
        // A second hotkey marks the end of a key sequence: once it has fired, every key
        // typed before it has been handled.
        ASSERT_FALSE(runTask(_plugin.registerHotKey(superShift(PhysicalKey::keyO, "marker"),
                                                    [this](const HotKey&) { ++_markers; }))
                         .has_value());
    }

    bool waitForMarker() {
        const int before = _markers;
        press(QStringLiteral("super+shift+o"));
        return QTest::qWaitFor([&] { return _markers == before + 1; }, 5000);
    }

    GlobalHotkeyPlugin _plugin;
    GlobalHotkey& _hotkeys = _plugin;
    int _toggles = 0;
    int _markers = 0;
};

TEST_F(GlobalHotkeyOnX11, SuperShiftPReachesTheKeyDownHandler) {
    press(QStringLiteral("super+shift+p"));
    ASSERT_TRUE(waitForMarker());
    EXPECT_EQ(_toggles, 1);

    // Other combinations of the same key are not taken.
    press(QStringLiteral("shift+p"));
    press(QStringLiteral("super+p"));
    ASSERT_TRUE(waitForMarker());
    EXPECT_EQ(_toggles, 1);
}

TEST_F(GlobalHotkeyOnX11, WorksWithNumLockAndCapsLockOn) {
    press(QStringLiteral("Num_Lock"));
    press(QStringLiteral("super+shift+p"));
    ASSERT_TRUE(waitForMarker());
    EXPECT_EQ(_toggles, 1) << "with Num Lock on";

    press(QStringLiteral("Caps_Lock"));
    press(QStringLiteral("super+shift+p"));
    ASSERT_TRUE(waitForMarker());
    EXPECT_EQ(_toggles, 2) << "with Num Lock and Caps Lock on";
}

TEST_F(GlobalHotkeyOnX11, UnregisteringStopsIt) {
    ASSERT_FALSE(runTask(_hotkeys.unregister(superShift(PhysicalKey::keyP, "toggle"))).has_value());
    press(QStringLiteral("super+shift+p"));
    ASSERT_TRUE(waitForMarker());
    EXPECT_EQ(_toggles, 0);
}

TEST_F(GlobalHotkeyOnX11, AHeldCombinationFiresOnce) {
    // Held past the keyboard's repeat delay, so that it repeats the key-down.
    xdotool({"keydown", "super+shift+p", "sleep", "1.5", "keyup", "p", "keyup", "shift+super"});
    ASSERT_TRUE(waitForMarker());
    EXPECT_EQ(_toggles, 1);

    press(QStringLiteral("super+shift+p"));
    ASSERT_TRUE(waitForMarker());
    EXPECT_EQ(_toggles, 2) << "released, it fires again";
}

TEST_F(GlobalHotkeyOnX11, TheGrabFollowsAChangeOfTheKeyboardMapping) {
    // Dvorak puts the letter P on another key; xdotool then presses that key.
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"),
                                {QStringLiteral("-layout"), QStringLiteral("us"),
                                 QStringLiteral("-variant"), QStringLiteral("dvorak")}),
              0);
    // The marker's key moved too: once it fires, the grabs have followed the new keymap.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            press(QStringLiteral("super+shift+o"));
            return QTest::qWaitFor([&] { return _markers > 0; }, 200);
        },
        5000));
    press(QStringLiteral("super+shift+p"));
    ASSERT_TRUE(waitForMarker());
    EXPECT_EQ(_toggles, 1);
}

TEST(GlobalHotkeyTaken, ACombinationGrabbedByAnotherProgramIsAnError) {
    // Another X client holds Super+Shift+K.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t root = xcb::firstRoot(other);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(symbols, 'k');
    ASSERT_NE(keycodes, nullptr);
    for (uint16_t lock : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2)}) {
        xcb_grab_key(other, 1, root, XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT | lock, keycodes[0],
                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    free(keycodes);
    xcb_key_symbols_free(symbols);
    free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));  // a round trip

    GlobalHotkeyPlugin plugin;
    const std::optional<QString> failure =
        runTask(plugin.registerHotKey(superShift(PhysicalKey::keyK, "taken"), {}));
    xcb_disconnect(other);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, QStringLiteral("Super+Shift+K is already taken by another program"));
}

}  // namespace
