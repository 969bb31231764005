/*
 * A hand-driven clock. Pending timers sit in a map, shared between the clock and its timers, keyed
 * by an id that grows with each start. Each FakeTimer holds only a weak pointer to that map plus
 * its id. Destroying or cancelling a timer erases its entry, and does nothing once the clock is
 * gone. advance() repeatedly takes the earliest due entry, sets the time to it, reschedules or
 * drops it, then runs its callback. A timer started inside a callback fires in the same advance()
 * when it falls due before the target.
 */
#include "tests/support/fake_clock.h"

#include <limits>

// dueMicros is an absolute time in microseconds; interval is kept in milliseconds for
// rescheduling.
struct FakeClock::Entry {
    qint64 dueMicros;
    std::chrono::milliseconds interval;
    bool periodic;
    std::function<void()> callback;
    bool active = true;
};

namespace {

using Entries = std::map<int, std::shared_ptr<FakeClock::Entry>>;

class FakeTimer final : public Timer {
public:
    FakeTimer(std::weak_ptr<Entries> entries, int id) : _entries(std::move(entries)), _id(id) {}
    ~FakeTimer() override { cancel(); }
    void cancel() override {
        if (auto entries = _entries.lock()) {
            if (auto it = entries->find(_id); it != entries->end()) {
                it->second->active = false;
                entries->erase(it);
            }
        }
    }
    // False after cancel(), after a one-shot timer fired, or once the clock is gone.
    bool isActive() const override {
        auto entries = _entries.lock();
        return entries && entries->count(_id) > 0;
    }

private:
    std::weak_ptr<Entries> _entries;
    int _id;
};

}  // namespace

FakeClock::FakeClock(qint64 startMicros)
    : _nowMicros(startMicros), _entries(std::make_shared<Entries>()) {}

FakeClock::~FakeClock() = default;

std::unique_ptr<Timer> FakeClock::startTimer(std::chrono::milliseconds interval, bool periodic,
                                             std::function<void()> callback) {
    const int id = _nextId++;
    auto entry = std::make_shared<Entry>(
        Entry{_nowMicros + interval.count() * 1000, interval, periodic, std::move(callback)});
    _entries->emplace(id, entry);
    return std::make_unique<FakeTimer>(_entries, id);
}

void FakeClock::advance(std::chrono::milliseconds duration) {
    const qint64 target = _nowMicros + duration.count() * 1000;
    for (;;) {
        // The earliest due timer; ties go to the one started first.
        int dueId = -1;
        qint64 dueAt = std::numeric_limits<qint64>::max();
        for (const auto& [id, entry] : *_entries) {
            // Ids grow with start order and the map is sorted by id. The strict comparison
            // therefore keeps the earlier-started timer on a tie.
            if (entry->dueMicros < dueAt) {
                dueAt = entry->dueMicros;
                dueId = id;
            }
        }
        if (dueId < 0 || dueAt > target) {
            break;
        }
        // Held here so the entry, and its callback, outlive an erase, whether by this loop or by a
        // cancel inside the callback.
        std::shared_ptr<Entry> entry = _entries->at(dueId);
        _nowMicros = dueAt;
        if (entry->periodic) {
            // Rescheduled from its due time, not from now. A 10 ms timer over advance(35 ms) fires
            // at 10, 20 and 30 ms.
            entry->dueMicros += entry->interval.count() * 1000;
        } else {
            _entries->erase(dueId);
        }
        auto callback = entry->callback;
        callback();
    }
    // Time ends at the target even when no timer fell due.
    _nowMicros = target;
}

int FakeClock::pendingTimers() const {
    return static_cast<int>(_entries->size());
}

std::chrono::milliseconds FakeClock::nextTimerInterval() const {
    const Entry* next = nullptr;
    for (const auto& [id, entry] : *_entries) {
        if (!next || entry->dueMicros < next->dueMicros) {
            next = entry.get();
        }
    }
    return next ? next->interval : std::chrono::milliseconds(0);
}
