#include "plugins/window_control_plugin.h"

#include "engine/engine_log.h"
#include "plugins/xcb_helpers.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QWindow>

#include <qcoro/qcorosignal.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace {

// How long setPosition() waits for the window manager to move a shown window. A manager
// that agrees answers within a few round trips; one that leaves the window where it was
// never answers, and each step of a slide would then wait this long, so a moment is all
// it gets.
constexpr std::chrono::milliseconds kMoveAnswerWait{100};

namespace x11 {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The window that the window manager reports active, or 0.
quint32 activeWindow() {
    xcb_connection_t* c = connection();
    return c != nullptr ? xcb::activeWindow(c) : 0;
}

// Asks the window manager to activate `window`, as a task bar would.
bool activate(quint32 window) {
    xcb_connection_t* c = connection();
    if (c == nullptr) {
        return false;
    }
    // The request comes from a pager (2), not from the window's owner.
    xcb::sendToWindowManager(c, window, xcb::atom(c, "_NET_ACTIVE_WINDOW"),
                             {2, XCB_CURRENT_TIME, 0, 0, 0});
    return true;
}

// Turns the window manager's "above" state of `window` on or off: a property read when the
// window is mapped, or a request to the manager for a window it already manages.
void setAbove(xcb_connection_t* c, xcb_window_t window, bool mapped, bool above) {
    const xcb_atom_t state = xcb::atom(c, "_NET_WM_STATE");
    const xcb_atom_t aboveAtom = xcb::atom(c, "_NET_WM_STATE_ABOVE");
    if (mapped) {
        // _NET_WM_STATE_ADD (1) or _REMOVE (0), from an application (1).
        xcb::sendToWindowManager(c, window, state, {above ? 1u : 0u, aboveAtom, 0, 1, 0});
        return;
    }
    QList<xcb_atom_t> atoms = xcb::atomList(c, window, state);
    atoms.removeAll(aboveAtom);
    if (above) {
        atoms.append(aboveAtom);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.constData());
    xcb_flush(c);
}

void focusPointerRoot() {
    if (xcb_connection_t* c = connection()) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_CURRENT_TIME);
        xcb_flush(c);
    }
}

}  // namespace x11

// Runs the application's ready callback without waiting for it; what escapes it is
// logged rather than lost.
QCoro::Task<> runReadyCallback(std::function<QCoro::Task<>()> onReady) {
    try {
        co_await onReady();
    } catch (const std::exception& error) {
        engineLog(QStringLiteral("[WindowControl] Ready callback failed: ") +
                  QString::fromUtf8(error.what()));
    }
}

}  // namespace

WindowControlPlugin::WindowControlPlugin(QWidget* window) : _target(window) {
    if (window == nullptr) {
        throw std::invalid_argument("Window control needs a window");
    }
    window->installEventFilter(this);
    _watchNativeWindow();
}

WindowControlPlugin::~WindowControlPlugin() {
    if (_target) {
        _target->removeEventFilter(this);
    }
    if (_nativeWindow) {
        _nativeWindow->removeEventFilter(this);
    }
}

void WindowControlPlugin::_watchNativeWindow() {
    QWindow* handle = _target ? _target->windowHandle() : nullptr;
    if (handle == _nativeWindow) {
        return;
    }
    if (_nativeWindow) {
        _nativeWindow->removeEventFilter(this);
    }
    _nativeWindow = handle;
    if (handle != nullptr) {
        handle->installEventFilter(this);
    }
}

void WindowControlPlugin::registerWithRegistrar(PluginRegistrar& registrar) {
    if (registrar.view() == nullptr) {
        throw std::invalid_argument("Window control needs the engine's view");
    }
    registrar.publish<WindowControl>(
        std::make_shared<WindowControlPlugin>(registrar.view()->window()));
}

QWidget& WindowControlPlugin::_window() {
    if (!_target) {
        throw std::runtime_error("The window is gone");
    }
    return *_target;
}

QCoro::Task<> WindowControlPlugin::ensureInitialized() {
    // The native window exists from here on, so that it can be placed before it is shown.
    _window().winId();
    co_return;
}

QCoro::Task<> WindowControlPlugin::waitUntilReadyToShow(WindowOptions options,
                                                        std::function<QCoro::Task<>()> onReady) {
    _window().winId();
    _applyOptions(options);
    if (onReady) {
        runReadyCallback(std::move(onReady));
    }
    co_return;
}

void WindowControlPlugin::_applyOptions(const WindowOptions& options) {
    QWidget& window = _window();
    if (options.minimumSize) {
        window.setMinimumSize(options.minimumSize->toSize());
    }
    if (options.size) {
        window.resize(options.size->toSize());
    }
    if (options.backgroundColor) {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, *options.backgroundColor);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
    }
    // A frameless window has no title bar and no window buttons of the window manager;
    // the screens offer minimise and close in their own header.
    _setWindowHint(Qt::FramelessWindowHint, options.titleBarStyle == TitleBarStyle::hidden);
    // Window managers leave tool windows out of the taskbar.
    _setWindowType(options.skipTaskbar ? Qt::Tool : Qt::Window);
}

void WindowControlPlugin::_setWindowType(Qt::WindowType type) {
    QWidget& window = _window();
    _setWindowFlags((window.windowFlags() & ~Qt::WindowType_Mask) | type);
}

void WindowControlPlugin::_setWindowHint(Qt::WindowType hint, bool on) {
    Qt::WindowFlags flags = _window().windowFlags();
    flags.setFlag(hint, on);
    _setWindowFlags(flags);
}

void WindowControlPlugin::_setWindowFlags(Qt::WindowFlags flags) {
    QWidget& window = _window();
    if (flags == window.windowFlags()) {
        return;
    }
    // setWindowFlags() would re-create and hide the native window; hand the flags to the
    // existing one instead.
    window.overrideWindowFlags(flags);
    if (QWindow* handle = window.windowHandle()) {
        handle->setFlags(flags);
    }
}

QCoro::Task<> WindowControlPlugin::setPreventClose(bool preventClose) {
    _preventClose = preventClose;
    co_return;
}

QCoro::Task<bool> WindowControlPlugin::isPreventClose() {
    co_return _preventClose;
}

void WindowControlPlugin::addListener(WindowListener* listener) {
    if (listener != nullptr && !_listeners.contains(listener)) {
        _listeners.append(listener);
    }
}

void WindowControlPlugin::removeListener(WindowListener* listener) {
    _listeners.removeAll(listener);
}

template <class Event>
void WindowControlPlugin::_notify(Event event) {
    // A listener may remove itself, or another one, while it is told.
    const QList<WindowListener*> listeners = _listeners;
    for (WindowListener* listener : listeners) {
        if (_listeners.contains(listener)) {
            (listener->*event)();
        }
    }
}

bool WindowControlPlugin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _nativeWindow && event->type() == QEvent::Expose && _reassertAbove &&
        _nativeWindow->isExposed()) {
        // The window manager drops a window's states when it hides it, perhaps only after
        // "above" was set for this show: now that the window is managed again, ask again.
        _reassertAbove = false;
        if (xcb_connection_t* c = x11::connection(); c != nullptr && _alwaysOnTop) {
            x11::setAbove(c, xcb_window_t(_nativeWindow->winId()), true, true);
        }
    }
    if (watched != _target) {
        return false;
    }
    switch (event->type()) {
        case QEvent::Close:
            if (_preventClose) {
                event->ignore();
                _notify(&WindowListener::onWindowClose);
                return true;
            }
            break;
        case QEvent::WindowActivate:
            _notify(&WindowListener::onWindowFocus);
            break;
        case QEvent::WindowDeactivate:
            _notify(&WindowListener::onWindowBlur);
            break;
        case QEvent::Move:
            emit windowMoved();
            _notify(&WindowListener::onWindowMove);
            break;
        case QEvent::Resize:
            _notify(&WindowListener::onWindowResize);
            break;
        case QEvent::WindowStateChange: {
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            const bool wasMinimized = change->oldState().testFlag(Qt::WindowMinimized);
            const bool isMinimized = _target->isMinimized();
            if (isMinimized && !wasMinimized) {
                _notify(&WindowListener::onWindowMinimize);
            } else if (wasMinimized && !isMinimized) {
                _notify(&WindowListener::onWindowRestore);
            }
            break;
        }
        default:
            break;
    }
    return false;
}

QCoro::Task<> WindowControlPlugin::show() {
    QWidget& window = _window();
    // Asks the window manager not to hand the new window the focus (_NET_WM_USER_TIME 0).
    window.setAttribute(Qt::WA_ShowWithoutActivating, true);
    // The attribute reaches Qt's native window only when that is made; one that exists
    // already would otherwise be mapped again with the time of the last input event, and
    // the window manager would hand it the focus.
    window.winId();
    window.windowHandle()->setProperty("_q_showWithoutActivating", true);
    _watchNativeWindow();
    if (window.isMinimized()) {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    }
    _reassertAbove = _alwaysOnTop && !window.isVisible();
    window.show();
    co_return;
}

QCoro::Task<> WindowControlPlugin::hide() {
    _window().hide();
    co_return;
}

QCoro::Task<> WindowControlPlugin::focus() {
    QWidget& window = _window();
    if (!window.isActiveWindow()) {
        _previousActiveWindow = x11::activeWindow();
    }
    if (window.isMinimized()) {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    }
    window.raise();
    window.activateWindow();
    co_return;
}

QCoro::Task<> WindowControlPlugin::blur() {
    QWidget& window = _window();
    if (!window.isActiveWindow()) {
        co_return;
    }
    // X11 has no "stop being active": activate the window that was active before, or,
    // without one, hand the focus to the window under the pointer.
    const quint32 previous = _previousActiveWindow;
    _previousActiveWindow = 0;
    if (previous == 0 || previous == quint32(window.winId()) || !x11::activate(previous)) {
        x11::focusPointerRoot();
    }
    co_return;
}

QCoro::Task<> WindowControlPlugin::minimize() {
    _window().showMinimized();
    co_return;
}

QCoro::Task<bool> WindowControlPlugin::isVisible() {
    QWidget& window = _window();
    co_return window.isVisible() && !window.isMinimized();
}

QCoro::Task<QSizeF> WindowControlPlugin::getSize() {
    co_return QSizeF(_window().frameGeometry().size());
}

QCoro::Task<QPointF> WindowControlPlugin::getPosition() {
    const QPoint position = _requestedPosition.value_or(_window().frameGeometry().topLeft());
    co_return QPointF(position);
}

QCoro::Task<> WindowControlPlugin::setPosition(QPointF position) {
    QWidget& window = _window();
    const QPoint target = position.toPoint();
    window.move(target);
    if (!window.isVisible() || window.frameGeometry().topLeft() == target) {
        co_return;
    }
    // A shown window moves when the window manager has agreed, and the manager may adjust
    // the place or leave the window where it is. Wait a moment for the answer; until it
    // comes the requested place counts as the window's position.
    _requestedPosition = target;
    QPointer<WindowControlPlugin> self(this);
    const auto deadline = std::chrono::steady_clock::now() + kMoveAnswerWait;
    while (self && _target && _target->frameGeometry().topLeft() != target) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        co_await qCoro(this, &WindowControlPlugin::windowMoved, left);
    }
    if (self) {
        _requestedPosition.reset();
    }
}

QCoro::Task<> WindowControlPlugin::setAlwaysOnTop(bool alwaysOnTop) {
    QWidget& window = _window();
    _alwaysOnTop = alwaysOnTop;
    if (xcb_connection_t* c = x11::connection()) {
        // Told to the window manager directly: through Qt's window flag, Qt would make a
        // new X window at the next show, which openbox then hands the focus.
        window.winId();
        x11::setAbove(c, xcb_window_t(window.windowHandle()->winId()), window.isVisible(),
                      alwaysOnTop);
        if (alwaysOnTop && window.isVisible()) {
            window.raise();
        }
        co_return;
    }
    _setWindowHint(Qt::WindowStaysOnTopHint, alwaysOnTop);
    if (alwaysOnTop && _window().isVisible()) {
        _window().raise();
    }
    co_return;
}

QCoro::Task<> WindowControlPlugin::startDragging() {
    QWidget& window = _window();
    QWindow* handle = window.windowHandle();
    if (handle == nullptr || !handle->startSystemMove()) {
        throw std::runtime_error("The window system cannot move this window");
    }
    co_return;
}
