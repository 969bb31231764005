#pragma once

#include "engine/single_instance.h"

#include <QList>
#include <QString>

#include <optional>

// The session as a test sets it up: whether a claim is taken or fails, and whether the
// copy that holds it answers. Tests play a later start through requestActivation().
class FakeSingleInstance final : public SingleInstance {
public:
    struct ClaimAnswer {
        Claim claim = Claim::claimed;
        // When set, the claim throws std::runtime_error with this text instead.
        std::optional<QString> failure;
    };

    QCoro::Task<Claim> claim(std::function<void()> onActivate) override;
    QCoro::Task<> activateRunning() override;

    // What each claim answers, in turn; once they are used up, every claim succeeds.
    QList<ClaimAnswer> claimAnswers;
    // What each activateRunning() does, in turn: none answers, a text throws it. Once they
    // are used up, every request is answered.
    QList<std::optional<QString>> activationFailures;

    int claims = 0;
    int activations = 0;
    bool isClaimed = false;
    // Runs during claim(), as soon as the claim is this copy's: a later start that asks at
    // once, before this one has gone on.
    bool requestDuringClaim = false;

    // A later start asks this copy to come forward; false when it holds no claim.
    bool requestActivation();

private:
    std::function<void()> _onActivate;
};
