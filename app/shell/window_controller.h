#pragma once

#include "app/core/alive_guard.h"
#include "app/core/clock.h"
#include "app/shell/window_placement.h"
#include "engine/window_control.h"

#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

// Keeps the shell's record of the window (shown or not, sliding or not, where it belongs,
// how wide the screen is), places it at the right edge, slides it in from beyond the
// right edge and out again, and hides it to the tray when the user asks to close it. It
// knows nothing of calls, the tray or the hotkey: the root routes them here.
//
// Window-control failures end the operation and are thrown to its caller; the record
// stays usable (a failed slide never leaves the controller thinking a slide is running).
class WindowController : public WindowListener {
public:
    // Returns the logical size of the screen that shows the application; throws
    // std::exception when there is no such screen.
    using ScreenSizeReader = std::function<QSizeF()>;

    WindowController(WindowControl& window, Clock& clock, ScreenSizeReader readScreenSize);
    ~WindowController() override;
    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;

    // Reads the screen size and moves the window to its place at the right edge.
    QCoro::Task<> positionWindowRight();
    // Slides the window in from beyond the right edge; without `focus` it comes up always
    // on top and leaves the keyboard focus where it was.
    QCoro::Task<> slideWindowIn(bool focus = true);
    // Slides the window out beyond the right edge and hides it.
    QCoro::Task<> slideWindowOut();
    // Slides the window out when it is shown, else in with focus.
    QCoro::Task<> toggleWindowAnimated();
    // Shows and focuses the window where it is, without a slide.
    QCoro::Task<> showAndFocus();

    // The same, started without waiting; what fails is logged.
    void startSlideIn(bool focus);
    void startToggle();

    // The user asked to close the window: it goes to the tray instead.
    void onWindowClose() override;

    bool isVisible() const { return _isVisible; }
    bool isAnimating() const { return _isAnimating; }
    const std::optional<QPointF>& windowPosition() const { return _windowPosition; }
    double screenWidth() const { return _screenWidth; }
    double screenHeight() const { return _screenHeight; }

private:
    class AnimatingFlag;

    QCoro::Task<> _hideAtOnce();

    WindowControl& _window;
    Clock& _clock;
    ScreenSizeReader _readScreenSize;

    bool _isVisible = false;
    bool _isAnimating = false;
    std::optional<QPointF> _windowPosition;
    double _screenWidth = WindowPlacement::kDefaultScreenWidth;
    double _screenHeight = WindowPlacement::kDefaultScreenHeight;

    // Slides still running when the controller goes stop at their next step.
    AliveGuard _alive;
};
