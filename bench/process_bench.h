#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Figures of a whole program on the private desktop, read from outside it: the X server
// for its tray icon, /proc for its memory and its wake-ups.
namespace process_bench {

struct Figures {
    std::optional<double> startToTrayMs;       // process start to the icon shown in the tray host
    double rssMb = 0;                          // resident set, `settleSeconds` after start
    double pssMb = 0;                          // proportional set size, the same moment
    long long wakeUps = 0;                     // context switches of all threads while idle
    QMap<QString, long long> wakeUpsByThread;  // the same by thread name
};

struct Launch {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};

// Starts the programs side by side, waits for each one's tray icon, reads their memory
// `settleSeconds` after the start and counts their wake-ups over the following
// `idleSeconds`, then runs `beforeEnd` with their process ids and ends them. The caller's
// event loop runs throughout, so servers it hosts keep answering.
QList<Figures> measure(const QList<Launch>& launches, int settleSeconds, int idleSeconds,
                       const std::function<void(const QList<qint64>& pids)>& beforeEnd = {});

// Resident set of a running process, in MB.
double residentMb(qint64 pid);
// Context switches of each thread of a running process, keyed by thread name and id.
QMap<QString, long long> switchesByThread(qint64 pid);
// The wake-ups between two readings of switchesByThread: in all, and by thread name.
struct WakeUps {
    long long total = 0;
    QMap<QString, long long> byThread;
};
WakeUps wakeUpsBetween(const QMap<QString, long long>& before,
                       const QMap<QString, long long>& after);
// User and system CPU time a process has used, in milliseconds.
double cpuMs(qint64 pid);
// Runs the event loop until the process has used next to no CPU for a second, or for
// `timeoutMs`; whether it came to rest.
bool waitUntilIdle(qint64 pid, int timeoutMs);
// Runs the event loop for `ms` milliseconds or until `done` holds, checking it every
// `stepMs`; whether `done` held.
bool runFor(int ms, int stepMs = 2, const std::function<bool()>& done = {});

}  // namespace process_bench
