#pragma once

#include "engine/global_hotkey.h"
#include "engine/plugin_registry.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QSet>

#include <xcb/xcb.h>

// System-wide hotkeys as passive key grabs on the X11 root windows, read through a native
// event filter. Each combination is grabbed four times, also with Caps Lock and Num Lock
// on, since X11 counts the lock keys as modifiers. Without X11 nothing is registered and
// a log line says so.
//
// A held combination fires once: the key-downs the keyboard's auto-repeat sends while it
// is held are ignored. When the keyboard mapping changes (another layout, xmodmap), the
// grabs move to the keys that now carry the letters.
class GlobalHotkeyPlugin : public QObject, public GlobalHotkey, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    GlobalHotkeyPlugin();
    ~GlobalHotkeyPlugin() override;

    static void registerWithRegistrar(PluginRegistrar& registrar);

    QCoro::Task<> registerHotKey(HotKey hotKey,
                                 std::function<void(const HotKey&)> onKeyDown) override;
    QCoro::Task<> unregister(HotKey hotKey) override;
    QCoro::Task<> unregisterAll() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Registration {
        HotKey hotKey;
        std::function<void(const HotKey&)> onKeyDown;
        xcb_keycode_t keycode = 0;
        uint16_t modifiers = 0;
    };

    // Looks up the registration's key and modifiers, and the NumLock modifier, in the
    // current keymap. Throws when the keyboard has no such key.
    void _resolve(Registration& registration);
    // Looks them up and grabs them. Throws when the keyboard has no such key or another
    // program holds the combination.
    void _grab(Registration& registration);
    // Whether the current keymap puts a registration's key, its modifiers or NumLock
    // elsewhere than the grabs hold them.
    bool _mappingMovesAGrab();
    void _ungrab(const Registration& registration);
    // Moves every grab to the keys of the new keymap.
    void _followMappingChange();
    bool _isMappingChange(const xcb_generic_event_t* event) const;
    // Whether a key-down is the keyboard's auto-repeat of a key already held.
    bool _isRepeat(const xcb_key_press_event_t* press);
    void _noteRelease(const xcb_key_release_event_t* release);

    xcb_connection_t* _connection = nullptr;
    uint16_t _numLockMask = 0;
    // The first event number of the XKB extension, which reports keymap changes; 0 without.
    uint8_t _xkbFirstEvent = 0;
    QHash<QString, Registration> _registrations;
    // Grabbed keys that are down now, and the last release of a grabbed key: without
    // detectable auto-repeat a repeat comes as a release and a press at the same time.
    QSet<xcb_keycode_t> _heldKeys;
    xcb_keycode_t _lastReleasedKey = 0;
    xcb_timestamp_t _lastReleaseTime = 0;
};
