#pragma once

#include <QCoreApplication>
#include <QEvent>

// Runs what the last test left to the event loop, which no longer runs once the tests are
// over. A client closed by the last test aborts its requests by a queued call; only then
// do the requests' coroutines end and let go of the client, whose network access manager
// goes by deleteLater(). A manager left alive keeps its HTTP thread's event loop running,
// and that thread delivering an event while the application object is being destroyed
// crashes the process after every test passed. The program itself never gets there: it
// ends without destroying its application object.
inline void settleBeforeExit() {
    // Each round may post the next one's work: an abort, then a coroutine's end, then a
    // deletion.
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
