#pragma once

#include "engine/global_hotkey.h"

#include <QHash>

#include <optional>

// Hotkeys that tests press by identifier.
class FakeGlobalHotkey final : public GlobalHotkey {
public:
    QCoro::Task<> registerHotKey(HotKey hotKey,
                                 std::function<void(const HotKey&)> onKeyDown) override;
    QCoro::Task<> unregister(HotKey hotKey) override;
    QCoro::Task<> unregisterAll() override;

    // The registered hotkeys by identifier.
    QHash<QString, HotKey> registered;
    int unregisterCalls = 0;

    // While set, registering (or unregistering) throws std::runtime_error with this text.
    std::optional<QString> failRegisterWith;
    std::optional<QString> failUnregisterWith;

    // The user presses the hotkey registered under `identifier`; false when there is none.
    bool press(const QString& identifier);

private:
    QHash<QString, std::function<void(const HotKey&)>> _handlers;
};
