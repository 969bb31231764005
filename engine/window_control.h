#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

// Receives the events of the controlled window. Every event has an empty default, so a
// listener overrides only what it cares about.
class WindowListener {
public:
    virtual ~WindowListener();

    // The user asked to close the window while close prevention is on; the window stays.
    virtual void onWindowClose() {}
    virtual void onWindowFocus() {}
    virtual void onWindowBlur() {}
    virtual void onWindowMove() {}
    virtual void onWindowResize() {}
    virtual void onWindowMinimize() {}
    virtual void onWindowRestore() {}
};

enum class TitleBarStyle { normal, hidden };

// Options applied once the window is ready to be shown. Unset values leave the window
// as it is.
struct WindowOptions {
    std::optional<QSizeF> size;
    std::optional<QSizeF> minimumSize;
    std::optional<QColor> backgroundColor;
    TitleBarStyle titleBarStyle = TitleBarStyle::normal;
    // With a hidden title bar: whether the window's own buttons stay available.
    bool windowButtonVisibility = true;
    bool skipTaskbar = false;
};

// Controls the application's one window. Positions and sizes are logical pixels in
// screen coordinates, y growing downwards; a position is the window's top-left corner.
// Operations complete when the window system has been asked; failures are thrown as
// std::exception.
class WindowControl {
public:
    virtual ~WindowControl();

    virtual QCoro::Task<> ensureInitialized() = 0;
    // Applies `options` once the window is ready to be shown, then starts `onReady`
    // without waiting for it.
    virtual QCoro::Task<> waitUntilReadyToShow(WindowOptions options,
                                               std::function<QCoro::Task<>()> onReady) = 0;

    // While on, a request to close the window is reported to the listeners instead of
    // closing it.
    virtual QCoro::Task<> setPreventClose(bool preventClose) = 0;
    virtual QCoro::Task<bool> isPreventClose() = 0;

    // Listeners are not owned; a listener removes itself before it goes away.
    virtual void addListener(WindowListener* listener) = 0;
    virtual void removeListener(WindowListener* listener) = 0;

    // Shows the window without taking the keyboard focus from the active window; focus()
    // takes it.
    virtual QCoro::Task<> show() = 0;
    virtual QCoro::Task<> hide() = 0;
    virtual QCoro::Task<> focus() = 0;
    // Gives the keyboard focus back if the window holds it.
    virtual QCoro::Task<> blur() = 0;
    virtual QCoro::Task<> minimize() = 0;
    virtual QCoro::Task<bool> isVisible() = 0;

    virtual QCoro::Task<QSizeF> getSize() = 0;
    virtual QCoro::Task<QPointF> getPosition() = 0;
    virtual QCoro::Task<> setPosition(QPointF position) = 0;

    virtual QCoro::Task<> setAlwaysOnTop(bool alwaysOnTop) = 0;

    // Lets the user move the window with the pointer that is pressed now.
    virtual QCoro::Task<> startDragging() = 0;
};
