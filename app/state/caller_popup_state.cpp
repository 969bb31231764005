/*
 * Keeps the caller popup's fields and its generation counter consistent. Each opening or dismissal
 * bumps the generation, and lookups pass back the generation they were started for, so late
 * results only land on their own popup. Every change ends with a call to the change callback.
 */
#include "app/state/caller_popup_state.h"

#include "app/core/log.h"

#include <chrono>
#include <utility>

namespace {

// Slots of five seconds: the same number twice within one slot is one call.
constexpr qint64 kDuplicateSlotMillis = 5000;

}  // namespace

CallerPopupState::CallerPopupState(Clock& clock, std::function<void()> onChanged)
    : _clock(clock), _onChanged(std::move(onChanged)) {}

bool CallerPopupState::admit(const IncomingCall& call) {
    // The second part is the five-second slot. For example, 12,345 ms and 14,999 ms both fall in
    // slot 2, so the second is a duplicate, while 15,000 ms starts slot 3. Slots have fixed edges,
    // so two calls a millisecond apart across an edge both pass, and only the last admitted key is
    // compared.
    const QString key = call.phoneNumber() + QLatin1Char('_') +
                        QString::number(call.timestamp().millisSinceEpoch() / kDuplicateSlotMillis);
    if (_lastCallKey == key) {
        // The popup's part of the application state: its lines carry that tag.
        logLine(QStringLiteral("[AppState] Ignoring duplicate call: ") + key);
        return false;
    }
    _lastCallKey = key;
    return true;
}

CallerPopupState::Generation CallerPopupState::openForCall(const IncomingCall& call) {
    // Cancelled first so the previous call's timer cannot close the new popup.
    _dismissTimer.reset();
    const Generation popup = ++_generation;
    _call = call;
    _context.reset();
    _isLoading = true;
    _errorMessage.reset();
    _isShown = true;
    _onChanged();
    return popup;
}

void CallerPopupState::openStored(IncomingCall call, CallerContext context) {
    ++_generation;
    _call = std::move(call);
    _context = std::move(context);
    _isShown = true;
    _isLoading = false;
    _errorMessage.reset();
    _onChanged();
    _dismissTimer.reset();
}

void CallerPopupState::showPreview(Generation popup, CallerContext context) {
    if (isCurrent(popup)) {
        _context = std::move(context);
        _isLoading = false;
        _onChanged();
    }
}

// The generation is not bumped, because the retried lookup belongs to the popup already shown.
CallerPopupState::Generation CallerPopupState::restartLookup() {
    _isLoading = true;
    _errorMessage.reset();
    _onChanged();
    return _generation;
}

void CallerPopupState::endLookup(Generation popup, const std::optional<CallerContext>& context,
                                 const std::optional<QString>& error) {
    if (isCurrent(popup)) {
        if (context) {
            _context = context;
            _errorMessage.reset();
        } else {
            // A failed lookup keeps any context shown before, such as the preview.
            _errorMessage = error;
        }
    }
    _finishLookup(popup);
}

void CallerPopupState::_finishLookup(Generation popup) {
    // A lookup whose popup was dismissed still ends the loading state; one whose popup
    // was replaced leaves the newer popup's state alone.
    if (isCurrent(popup) || !_call) {
        _isLoading = false;
        _onChanged();
    }
}

void CallerPopupState::startDismissTimer(qint64 seconds) {
    _dismissTimer.reset();
    if (seconds > 0) {
        _dismissTimer =
            _clock.startTimer(std::chrono::seconds(seconds), false, [this] { dismiss(); });
    }
}

void CallerPopupState::dismiss() {
    _dismissTimer.reset();
    // Bumping the generation makes lookups still running leave the fields alone. _lastCallKey is
    // kept, so the same call announced again after dismissal is still turned away.
    ++_generation;
    _isShown = false;
    _call.reset();
    _context.reset();
    _errorMessage.reset();
    _onChanged();
}
