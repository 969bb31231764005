#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

// One running copy of the program in the user's desktop session. The first start claims
// the session for the program; a later start finds the claim taken and asks the copy that
// holds it to come forward instead of running beside it. Failures are thrown as
// std::exception.
class SingleInstance {
public:
    enum class Claim {
        // This copy now holds the claim, until it ends.
        claimed,
        // Another copy holds it: ask that one with activateRunning().
        heldByAnother,
    };

    virtual ~SingleInstance();

    // Claims the session for this copy. The claim is atomic: of two starts at once, one
    // gets it. While this copy holds it, `onActivate` runs on the event loop each time a
    // later start asks it to come forward. Throws when the session cannot tell (no session
    // bus, the claim refused).
    virtual QCoro::Task<Claim> claim(std::function<void()> onActivate) = 0;
    // Asks the copy that holds the claim to come forward; completes once that copy has
    // taken the request. Throws when it cannot be reached or does not answer in time.
    virtual QCoro::Task<> activateRunning() = 0;
};
