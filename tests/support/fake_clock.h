#pragma once

#include "app/core/clock.h"

#include <map>
#include <memory>

// A clock that tests move by hand. Timers fire inside advance(), in order of their due
// time, with the clock set to that time while each callback runs.
class FakeClock final : public Clock {
public:
    explicit FakeClock(qint64 startMicros = 1'700'000'000'000'000);
    ~FakeClock() override;

    qint64 nowMicros() const override { return _nowMicros; }
    std::unique_ptr<Timer> startTimer(std::chrono::milliseconds interval, bool periodic,
                                      std::function<void()> callback) override;

    void setNowMicros(qint64 micros) { _nowMicros = micros; }
    // Moves time forward, firing every timer that falls due on the way.
    void advance(std::chrono::milliseconds duration);

    // How many timers are pending, and the interval of the one due first (0 when none).
    int pendingTimers() const;
    std::chrono::milliseconds nextTimerInterval() const;

    struct Entry;

private:
    qint64 _nowMicros;
    std::shared_ptr<std::map<int, std::shared_ptr<Entry>>> _entries;
    int _nextId = 0;
};
