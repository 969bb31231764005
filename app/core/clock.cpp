#include "app/core/clock.h"

#include <QDateTime>
#include <QTimer>

Timer::~Timer() = default;
Clock::~Clock() = default;

namespace {

class QtTimer final : public Timer {
public:
    QtTimer(std::chrono::milliseconds interval, bool periodic, std::function<void()> callback) {
        _timer.setSingleShot(!periodic);
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(interval);
        // The callback may destroy this timer; it runs from its own copy.
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [callback = std::move(callback)] {
            auto run = callback;
            run();
        });
        _timer.start();
    }
    void cancel() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
};

class SystemClock final : public Clock {
public:
    qint64 nowMicros() const override {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    }
    std::unique_ptr<Timer> startTimer(std::chrono::milliseconds interval, bool periodic,
                                      std::function<void()> callback) override {
        return std::make_unique<QtTimer>(interval, periodic, std::move(callback));
    }
};

}  // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}
