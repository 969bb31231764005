#include "app/shell/quiet_memory_release.h"

QuietMemoryRelease::QuietMemoryRelease(Clock& clock, std::function<void()> release,
                                       std::chrono::milliseconds quietFor)
    : _clock(clock), _release(std::move(release)), _quietFor(quietFor) {}

void QuietMemoryRelease::noteActivity() {
    if (!_release) {
        return;
    }
    // The previous timer is cancelled as it is replaced.
    _timer = _clock.startTimer(_quietFor, false, [this] { _release(); });
}
