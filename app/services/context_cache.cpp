#include "app/services/context_cache.h"

#include <algorithm>
#include <utility>

namespace {

constexpr qint64 kLifetimeMicros =
    std::chrono::duration_cast<std::chrono::microseconds>(ContextCache::kLifetime).count();

}  // namespace

bool ContextCache::Entry::isExpired(const Clock& clock) const {
    return clock.nowMicros() - timestamp.microsSinceEpoch() > kLifetimeMicros;
}

ContextCache::ContextCache(Clock& clock) : _clock(clock) {}

ContextCache::~ContextCache() = default;

std::optional<CallerContext> ContextCache::freshAnswer(const QString& phoneNumber) const {
    const auto it = _entries.constFind(phoneNumber);
    if (it == _entries.constEnd() || it->isExpired(_clock)) {
        return std::nullopt;
    }
    return it->context;
}

void ContextCache::store(const QString& phoneNumber, CallerContext context) {
    _dropExpired();
    const DateTime now = DateTime::now(_clock);
    _entries.insert(phoneNumber, Entry{std::move(context), now});
    _storedOrder.push_back(StoredAt{phoneNumber, now.microsSinceEpoch()});
    if (!_sweepTimer || !_sweepTimer->isActive()) {
        _scheduleSweep(std::chrono::milliseconds(1));
    }
}

void ContextCache::remove(const QString& phoneNumber) {
    _entries.remove(phoneNumber);
    if (_entries.isEmpty()) {
        _forgetAll();
    }
}

void ContextCache::_dropExpired() {
    while (!_storedOrder.empty()) {
        const StoredAt& oldest = _storedOrder.front();
        const auto it = _entries.find(oldest.phoneNumber);
        const bool stale =
            it == _entries.end() || it->timestamp.microsSinceEpoch() != oldest.micros;
        if (!stale) {
            if (!it->isExpired(_clock)) {
                return;
            }
            _entries.erase(it);
        }
        _storedOrder.pop_front();
    }
    _forgetAll();
}

void ContextCache::_forgetAll() {
    const bool held = _entries.capacity() > 0 || !_storedOrder.empty();
    // Emptied by erasing, the table keeps the room it had at its fullest, some hundred
    // bytes for each caller of the last busy spell; clearing hands it back.
    _entries.clear();
    _storedOrder.clear();
    _sweepTimer.reset();
    if (held && _onEmptied) {
        _onEmptied();
    }
}

void ContextCache::_scheduleSweep(std::chrono::milliseconds atLeast) {
    if (_storedOrder.empty()) {
        _sweepTimer.reset();
        return;
    }
    // Due the first millisecond at which the oldest answer counts as expired, which is
    // just after its lifetime. A wall clock set back would put that far off; the wait is
    // never longer than for an answer stored now.
    const qint64 dueInMicros =
        _storedOrder.front().micros + kLifetimeMicros + 1 - _clock.nowMicros();
    const std::chrono::milliseconds dueIn((dueInMicros + 999) / 1000);
    const std::chrono::milliseconds longest = kLifetime + std::chrono::milliseconds(1);
    const std::chrono::milliseconds wait = std::clamp(dueIn, atLeast, longest);
    // Replacing the timer from its own callback is allowed: the callback runs from a copy.
    _sweepTimer = _clock.startTimer(wait, false, [this] {
        _dropExpired();
        _scheduleSweep(kSweepSpacing);
    });
}
