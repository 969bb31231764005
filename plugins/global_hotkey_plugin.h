#pragma once

#include "engine/global_hotkey.h"
#include "engine/plugin_registry.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>

#include <xcb/xcb.h>

// System-wide hotkeys as passive key grabs on the X11 root windows, read through a native
// event filter. Each combination is grabbed four times, also with Caps Lock and Num Lock
// on, since X11 counts the lock keys as modifiers. Without X11 nothing is registered and
// a log line says so.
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

    void _ungrab(const Registration& registration);

    xcb_connection_t* _connection = nullptr;
    uint16_t _numLockMask = 0;
    QHash<QString, Registration> _registrations;
};
