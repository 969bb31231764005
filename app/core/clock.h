#pragma once

#include <QtGlobal>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

// A pending one-shot or periodic timer. Destroying it cancels it.
class Timer {
public:
    virtual ~Timer();
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// The wall clock and the event loop's timers, behind one interface so that tests can
// drive time instead of waiting for it.
class Clock {
public:
    virtual ~Clock();

    // Wall-clock time in microseconds since the Unix epoch.
    virtual qint64 nowMicros() const = 0;

    // Runs `callback` on the event loop after `interval`, once or every interval.
    // The callback never runs after the returned timer is cancelled or destroyed.
    virtual std::unique_ptr<Timer> startTimer(std::chrono::milliseconds interval, bool periodic,
                                              std::function<void()> callback) = 0;

    qint64 nowMillis() const { return nowMicros() / 1000; }

    // The clock of the running program: the system time and QTimer.
    static Clock& system();
};

// Awaitable pause on `clock`: `co_await pauseFor(clock, 13ms)` resumes the coroutine from
// the event loop once the interval has passed. Destroying the waiting coroutine cancels it.
class [[nodiscard]] ClockPause {
public:
    ClockPause(Clock& clock, std::chrono::milliseconds interval)
        : _clock(clock), _interval(interval) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        _timer = _clock.startTimer(_interval, false, [waiting] { waiting.resume(); });
    }
    void await_resume() noexcept {}

private:
    Clock& _clock;
    std::chrono::milliseconds _interval;
    std::unique_ptr<Timer> _timer;
};

inline ClockPause pauseFor(Clock& clock, std::chrono::milliseconds interval) {
    return ClockPause(clock, interval);
}
