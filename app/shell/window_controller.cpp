/*
 * Moves the window through WindowControl's asynchronous calls and keeps the shell's record of its
 * state. positionWindowRight reads the screen and parks the window at its resting spot.
 * slideWindowIn and slideWindowOut move it step by step, with clock pauses between setPosition
 * calls. toggleWindowAnimated picks one of the two from what the window system reports.
 * _isAnimating, held through AnimatingFlag, makes a slide started during another return at once;
 * _isVisible records the end state. Each coroutine holds an AliveGuard token and checks it after
 * it resumes, so a destroyed controller is not written to. The start methods and onWindowClose run
 * these detached, logging failures under "[Window]".
 */
#include "app/shell/window_controller.h"

#include "app/core/detached_task.h"
#include "app/core/log.h"
#include "app/shell/window_placement.h"

#include <chrono>
#include <exception>
#include <stdexcept>

using namespace std::chrono_literals;
using WindowPlacement::describe;

namespace {

// The pauses between steps, which alone make a slide-in last about 15 × 13 ms = 195 ms and a
// slide-out 12 × 12 ms = 144 ms, plus the time the window calls take.
constexpr auto kSlideInPause = 13ms;
constexpr auto kSlideOutPause = 12ms;

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

const QString kLogContext = QStringLiteral("[Window]");

}  // namespace

// Marks a slide as running for as long as it lives, so that every way out of a slide,
// a failed window call included, clears the mark.
class WindowController::AnimatingFlag {
public:
    // The token is taken here so that the destructor can tell whether the controller still exists
    // when a suspended slide finally unwinds.
    explicit AnimatingFlag(WindowController& controller)
        : _controller(controller), _alive(controller._alive.token()) {
        _controller._isAnimating = true;
    }
    ~AnimatingFlag() {
        // If the controller went away while a slide was suspended, writing the flag would touch a
        // destroyed object.
        if (_alive.alive()) {
            _controller._isAnimating = false;
        }
    }
    AnimatingFlag(const AnimatingFlag&) = delete;
    AnimatingFlag& operator=(const AnimatingFlag&) = delete;

private:
    WindowController& _controller;
    AliveGuard::Token _alive;
};

WindowController::WindowController(WindowControl& window, Clock& clock,
                                   ScreenSizeReader readScreenSize)
    : _window(window), _clock(clock), _readScreenSize(std::move(readScreenSize)) {}

WindowController::~WindowController() = default;

QCoro::Task<> WindowController::positionWindowRight() {
    // The token is taken before the first await because the controller may be destroyed while
    // getSize is pending.
    const AliveGuard::Token alive = _alive.token();
    const QSizeF windowSize = co_await _window.getSize();
    if (!alive.alive()) {
        co_return;
    }
    try {
        // An empty reader is handled like a throwing one: it is logged and the default 1920-wide
        // screen stays.
        if (!_readScreenSize) {
            throw std::runtime_error("No screen to read");
        }
        const QSizeF screen = _readScreenSize();
        _screenWidth = screen.width();
        _screenHeight = screen.height();
        logLine(QStringLiteral("[Window] Screen size: %1 x %2")
                    .arg(formatLogNumber(_screenWidth), formatLogNumber(_screenHeight)));
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[Window] Failed to get screen size, using defaults: ") +
                QString::fromUtf8(error.what()));
    }
    // With the default width and a window 400 wide, this gives x = 1920 − 400 − 20 = 1500 and y =
    // 60.
    _windowPosition = WindowPlacement::restingPosition(_screenWidth, windowSize);
    logLine(QStringLiteral("[Window] Setting position to: ") + describe(*_windowPosition));
    co_await _window.setPosition(*_windowPosition);
}

QCoro::Task<> WindowController::slideWindowIn(bool focus) {
    const AliveGuard::Token alive = _alive.token();
    // The window system's answer is used, not _isVisible, because the window may have been hidden
    // or shown by other means.
    const bool actuallyVisible = co_await _window.isVisible();
    if (!alive.alive()) {
        co_return;
    }
    logLine(QStringLiteral("[Window] slideWindowIn called, focus=%1, stateVisible=%2, "
                           "actuallyVisible=%3, animating=%4")
                .arg(boolText(focus), boolText(_isVisible), boolText(actuallyVisible),
                     boolText(_isAnimating)));
    if (_isAnimating) {
        logLine(QStringLiteral("[Window] Already animating, ignoring"));
        co_return;
    }
    // A visible window gets no slide; only the record is corrected, and the window is focused if
    // asked.
    if (actuallyVisible) {
        logLine(QStringLiteral("[Window] Already visible, just focusing"));
        _isVisible = true;
        if (focus) {
            co_await _window.focus();
        }
        co_return;
    }

    // The record turns true only after the last step lands, so a slide that throws or stops
    // part-way leaves it false.
    _isVisible = false;
    // The flag's destructor clears _isAnimating on every exit, including an exception from any
    // awaited window call below.
    const AnimatingFlag animating(*this);
    const QSizeF windowSize = co_await _window.getSize();
    if (!alive.alive()) {
        co_return;
    }
    // The fallback applies only when no position has been recorded yet, that is, before
    // positionWindowRight or a slide-out has set one.
    const QPointF fallback = WindowPlacement::restingPosition(_screenWidth, windowSize);
    const QPointF target = _windowPosition.value_or(fallback);
    // On the default screen the slide starts at 1920 + 10 = 1930, with the window fully beyond the
    // right edge.
    const double startX = WindowPlacement::offScreenX(_screenWidth);
    logLine(QStringLiteral("[Window] Animating from %1 to %2, y=%3")
                .arg(formatLogNumber(startX), formatLogNumber(target.x()),
                     formatLogNumber(target.y())));

    // The window is moved off-screen before it is shown, so it never appears at the target before
    // the slide.
    co_await _window.setPosition(QPointF(startX, target.y()));
    if (focus) {
        co_await _window.show();
        co_await _window.setAlwaysOnTop(false);
        co_await _window.focus();
    } else {
        // On top of whatever the user works in, without taking the keyboard from it.
        co_await _window.setAlwaysOnTop(true);
        co_await _window.show();
        co_await _window.blur();
    }
    if (!alive.alive()) {
        co_return;
    }
    // Steps run 1 to 15; slideInX returns the target exactly at step 15, so the window ends where
    // it belongs.
    for (int step = 1; step <= WindowPlacement::kSlideInSteps; ++step) {
        co_await _window.setPosition(
            QPointF(WindowPlacement::slideInX(startX, target.x(), step), target.y()));
        co_await pauseFor(_clock, kSlideInPause);
        if (!alive.alive()) {
            co_return;
        }
    }
    _windowPosition = target;
    _isVisible = true;
    logLine(QStringLiteral("[Window] slideWindowIn complete, position=") + describe(target));
}

QCoro::Task<> WindowController::slideWindowOut() {
    logLine(QStringLiteral("[Window] slideWindowOut called, visible=%1, animating=%2")
                .arg(boolText(_isVisible), boolText(_isAnimating)));
    // Unlike slideWindowIn, this relies on the recorded state, so a window the record considers
    // hidden is left alone.
    if (_isAnimating || !_isVisible) {
        co_return;
    }
    const AliveGuard::Token alive = _alive.token();
    const AnimatingFlag animating(*this);
    // The window's actual position is read rather than the recorded one, so a drag by the user is
    // kept.
    const QPointF saved = co_await _window.getPosition();
    if (!alive.alive()) {
        co_return;
    }
    // A window the user dragged elsewhere comes back there at the next slide-in.
    _windowPosition = saved;
    logLine(QStringLiteral("[Window] Saved position before hiding: ") + describe(saved));

    const double endX = WindowPlacement::offScreenX(_screenWidth);
    for (int step = 1; step <= WindowPlacement::kSlideOutSteps; ++step) {
        co_await _window.setPosition(
            QPointF(WindowPlacement::slideOutX(saved.x(), endX, step), saved.y()));
        co_await pauseFor(_clock, kSlideOutPause);
        if (!alive.alive()) {
            co_return;
        }
    }
    // Drops any always-on-top that a slide-in without focus set, before the window is hidden.
    co_await _window.setAlwaysOnTop(false);
    co_await _window.hide();
    // The record is written only if the controller still exists after the hide.
    if (alive.alive()) {
        _isVisible = false;
    }
}

QCoro::Task<> WindowController::toggleWindowAnimated() {
    // Returns before asking the window system, so a toggle during a slide costs no window call.
    if (_isAnimating) {
        co_return;
    }
    const AliveGuard::Token alive = _alive.token();
    const bool actuallyVisible = co_await _window.isVisible();
    if (!alive.alive()) {
        co_return;
    }
    logLine(QStringLiteral("[Window] toggleWindowAnimated: stateVisible=%1, actuallyVisible=%2")
                .arg(boolText(_isVisible), boolText(actuallyVisible)));
    // The window system's answer decides: a window hidden by other means (the screens'
    // own hide and minimise buttons) comes back at the next toggle.
    if (actuallyVisible) {
        co_await slideWindowOut();
    } else {
        _isVisible = false;
        co_await slideWindowIn(true);
    }
}

// No slide and no AnimatingFlag: the window shows in place and _isVisible is set once both calls
// succeed.
QCoro::Task<> WindowController::showAndFocus() {
    const AliveGuard::Token alive = _alive.token();
    co_await _window.show();
    co_await _window.focus();
    if (alive.alive()) {
        _isVisible = true;
    }
}

void WindowController::startSlideIn(bool focus) {
    startDetached(slideWindowIn(focus), kLogContext);
}

void WindowController::startToggle() {
    startDetached(toggleWindowAnimated(), kLogContext);
}

void WindowController::onWindowClose() {
    logLine(QStringLiteral("[Window] Close requested - hiding to tray"));
    if (_isAnimating) {
        // The running slide goes on moving the hidden window and writes its own end state.
        startDetached(_hideAtOnce(), kLogContext);
    } else {
        startDetached(slideWindowOut(), kLogContext);
    }
}

// Hides the window at once without moving it; the running slide keeps its own AnimatingFlag.
QCoro::Task<> WindowController::_hideAtOnce() {
    const AliveGuard::Token alive = _alive.token();
    co_await _window.hide();
    if (alive.alive()) {
        _isVisible = false;
    }
}
