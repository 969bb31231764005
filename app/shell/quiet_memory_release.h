#pragma once

#include "app/core/clock.h"

#include <chrono>
#include <functional>
#include <memory>

// Hands memory back to the system once a busy spell is over. A burst of calls leaves
// thousands of freed lookups, replies and notification calls in the allocator's per-thread
// pools, which keep it for the rest of the day unless asked to give it back. Each
// activity restarts the wait, so the release runs once, after the last call of a spell has
// been quiet for `quietFor`, and an idle program is never woken for it.
class QuietMemoryRelease {
public:
    static constexpr std::chrono::seconds kQuietFor{5};

    // `release` hands freed memory back; empty, nothing is done.
    QuietMemoryRelease(Clock& clock, std::function<void()> release,
                       std::chrono::milliseconds quietFor = kQuietFor);

    void noteActivity();

private:
    Clock& _clock;
    std::function<void()> _release;
    std::chrono::milliseconds _quietFor;
    std::unique_ptr<Timer> _timer;
};
