#pragma once

#include <QList>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

// A physical key, by its USB HID keyboard usage (page 0x07): the key's place on the
// keyboard, whatever the layout prints on it.
enum class PhysicalKey : quint32 {
    keyA = 0x04,
    keyB,
    keyC,
    keyD,
    keyE,
    keyF,
    keyG,
    keyH,
    keyI,
    keyJ,
    keyK,
    keyL,
    keyM,
    keyN,
    keyO,
    keyP,
    keyQ,
    keyR,
    keyS,
    keyT,
    keyU,
    keyV,
    keyW,
    keyX,
    keyY,
    keyZ,
    digit1 = 0x1E,
    digit2,
    digit3,
    digit4,
    digit5,
    digit6,
    digit7,
    digit8,
    digit9,
    digit0,
};

// `meta` is Command on macOS and the Super (Windows) key elsewhere.
enum class HotKeyModifier { shift, control, alt, meta };

enum class HotKeyScope { system, inApp };

struct HotKey {
    PhysicalKey key = PhysicalKey::keyA;
    QList<HotKeyModifier> modifiers;
    HotKeyScope scope = HotKeyScope::system;
    // Tells registrations apart; a random version-4 UUID text.
    QString identifier;
};

// System-wide key combinations. Failures are thrown as std::exception.
class GlobalHotkey {
public:
    virtual ~GlobalHotkey();

    // Registers `hotKey`; `onKeyDown` runs on the event loop at each press. A second
    // registration under the same identifier replaces the first.
    virtual QCoro::Task<> registerHotKey(HotKey hotKey,
                                         std::function<void(const HotKey&)> onKeyDown) = 0;
    virtual QCoro::Task<> unregister(HotKey hotKey) = 0;
    virtual QCoro::Task<> unregisterAll() = 0;
};
