/*
 * Plays the session for single-instance tests. Queued answers decide each claim and each
 * activateRunning(). requestActivation() stands for a later start.
 */
#include "tests/support/fake_single_instance.h"

#include <stdexcept>

QCoro::Task<SingleInstance::Claim> FakeSingleInstance::claim(std::function<void()> onActivate) {
    ++claims;
    // With the queue empty, the default answer is a successful claim.
    const ClaimAnswer answer = claimAnswers.isEmpty() ? ClaimAnswer{} : claimAnswers.takeFirst();
    if (answer.failure) {
        throw std::runtime_error(answer.failure->toStdString());
    }
    if (answer.claim == Claim::claimed) {
        isClaimed = true;
        _onActivate = std::move(onActivate);
        // onActivate runs before claim() returns, as if another start had asked at once.
        if (requestDuringClaim) {
            requestActivation();
        }
    }
    co_return answer.claim;
}

QCoro::Task<> FakeSingleInstance::activateRunning() {
    ++activations;
    const std::optional<QString> failure =
        activationFailures.isEmpty() ? std::nullopt : activationFailures.takeFirst();
    if (failure) {
        throw std::runtime_error(failure->toStdString());
    }
    co_return;
}

bool FakeSingleInstance::requestActivation() {
    // Without a successful claim there is no callback to run.
    if (!isClaimed || !_onActivate) {
        return false;
    }
    _onActivate();
    return true;
}
