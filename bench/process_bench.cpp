/*
 * Measures started programs from outside them. A nested event loop paces every wait, the X server
 * shows when a process's tray icon sits inside another client's window, and /proc supplies memory,
 * CPU time and per-thread context switches. measure goes in a fixed order: it checks for a tray
 * host, launches all programs, times their icons, waits out the settle window, reads memory and
 * switches, waits the idle window, reads switches again, calls the hook and ends the processes.
 * Every wait runs Qt's event loop, so objects the caller serves keep answering.
 */
#include "bench/process_bench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTimer>

#include <xcb/xcb.h>

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace process_bench {

// The first check comes one stepMs after the call, so a `done` that already holds still costs one
// step. A zero or negative `ms` ends the loop at that first tick.
bool runFor(int ms, int stepMs, const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if ((done && done()) || waited.elapsed() >= ms) {
            loop.quit();
        }
    });
    tick.start(stepMs);
    loop.exec();
    // `done` is asked once more after the loop. Without it the result is false.
    return done && done();
}

namespace {

// Whether the process shows a window inside another client's window: its tray icon,
// taken in by the tray host. The program's own window stays hidden in these runs, and a
// hidden window is neither viewable nor framed.
class TrayWatch {
public:
    // Connects to the display named by DISPLAY and looks up the _NET_WM_PID atom once. A failed
    // connection throws.
    TrayWatch() {
        _connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(_connection)) {
            throw std::runtime_error("no X server");
        }
        _root = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data->root;
        const char* name = "_NET_WM_PID";
        auto* reply = xcb_intern_atom_reply(
            _connection, xcb_intern_atom(_connection, 0, uint16_t(strlen(name)), name), nullptr);
        _pidAtom = reply ? reply->atom : 0;
        free(reply);
    }
    ~TrayWatch() { xcb_disconnect(_connection); }

    bool hasEmbeddedIcon(qint64 pid) { return _search(_root, pid, 0); }

private:
    // Walks the window tree depth first. Children of the root (depth 0) are only descended into,
    // never matched, so a process's own top-level windows do not count. A match must be a viewable
    // window at least two levels below the root, inside another client's window. Recursion stops
    // after depth 4, so windows down to five levels are inspected.
    bool _search(xcb_window_t window, qint64 pid, int depth) {
        auto* tree =
            xcb_query_tree_reply(_connection, xcb_query_tree(_connection, window), nullptr);
        if (!tree) {
            return false;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        bool found = false;
        for (int i = 0; i < count && !found; ++i) {
            // A window of the right pid that is not viewable is still searched through the else
            // branch.
            if (depth > 0 && _pidOf(children[i]) == pid && _isViewable(children[i])) {
                found = true;
            } else if (depth < 4) {
                found = _search(children[i], pid, depth + 1);
            }
        }
        free(tree);
        return found;
    }
    qint64 _pidOf(xcb_window_t window) {
        auto* reply = xcb_get_property_reply(
            _connection,
            xcb_get_property(_connection, 0, window, _pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        // The value length is in bytes, so 4 means exactly one 32-bit value. Windows without the
        // property give -1.
        if (reply && xcb_get_property_value_length(reply) == 4) {
            pid = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        }
        free(reply);
        return pid;
    }
    bool _isViewable(xcb_window_t window) {
        auto* reply = xcb_get_window_attributes_reply(
            _connection, xcb_get_window_attributes(_connection, window), nullptr);
        // A mapped window with an unmapped ancestor reports unviewable, so an icon the host has
        // not yet shown does not count.
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return viewable;
    }

    xcb_connection_t* _connection;
    xcb_window_t _root;
    xcb_atom_t _pidAtom;
};

// "Rss" and "Pss" of /proc/<pid>/smaps_rollup, in MB.
std::pair<double, double> memoryOf(qint64 pid) {
    // smaps_rollup gives kB, so dividing by 1024 gives MB. For example, "Rss:   51200 kB" splits
    // into "Rss:", "51200" and "kB", which gives 50 MB. An unreadable file leaves both values at
    // 0.
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    double rss = 0;
    double pss = 0;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "Rss:") {
                rss = parts[1].toDouble() / 1024.0;
            } else if (parts.size() >= 2 && parts[0] == "Pss:") {
                pss = parts[1].toDouble() / 1024.0;
            }
        }
    }
    return {rss, pss};
}

}  // namespace

double residentMb(qint64 pid) {
    return memoryOf(pid).first;
}

QMap<QString, long long> switchesByThread(qint64 pid) {
    QMap<QString, long long> switches;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        // A thread that ended between the listing and the open is skipped.
        if (!comm.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly)) {
            continue;
        }
        long long count = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:")) {
                count += line.split(':').last().trimmed().toLongLong();
            }
        }
        // The key joins name and id, as in "worker#4312", so threads that share a name stay apart.
        switches[QString::fromUtf8(comm.readAll().trimmed()) + QLatin1Char('#') + tid] = count;
    }
    return switches;
}

WakeUps wakeUpsBetween(const QMap<QString, long long>& before,
                       const QMap<QString, long long>& after) {
    WakeUps wakeUps;
    for (auto it = after.begin(); it != after.end(); ++it) {
        // A thread absent from `before` started meanwhile and counts from 0. Threads absent from
        // `after` are left out, and differences of zero or less are dropped.
        const long long delta = it.value() - before.value(it.key(), 0);
        if (delta > 0) {
            // Cutting at '#' merges threads of one name, so worker#10 at +3 and worker#11 at +4
            // give worker 7.
            wakeUps.byThread[it.key().section(QLatin1Char('#'), 0, 0)] += delta;
            wakeUps.total += delta;
        }
    }
    return wakeUps;
}

double cpuMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return NAN;
    }
    // The fields after the command name, which is in brackets and may hold blanks.
    const QByteArray text = stat.readAll();
    // lastIndexOf finds the closing bracket even when the name itself holds ')'. The +2 skips that
    // bracket and the blank after it, so fields[0] is the state.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return NAN;
    }
    const double ticks = fields[11].toDouble() + fields[12].toDouble();  // utime, stime
    // Clock ticks become ms. For example, 250 ticks at 100 ticks per second give 2500 ms.
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

bool waitUntilIdle(qint64 pid, int timeoutMs) {
    // One clock tick of CPU in a second: the keep-alive, a timer, nothing more.
    const double tickMs = 1000.0 / double(sysconf(_SC_CLK_TCK));
    // Each check spans one second, and the timeout is tested before each second, so a call can
    // last about timeoutMs plus one second. For a vanished process cpuMs gives NaN, every
    // comparison fails, and the call returns false at the timeout.
    QElapsedTimer waited;
    waited.start();
    double before = cpuMs(pid);
    while (waited.elapsed() < timeoutMs) {
        runFor(1000, 100);
        const double now = cpuMs(pid);
        if (now - before <= tickMs) {
            return true;
        }
        before = now;
    }
    return false;
}

QList<Figures> measure(const QList<Launch>& launches, int settleSeconds, int idleSeconds,
                       const std::function<void(const QList<qint64>& pids)>& beforeEnd) {
    // Built first, so a missing X server throws before anything is launched.
    TrayWatch tray;
    // The program looks for a tray host once, as it starts: on a user's desktop the tray
    // host is up by then, so the desktop's is waited for before the first launch.
    if (!runFor(10000, 20, [] { return QSystemTrayIcon::isSystemTrayAvailable(); })) {
        throw std::runtime_error("no tray host on the desktop");
    }
    // figures, pids and launchedAtMs share the index of `launches`.
    QList<Figures> figures(launches.size());
    std::vector<std::unique_ptr<QProcess>> processes;
    QList<qint64> pids;
    QList<double> launchedAtMs;
    QElapsedTimer sinceStart;
    sinceStart.start();
    for (const Launch& launch : launches) {
        // Read just before start, so each start-to-tray time covers the program's own startup.
        launchedAtMs.append(double(sinceStart.nsecsElapsed()) / 1e6);
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(launch.environment);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(launch.program, launch.arguments);
        if (!process->waitForStarted(10000)) {
            throw std::runtime_error("cannot start " + launch.program.toStdString());
        }
        pids.append(process->processId());
        processes.push_back(std::move(process));
    }
    // Each start is timed from its own launch.
    runFor(settleSeconds * 1000, 2, [&] {
        bool all = true;
        for (qsizetype i = 0; i < pids.size(); ++i) {
            // Only icons not yet seen are looked up, at one tree walk per pending process every 2
            // ms. A process with no icon by the end of the settle window keeps an empty
            // startToTrayMs.
            if (!figures[i].startToTrayMs && tray.hasEmbeddedIcon(pids[i])) {
                figures[i].startToTrayMs =
                    double(sinceStart.nsecsElapsed()) / 1e6 - launchedAtMs[i];
            }
            all = all && figures[i].startToTrayMs.has_value();
        }
        return all;
    });
    // Waits out the rest of the settle window, counted from the first launch. With settleSeconds 5
    // and all icons found at 1.2 s, it waits about 3.8 s more. Once the window has passed, the
    // negative length ends the loop at its first 100 ms tick.
    runFor(int(settleSeconds * 1000 - sinceStart.elapsed()), 100);
    QList<QMap<QString, long long>> before;
    for (qsizetype i = 0; i < pids.size(); ++i) {
        std::tie(figures[i].rssMb, figures[i].pssMb) = memoryOf(pids[i]);
        before.append(switchesByThread(pids[i]));
    }
    runFor(idleSeconds * 1000, 250);
    for (qsizetype i = 0; i < pids.size(); ++i) {
        // The two readings bracket the idle window, so the difference is each process's wake-ups
        // during it.
        const WakeUps wakeUps = wakeUpsBetween(before[i], switchesByThread(pids[i]));
        figures[i].wakeUps = wakeUps.total;
        figures[i].wakeUpsByThread = wakeUps.byThread;
    }
    // The hook runs after every figure is read, while all processes are still alive.
    if (beforeEnd) {
        beforeEnd(pids);
    }
    for (auto& process : processes) {
        // Ends the processes one after another. Each gets up to 5 s after terminate and another 5
        // s after kill.
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    return figures;
}

}  // namespace process_bench
