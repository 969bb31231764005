#include "plugins/global_hotkey_plugin.h"

#include "engine/engine_log.h"
#include "plugins/xcb_helpers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <memory>
#include <stdexcept>

#include <xcb/xcb_keysyms.h>

namespace {

constexpr xcb_keysym_t keysymNumLock = 0xff7f;
constexpr xcb_keysym_t keysymSuperLeft = 0xffeb;
constexpr xcb_keysym_t keysymAltLeft = 0xffe9;

struct KeySymbolsDeleter {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter>;

// The unshifted keysym that layouts print on a physical letter or digit key.
xcb_keysym_t keysymFor(PhysicalKey key) {
    const auto usage = static_cast<quint32>(key);
    const auto keyA = static_cast<quint32>(PhysicalKey::keyA);
    const auto keyZ = static_cast<quint32>(PhysicalKey::keyZ);
    const auto digit1 = static_cast<quint32>(PhysicalKey::digit1);
    const auto digit0 = static_cast<quint32>(PhysicalKey::digit0);
    if (usage >= keyA && usage <= keyZ) {
        return 'a' + (usage - keyA);
    }
    if (usage >= digit1 && usage < digit0) {
        return '1' + (usage - digit1);
    }
    if (usage == digit0) {
        return '0';
    }
    throw std::invalid_argument("Unsupported hotkey key");
}

xcb_keycode_t keycodeFor(xcb_key_symbols_t* symbols, xcb_keysym_t keysym) {
    const auto keycodes = xcb::own(xcb_key_symbols_get_keycode(symbols, keysym));
    if (!keycodes) {
        return 0;
    }
    const xcb_keycode_t keycode = keycodes.get()[0];
    return keycode == XCB_NO_SYMBOL ? 0 : keycode;
}

// The modifier bit that the key with `keysym` sets in this keymap, or `fallback`.
uint16_t modifierMaskFor(xcb_connection_t* connection, xcb_key_symbols_t* symbols,
                         xcb_keysym_t keysym, uint16_t fallback) {
    const xcb_keycode_t keycode = keycodeFor(symbols, keysym);
    if (keycode == 0) {
        return fallback;
    }
    const auto mapping = xcb::own(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!mapping) {
        return fallback;
    }
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (keycodes[modifier * perModifier + i] == keycode) {
                return static_cast<uint16_t>(1u << modifier);
            }
        }
    }
    return fallback;
}

QString describe(const HotKey& hotKey) {
    QStringList parts;
    for (HotKeyModifier modifier : hotKey.modifiers) {
        switch (modifier) {
            case HotKeyModifier::shift:
                parts << QStringLiteral("Shift");
                break;
            case HotKeyModifier::control:
                parts << QStringLiteral("Control");
                break;
            case HotKeyModifier::alt:
                parts << QStringLiteral("Alt");
                break;
            case HotKeyModifier::meta:
                parts << QStringLiteral("Super");
                break;
        }
    }
    try {
        parts << QString(QChar(char16_t(keysymFor(hotKey.key)))).toUpper();
    } catch (const std::invalid_argument&) {
        parts << QStringLiteral("key 0x%1").arg(static_cast<quint32>(hotKey.key), 0, 16);
    }
    return parts.join(QLatin1Char('+'));
}

constexpr uint16_t relevantModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                       XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 |
                                       XCB_MOD_MASK_5;

}  // namespace

GlobalHotkeyPlugin::GlobalHotkeyPlugin() {
    if (auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        _connection = x11->connection();
        if (_connection != nullptr) {
            const char xkb[] = "XKEYBOARD";
            const auto extension = xcb::own(xcb_query_extension_reply(
                _connection, xcb_query_extension(_connection, sizeof(xkb) - 1, xkb), nullptr));
            if (extension && extension->present) {
                _xkbFirstEvent = extension->first_event;
            }
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

GlobalHotkeyPlugin::~GlobalHotkeyPlugin() {
    if (_connection != nullptr) {
        for (const Registration& registration : std::as_const(_registrations)) {
            _ungrab(registration);
        }
        xcb_flush(_connection);
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }
}

void GlobalHotkeyPlugin::registerWithRegistrar(PluginRegistrar& registrar) {
    registrar.publish<GlobalHotkey>(std::make_shared<GlobalHotkeyPlugin>());
}

QCoro::Task<> GlobalHotkeyPlugin::registerHotKey(HotKey hotKey,
                                                 std::function<void(const HotKey&)> onKeyDown) {
    if (_connection == nullptr) {
        engineLog(QStringLiteral("[GlobalHotkey] No X11 display (platform \"%1\"): %2 is not "
                                 "registered; system-wide hotkeys need X11 or XWayland "
                                 "(QT_QPA_PLATFORM=xcb)")
                      .arg(QGuiApplication::platformName(), describe(hotKey)));
        co_return;
    }
    if (_registrations.contains(hotKey.identifier)) {
        co_await unregister(hotKey);
    }

    Registration registration{hotKey, std::move(onKeyDown), 0, 0};
    _grab(registration);
    _registrations.insert(hotKey.identifier, std::move(registration));
}

QCoro::Task<> GlobalHotkeyPlugin::unregister(HotKey hotKey) {
    const auto found = _registrations.constFind(hotKey.identifier);
    if (found == _registrations.constEnd()) {
        co_return;
    }
    const Registration registration = *found;
    _registrations.erase(found);
    // Another registration may hold the same combination; keep its grab.
    for (const Registration& other : std::as_const(_registrations)) {
        if (other.keycode == registration.keycode && other.modifiers == registration.modifiers) {
            co_return;
        }
    }
    if (registration.keycode != 0) {
        _ungrab(registration);
        xcb_flush(_connection);
    }
}

QCoro::Task<> GlobalHotkeyPlugin::unregisterAll() {
    const QStringList identifiers = _registrations.keys();
    for (const QString& identifier : identifiers) {
        HotKey hotKey;
        hotKey.identifier = identifier;
        co_await unregister(hotKey);
    }
}

void GlobalHotkeyPlugin::_resolve(Registration& registration) {
    const HotKey& hotKey = registration.hotKey;
    KeySymbols symbols(xcb_key_symbols_alloc(_connection));
    registration.keycode = keycodeFor(symbols.get(), keysymFor(hotKey.key));
    registration.modifiers = 0;
    if (registration.keycode == 0) {
        throw std::runtime_error("The keyboard has no key for " + describe(hotKey).toStdString());
    }
    for (HotKeyModifier modifier : hotKey.modifiers) {
        switch (modifier) {
            case HotKeyModifier::shift:
                registration.modifiers |= XCB_MOD_MASK_SHIFT;
                break;
            case HotKeyModifier::control:
                registration.modifiers |= XCB_MOD_MASK_CONTROL;
                break;
            case HotKeyModifier::alt:
                registration.modifiers |=
                    modifierMaskFor(_connection, symbols.get(), keysymAltLeft, XCB_MOD_MASK_1);
                break;
            case HotKeyModifier::meta:
                registration.modifiers |=
                    modifierMaskFor(_connection, symbols.get(), keysymSuperLeft, XCB_MOD_MASK_4);
                break;
        }
    }
    _numLockMask = modifierMaskFor(_connection, symbols.get(), keysymNumLock, XCB_MOD_MASK_2);
}

void GlobalHotkeyPlugin::_grab(Registration& registration) {
    _resolve(registration);
    const HotKey& hotKey = registration.hotKey;
    const uint16_t lockVariants[] = {0, XCB_MOD_MASK_LOCK, _numLockMask,
                                     static_cast<uint16_t>(XCB_MOD_MASK_LOCK | _numLockMask)};
    QList<xcb_void_cookie_t> cookies;
    for (xcb_window_t root : xcb::roots(_connection)) {
        for (uint16_t lock : lockVariants) {
            cookies.append(xcb_grab_key_checked(_connection, 1, root, registration.modifiers | lock,
                                                registration.keycode, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC));
        }
    }
    bool taken = false;
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb::own(xcb_request_check(_connection, cookie))) {
            taken = true;
        }
    }
    if (taken) {
        _ungrab(registration);
        xcb_flush(_connection);
        registration.keycode = 0;
        throw std::runtime_error(describe(hotKey).toStdString() +
                                 " is already taken by another program");
    }
}

bool GlobalHotkeyPlugin::_mappingMovesAGrab() {
    const uint16_t numLockBefore = _numLockMask;
    bool moved = false;
    for (const Registration& registration : std::as_const(_registrations)) {
        Registration resolved = registration;
        try {
            _resolve(resolved);
        } catch (const std::exception&) {
            moved = true;  // the key is gone: the grab has to follow
        }
        moved = moved || resolved.keycode != registration.keycode ||
                resolved.modifiers != registration.modifiers;
    }
    moved = moved || _numLockMask != numLockBefore;
    _numLockMask = numLockBefore;
    return moved;
}

void GlobalHotkeyPlugin::_followMappingChange() {
    // Another keyboard taking over (a second keyboard, a tool typing through XTEST)
    // announces a new keymap, most often the same one. Releasing and taking the grabs
    // again then would open a gap in which a hotkey pressed on that very keyboard goes to
    // the focused window instead: the grabs stay as they are unless the keys moved.
    if (!_mappingMovesAGrab()) {
        return;
    }
    // Released with the old keys and lock masks, grabbed with the new ones.
    for (const Registration& registration : std::as_const(_registrations)) {
        if (registration.keycode != 0) {
            _ungrab(registration);
        }
    }
    _heldKeys.clear();
    for (Registration& registration : _registrations) {
        try {
            _grab(registration);
        } catch (const std::exception& error) {
            engineLog(QStringLiteral("[GlobalHotkey] After the keyboard mapping changed: ") +
                      QString::fromUtf8(error.what()));
        }
    }
    xcb_flush(_connection);
}

bool GlobalHotkeyPlugin::_isMappingChange(const xcb_generic_event_t* event) const {
    const uint8_t type = event->response_type & ~0x80;
    if (type == XCB_MAPPING_NOTIFY) {
        const auto* mapping = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
        return mapping->request == XCB_MAPPING_KEYBOARD || mapping->request == XCB_MAPPING_MODIFIER;
    }
    // XKB's own events carry their kind in the second byte: 0 a new keyboard, 1 a new map.
    constexpr uint8_t xkbNewKeyboardNotify = 0;
    constexpr uint8_t xkbMapNotify = 1;
    if (_xkbFirstEvent != 0 && type == _xkbFirstEvent) {
        const uint8_t xkbType = reinterpret_cast<const uint8_t*>(event)[1];
        return xkbType == xkbNewKeyboardNotify || xkbType == xkbMapNotify;
    }
    return false;
}

bool GlobalHotkeyPlugin::_isRepeat(const xcb_key_press_event_t* press) {
    const bool repeatAfterRelease =
        press->detail == _lastReleasedKey && press->time == _lastReleaseTime;
    const bool alreadyHeld = _heldKeys.contains(press->detail);
    _heldKeys.insert(press->detail);
    return alreadyHeld || repeatAfterRelease;
}

void GlobalHotkeyPlugin::_noteRelease(const xcb_key_release_event_t* release) {
    if (_heldKeys.remove(release->detail)) {
        _lastReleasedKey = release->detail;
        _lastReleaseTime = release->time;
    }
}

void GlobalHotkeyPlugin::_ungrab(const Registration& registration) {
    const uint16_t lockVariants[] = {0, XCB_MOD_MASK_LOCK, _numLockMask,
                                     static_cast<uint16_t>(XCB_MOD_MASK_LOCK | _numLockMask)};
    for (xcb_window_t root : xcb::roots(_connection)) {
        for (uint16_t lock : lockVariants) {
            xcb_ungrab_key(_connection, registration.keycode, root, registration.modifiers | lock);
        }
    }
}

bool GlobalHotkeyPlugin::nativeEventFilter(const QByteArray& eventType, void* message,
                                           qintptr* result) {
    Q_UNUSED(result);
    if (eventType != "xcb_generic_event_t" || _registrations.isEmpty()) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (_isMappingChange(event)) {
        // Qt reads the new keymap too: the event goes on to it.
        _followMappingChange();
        return false;
    }
    const uint8_t type = event->response_type & ~0x80;
    if (type == XCB_KEY_RELEASE) {
        _noteRelease(reinterpret_cast<const xcb_key_release_event_t*>(event));
        return false;
    }
    if (type != XCB_KEY_PRESS) {
        return false;
    }
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    const uint16_t modifiers = press->state & relevantModifiers & ~_numLockMask;
    for (const Registration& registration : std::as_const(_registrations)) {
        if (registration.keycode != press->detail || registration.modifiers != modifiers) {
            continue;
        }
        if (_isRepeat(press)) {
            return true;
        }
        // The handler runs from the event loop, not inside the window system's dispatch.
        QPointer<GlobalHotkeyPlugin> self(this);
        const QString identifier = registration.hotKey.identifier;
        QMetaObject::invokeMethod(
            this,
            [self, identifier] {
                if (!self) {
                    return;
                }
                const auto found = self->_registrations.constFind(identifier);
                if (found != self->_registrations.constEnd() && found->onKeyDown) {
                    const Registration current = *found;
                    current.onKeyDown(current.hotKey);
                }
            },
            Qt::QueuedConnection);
        return true;
    }
    return false;
}
