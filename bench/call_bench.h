#pragma once

#include <QList>
#include <QString>

#include <functional>

// The call road measured inside one process: the application state wired to the real
// call-event and context clients, talking to loopback stand-ins of the vendor's servers,
// with the real desktop-notification plug-in talking to a stand-in notification server on
// the private session bus, and the main screen shown in a window on the private desktop. The
// loopback servers share the process, so the CPU figures include their work.
namespace call_bench {

// One round of calls, one after the other: milliseconds from the server sending each
// call event to what followed it.
struct Latencies {
    QList<double> popupState;          // the state's notification that the popup opened
    QList<double> popupPainted;        // the popup painted in the shown window and handed to X
    QList<double> notification;        // the notification arriving at the notification server
    QList<double> lookupRequest;       // the lookup request arriving at the context server
    QList<double> webSocketRoundTrip;  // a raw WebSocket message there and back, same loopback
    QList<double> barePaint;           // a bare label's new text painted in a window of its own
    QList<double> dbusArrival;  // a bare Notify call's arrival at the same notification server
};
Latencies measureLatencies(int calls);

struct Burst {
    int sent = 0;
    int handled = 0;          // calls that opened the popup
    int connections = 0;      // call-event connections the server saw
    double seconds = 0;       // from the first event to the last handled
    double cpuMsPerCall = 0;  // user + system CPU of the whole process, per call
    double rssBeforeMb = 0;   // resident set before the burst
    double rssAfterMb = 0;    // right after it
    double rssSettledMb = 0;  // after the lookups and notifications have drained, trimmed
};
// `perSecond` call events a second for `seconds`, each for a new number.
Burst measureBurst(int perSecond, int seconds);

// Calls `sendOne` with 0, 1, 2 ... `perSecond` times a second for `seconds`, running the
// event loop meanwhile; returns once the last one is sent.
void sendAtRate(const std::function<void(int index)>& sendOne, int perSecond, int seconds);

// A new caller's number: `prefix` followed by `index` in eight digits.
QString callerNumber(const QString& prefix, int index);
// A call event from callerNumber(prefix, index).
QString callEvent(const QString& prefix, int index);

}  // namespace call_bench
