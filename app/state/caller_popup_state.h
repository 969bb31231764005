#pragma once

#include "app/core/clock.h"
#include "app/models/caller_context.h"
#include "app/models/incoming_call.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the caller popup shows: the call, the caller's context, whether a lookup is
// running and the error it ended with, whether the popup is up at all, and its
// auto-dismiss timer. It also remembers the last call it was opened for, to turn away the
// same call announced twice.
//
// Every opening and every dismissal makes a new popup, counted as its generation: work
// started for one popup (a lookup) names the generation it was started for and changes
// nothing once another popup has taken over. Each change is reported through `onChanged`.
class CallerPopupState {
public:
    using Generation = quint64;

    CallerPopupState(Clock& clock, std::function<void()> onChanged);
    CallerPopupState(const CallerPopupState&) = delete;
    CallerPopupState& operator=(const CallerPopupState&) = delete;

    const std::optional<IncomingCall>& call() const { return _call; }
    const std::optional<CallerContext>& context() const { return _context; }
    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    bool isShown() const { return _isShown; }
    bool dismissTimerPending() const { return _dismissTimer && _dismissTimer->isActive(); }

    // The popup shown now, for work that must not outlive it.
    Generation generation() const { return _generation; }
    // True while the popup opened as `popup` is still the one shown.
    bool isCurrent(Generation popup) const { return popup == _generation; }

    // False, and logged, for a call of the same number in the same five seconds as the
    // last call admitted; otherwise the call becomes that last call.
    bool admit(const IncomingCall& call);

    // Opens a new popup for `call`, waiting for its context; the earlier call's timer must
    // not close it.
    Generation openForCall(const IncomingCall& call);
    // Opens a new popup for a remembered call with its context as it was stored: nothing
    // to wait for, and no timer, so that it stays until dismissed.
    void openStored(IncomingCall call, CallerContext context);

    // The caller's context read from the call event itself, while `popup` is shown.
    void showPreview(Generation popup, CallerContext context);
    // A lookup of the shown call starts again: loading, without the earlier error.
    Generation restartLookup();
    // A lookup for `popup` ended with the context it got, or else with the error text.
    void endLookup(Generation popup, const std::optional<CallerContext>& context,
                   const std::optional<QString>& error);

    // Starts the auto-dismiss timer anew; a duration of zero or less keeps the popup up.
    void startDismissTimer(qint64 seconds);
    void cancelDismissTimer() { _dismissTimer.reset(); }
    void dismiss();

private:
    // Ends the loading state of `popup`, unless another popup took over.
    void _finishLookup(Generation popup);

    Clock& _clock;
    std::function<void()> _onChanged;

    std::optional<IncomingCall> _call;
    std::optional<CallerContext> _context;
    bool _isLoading = false;
    std::optional<QString> _errorMessage;
    bool _isShown = false;
    std::unique_ptr<Timer> _dismissTimer;
    std::optional<QString> _lastCallKey;
    Generation _generation = 0;
};
