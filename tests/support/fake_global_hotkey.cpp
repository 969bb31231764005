/*
 * Keeps registered hotkeys and their key-down handlers in two hashes keyed by identifier. press()
 * plays the user's side.
 */
#include "tests/support/fake_global_hotkey.h"

#include <stdexcept>

QCoro::Task<> FakeGlobalHotkey::registerHotKey(HotKey hotKey,
                                               std::function<void(const HotKey&)> onKeyDown) {
    if (failRegisterWith) {
        throw std::runtime_error(failRegisterWith->toStdString());
    }
    // Registering an identifier again replaces both the hotkey and its handler.
    registered.insert(hotKey.identifier, hotKey);
    _handlers.insert(hotKey.identifier, std::move(onKeyDown));
    co_return;
}

QCoro::Task<> FakeGlobalHotkey::unregister(HotKey hotKey) {
    ++unregisterCalls;
    if (failUnregisterWith) {
        throw std::runtime_error(failUnregisterWith->toStdString());
    }
    registered.remove(hotKey.identifier);
    _handlers.remove(hotKey.identifier);
    co_return;
}

QCoro::Task<> FakeGlobalHotkey::unregisterAll() {
    // Counted like unregister(), but failUnregisterWith does not apply here.
    ++unregisterCalls;
    registered.clear();
    _handlers.clear();
    co_return;
}

bool FakeGlobalHotkey::press(const QString& identifier) {
    // A hotkey registered without a handler still counts as pressed.
    const auto handler = _handlers.value(identifier);
    if (!registered.contains(identifier)) {
        return false;
    }
    if (handler) {
        handler(registered.value(identifier));
    }
    return true;
}
