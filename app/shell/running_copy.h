#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

class SingleInstance;

// What a start found of other copies of the program in the user's session.
enum class RunningCopy {
    // This start is the copy that runs: the session's only one, or the session cannot tell.
    thisOne,
    // Another copy runs and has been asked to show its window; this start has no more to do.
    anotherShowsItsWindow,
    // Another copy holds the session and does not answer.
    anotherDoesNotAnswer,
};

// Claims the session for this copy; while it runs, `onShowRequest` runs each time a later
// start asks it to show its window. Where another copy holds the session, asks that copy to
// show its window instead. What fails is logged, never thrown.
QCoro::Task<RunningCopy> becomeTheRunningCopy(SingleInstance& instance,
                                              std::function<void()> onShowRequest);
