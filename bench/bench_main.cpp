// The benchmark harness: runs each figure of the caller-context popup side by side with
// its reference in the same run, round after round, and prints one table. Run it through
// `make bench`, which builds a Release tree and gives it a private desktop (Xvfb, a
// private D-Bus session, openbox and the trayer tray host).
//
//   brevlok-bench PROGRAM REFERENCE
//
// Settings from the environment: BENCH_ROUNDS (5), BENCH_CALLS (250 per round),
// BENCH_IDLE_SECONDS (60), BENCH_BURST_RATE (1000 a second), BENCH_BURST_SECONDS (10),
// BENCH_QUIET_SECONDS (300, the quiet after the distinct callers).

#include "bench/call_bench.h"
#include "bench/event_loop_probe.h"
#include "bench/notification_counter.h"
#include "bench/process_bench.h"
#include "bench/program_home.h"
#include "bench/results_table.h"
#include "bench/stats.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_ws_server.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

// Passed to process_bench::measure as the settle time; the row titles read it as "10 s after
// start".
constexpr int kSettleSeconds = 10;
// The program's object on the session bus, which only its main thread answers.
const QString kProgramBusName = QStringLiteral("com.tesmarin.Brevlok");
const QString kProgramObjectPath = QStringLiteral("/com/tesmarin/Brevlok");
// How long the idle program is probed before a burst, for the reference.
constexpr int kIdleProbeMs = 2000;
// A stall shorter than a frame goes unseen.
constexpr double kFrameMs = 16;
// 10000 / 2500 gives four waves; callDistinctCallers adds whole waves, so a count that is not a
// multiple of kCallersAtOnce would send a full last wave past it.
constexpr int kDistinctCallers = 10000;
constexpr int kCallersAtOnce = 2500;

// Unset, non-numeric, zero or negative values fall back, so BENCH_ROUNDS=0 still runs 5 rounds.
int setting(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Each field reads its variable once, when the Settings object is built in main.
struct Settings {
    int rounds = setting("BENCH_ROUNDS", 5);
    int calls = setting("BENCH_CALLS", 250);
    int idleSeconds = setting("BENCH_IDLE_SECONDS", 60);
    int burstRate = setting("BENCH_BURST_RATE", 1000);
    int burstSeconds = setting("BENCH_BURST_SECONDS", 10);
    int quietSeconds = setting("BENCH_QUIET_SECONDS", 300);

    // With the defaults, 1000 × 10 = 10000 calls per burst.
    int burstCalls() const { return burstRate * burstSeconds; }
};

// The two executables named on the command line.
struct Programs {
    QString ours;
    QString reference;
};

// Every row of the table, in the order printed, and what the rounds tallied for the notes.
struct Results {
    // The rows whose titles include settings are built here; the others get fixed titles in their
    // member initialisers.
    explicit Results(const Settings& settings)
        : idle(Row::expecting(QStringLiteral("wake-ups over %1 s idle (context switches)")
                                  .arg(settings.idleSeconds),
                              QStringLiteral("only the keep-alive"))),
          programHandled(Row::expecting(
              QStringLiteral("program burst %1/s: calls handled (lookups seen) of %2")
                  .arg(settings.burstRate)
                  .arg(settings.burstCalls()),
              QStringLiteral("all"))),
          programRss(Row::informative(
              QStringLiteral("program: resident set after %1 calls, MB (ref: before them)")
                  .arg(settings.burstCalls()))),
          callersRss(Row::informative(
              QStringLiteral("program: resident set 10 s after %1 distinct callers, %2 at a time, "
                             "each known to the context server, MB (ref: 10 s after start)")
                  .arg(kDistinctCallers)
                  .arg(kCallersAtOnce))),
          quietRss(Row::expecting(
              QStringLiteral("program: resident set after %1 s more of quiet, MB (ref: 10 s "
                             "after start)")
                  .arg(settings.quietSeconds),
              QStringLiteral("near the start"))),
          burstHandled(Row::expecting(QStringLiteral("in-process burst %1/s: calls handled of %2")
                                          .arg(settings.burstRate)
                                          .arg(settings.burstCalls()),
                                      QStringLiteral("all"))),
          burstRss(Row::informative(
              QStringLiteral("in-process: resident set after %1 calls, MB (ref: before them)")
                  .arg(settings.burstCalls()))) {}

    // This list, not the declaration order below, sets the printed order.
    QList<Row> rows() const {
        return {popup,
                popupP99,
                painted,
                paintedP99,
                notification,
                notificationP99,
                lookup,
                lookupP99,
                start,
                rss,
                pss,
                idle,
                programHandled,
                programConnections,
                programCpu,
                programRss,
                programGrowth,
                stallLongest,
                stallOverFrame,
                callersRss,
                quietRss,
                burstHandled,
                burstConnections,
                burstCpu,
                burstRss,
                burstGrowth};
    }

    // Each row collects one value per round in ours and in reference, appended by the record
    // functions below.
    Row popup = Row::withinRatio(
        QStringLiteral("call → state's popup notification, median ms (ref: raw WebSocket round "
                       "trip)"),
        2.0);
    Row popupP99 = Row::withinRatio(
        QStringLiteral("call → state's popup notification, p99 ms (ref: round trip p99)"), 2.0);
    Row painted = Row::withinMs(QStringLiteral("call → popup's first paint in the shown window, "
                                               "median ms (ref: a bare label's new text painted)"),
                                16.0);
    Row paintedP99 = Row::withinMs(
        QStringLiteral("call → popup's first paint, p99 ms (ref: the same, p99)"), 16.0);
    Row notification = Row::informative(
        QStringLiteral("call → notification at the notification server, median ms (ref: a bare "
                       "Notify call's arrival)"));
    Row notificationP99 = Row::informative(QStringLiteral(
        "call → notification at the notification server, p99 ms (ref: the same, p99)"));
    Row lookup = Row::informative(
        QStringLiteral("call → lookup request at the context server, median ms (ref: round trip)"));
    Row lookupP99 = Row::informative(QStringLiteral(
        "call → lookup request at the context server, p99 ms (ref: round trip p99)"));

    Row start = Row::withinRatio(QStringLiteral("start → tray icon embedded, ms"), 1.5);
    Row rss = Row::withinRatio(QStringLiteral("resident set 10 s after start, MB"), 1.5);
    Row pss = Row::withinRatio(QStringLiteral("proportional set 10 s after start, MB"), 1.5);
    // Rows without an initialiser here are built in the constructor.
    Row idle;

    Row programHandled;
    Row programConnections = Row::expecting(QStringLiteral("program burst: call-event connections"),
                                            QStringLiteral("1"));
    Row programCpu = Row::informative(QStringLiteral("program burst: CPU ms per call"));
    Row programRss;
    Row programGrowth =
        Row::expecting(QStringLiteral("program: growth still there 10 s after the calls, MB"),
                       QStringLiteral("a few MB"));
    Row stallLongest = Row::informative(QStringLiteral(
        "program burst: longest event-loop stall, ms (ref: the idle program's longest)"));
    Row stallOverFrame = Row::informative(
        QStringLiteral("program burst: event-loop stalls longer than a frame (16 ms), total ms"));
    Row callersRss;
    Row quietRss;

    Row burstHandled;
    Row burstConnections = Row::expecting(
        QStringLiteral("in-process burst: call-event connections"), QStringLiteral("1"));
    Row burstCpu = Row::informative(
        QStringLiteral("in-process burst: CPU ms per call (state, clients and stand-in servers)"));
    Row burstRss;
    Row burstGrowth =
        Row::expecting(QStringLiteral("in-process: growth still there after draining, MB"),
                       QStringLiteral("a few MB"));

    // Idle wake-ups by thread name, summed over the rounds.
    QMap<QString, long long> oursIdleThreads;
    QMap<QString, long long> referenceIdleThreads;
    // Rounds in which the program's figures had no start-to-tray time; finishNotes reports them.
    int startsWithoutTray = 0;
    // What the stall probe found in all rounds.
    int probesAnswered = 0;
    // probesOverFrame counts single round trips over kFrameMs, while stallOverFrame sums their
    // milliseconds per round.
    int probesOverFrame = 0;
    int probesFailed = 0;
};

// The call road inside this process: one call after the other, each timed to what followed.
void recordLatencies(Results& results, const Settings& settings) {
    // One measurement per round: each row gets that round's median or 99th percentile, so the
    // table sees one value per round, not per call.
    const call_bench::Latencies latencies = call_bench::measureLatencies(settings.calls);
    // The WebSocket round trip is the reference for both the popup and the lookup rows.
    const double rttMedian = stats::median(latencies.webSocketRoundTrip);
    const double rttP99 = stats::percentile(latencies.webSocketRoundTrip, 0.99);
    results.popup.ours.append(stats::median(latencies.popupState));
    results.popup.reference.append(rttMedian);
    results.popupP99.ours.append(stats::percentile(latencies.popupState, 0.99));
    results.popupP99.reference.append(rttP99);
    results.painted.ours.append(stats::median(latencies.popupPainted));
    results.painted.reference.append(stats::median(latencies.barePaint));
    results.paintedP99.ours.append(stats::percentile(latencies.popupPainted, 0.99));
    results.paintedP99.reference.append(stats::percentile(latencies.barePaint, 0.99));
    results.notification.ours.append(stats::median(latencies.notification));
    results.notification.reference.append(stats::median(latencies.dbusArrival));
    results.notificationP99.ours.append(stats::percentile(latencies.notification, 0.99));
    results.notificationP99.reference.append(stats::percentile(latencies.dbusArrival, 0.99));
    results.lookup.ours.append(stats::median(latencies.lookupRequest));
    results.lookup.reference.append(rttMedian);
    results.lookupP99.ours.append(stats::percentile(latencies.lookupRequest, 0.99));
    results.lookupP99.reference.append(rttP99);
}

// Round trips of the stall probe over `ms` milliseconds.
QList<double> probeFor(int ms) {
    // Each round trip measures how long the program's event loop left the probe's request waiting.
    EventLoopProbe probe(kProgramBusName, kProgramObjectPath);
    probe.start();
    process_bench::runFor(ms, 20);
    probe.stop();
    return probe.roundTripsMs();
}

// The burst of calls the running program takes before it ends: what it handled, at what
// cost, how long its event loop left requests waiting meanwhile, and what memory it kept.
void burstTheProgram(Results& results, const Settings& settings, LoopbackWsServer& ws,
                     LoopbackHttpServer& http, qint64 pid, int round) {
    // Idle round trips taken before the burst give the reference for the longest stall.
    const QList<double> idleRoundTrips = probeFor(kIdleProbeMs);
    const double rssBefore = process_bench::residentMb(pid);
    const double cpuBefore = process_bench::cpuMs(pid);
    // Lookups are counted as a difference from here, since the server's count includes earlier
    // requests.
    const int lookupsBefore = http.requestCount();

    EventLoopProbe probe(kProgramBusName, kProgramObjectPath);
    probe.start();
    call_bench::sendAtRate(
        [&](int index) {
            // The prefix carries the round number, so each round sends callers of its own.
            ws.sendToLatest(call_bench::callEvent(QStringLiteral("06%1").arg(round), index));
        },
        settings.burstRate, settings.burstSeconds);
    process_bench::runFor(
        60000, 20, [&] { return http.requestCount() - lookupsBefore >= settings.burstCalls(); });
    probe.stop();

    // Counted after the wait, so a burst cut short at 60 s records the lookups that did arrive.
    const int handled = http.requestCount() - lookupsBefore;
    results.programHandled.ours.append(handled);
    results.programConnections.ours.append(ws.connectionCount());
    // max(1, handled) keeps a burst with no lookups from dividing by zero; its whole CPU is then
    // charged to one call.
    results.programCpu.ours.append((process_bench::cpuMs(pid) - cpuBefore) / std::max(1, handled));
    results.programRss.ours.append(process_bench::residentMb(pid));
    results.programRss.reference.append(rssBefore);

    const QList<double> roundTrips = probe.roundTripsMs();
    // Stall rows are filled only when both probes got answers; the answered and failed tallies
    // below add up either way.
    if (!roundTrips.isEmpty() && !idleRoundTrips.isEmpty()) {
        results.stallLongest.ours.append(*std::max_element(roundTrips.begin(), roundTrips.end()));
        results.stallLongest.reference.append(
            *std::max_element(idleRoundTrips.begin(), idleRoundTrips.end()));
        double overFrame = 0;
        for (const double ms : roundTrips) {
            // Round trips of 5, 20 and 40 ms add 60 ms and two probes over the frame; the 5 ms one
            // is left out.
            if (ms > kFrameMs) {
                overFrame += ms;
                ++results.probesOverFrame;
            }
        }
        results.stallOverFrame.ours.append(overFrame);
    }
    results.probesAnswered += int(roundTrips.size());
    results.probesFailed += probe.failures();

    // Ten seconds pass before the second memory reading, so growth shows what the program keeps,
    // not what the burst still holds.
    process_bench::runFor(10000, 250);
    results.programGrowth.ours.append(process_bench::residentMb(pid) - rssBefore);
    // Drops the burst's recorded requests before the side-by-side run goes on.
    http.clearRequests();
}

// What a started program talks to: the vendor's servers, its own home, and a notification
// server, since the program announces calls by desktop notification by default.
struct StandIns {
    // Members are built in declaration order: both servers before the home that takes them, and
    // the timer before the notification counter that receives it.
    LoopbackWsServer ws;
    LoopbackHttpServer http;
    const ProgramHome home{ws, http};

private:
    // Returns a timer already started, so the const member starts timing when StandIns is built.
    static QElapsedTimer started() {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }
    const QElapsedTimer _sinceStart = started();
    NotificationCounter _notificationServer{_sinceStart};
};

// The program and the reference started side by side: their start, memory and idle
// wake-ups, then the program's burst.
void recordSideBySide(Results& results, const Settings& settings, const Programs& programs,
                      int round) {
    StandIns standIns;
    LoopbackWsServer& ws = standIns.ws;
    LoopbackHttpServer& http = standIns.http;
    const ProgramHome& home = standIns.home;
    const process_bench::Launch ours{programs.ours, {}, home.environment()};
    const process_bench::Launch bare{
        programs.reference, {}, QProcessEnvironment::systemEnvironment()};
    // Who starts first changes from round to round.
    const bool oursFirst = round % 2 == 0;
    const QList<process_bench::Figures> figures = process_bench::measure(
        oursFirst ? QList{ours, bare} : QList{bare, ours}, kSettleSeconds, settings.idleSeconds,
        [&](const QList<qint64>& pids) {
            if (ws.connectionCount() > 0) {
                burstTheProgram(results, settings, ws, http, pids[oursFirst ? 0 : 1], round);
            }
        });

    // Figures come back in launch order, so the entries swap with oursFirst: in round 1 the
    // reference started first and sits at index 0.
    const process_bench::Figures& o = figures[oursFirst ? 0 : 1];
    const process_bench::Figures& r = figures[oursFirst ? 1 : 0];
    // A start with no tray time is counted rather than recorded, so the start row holds only
    // rounds that had one.
    if (o.startToTrayMs) {
        results.start.ours.append(*o.startToTrayMs);
    } else {
        ++results.startsWithoutTray;
    }
    if (r.startToTrayMs) {
        results.start.reference.append(*r.startToTrayMs);
    }
    results.rss.ours.append(o.rssMb);
    results.rss.reference.append(r.rssMb);
    results.pss.ours.append(o.pssMb);
    results.pss.reference.append(r.pssMb);
    results.idle.ours.append(double(o.wakeUps));
    results.idle.reference.append(double(r.wakeUps));
    // Wake-ups are summed by thread name over all rounds; printReport divides by the round count.
    for (auto it = o.wakeUpsByThread.begin(); it != o.wakeUpsByThread.end(); ++it) {
        results.oursIdleThreads[it.key()] += it.value();
    }
    for (auto it = r.wakeUpsByThread.begin(); it != r.wakeUpsByThread.end(); ++it) {
        results.referenceIdleThreads[it.key()] += it.value();
    }
    // These notes come from the first round only.
    if (round == 0) {
        results.idle.note = ws.connectionCount() == 0
                                ? QStringLiteral("the program never connected")
                                : QStringLiteral(
                                      "the program's connections in the round: %1, "
                                      "keep-alives it sent: %2")
                                      .arg(ws.connectionCount())
                                      .arg(ws.receivedMessages().size());
        results.stallLongest.note =
            QStringLiteral("history on %1 (%2)").arg(home.dataFileSystem(), home.dataPath());
    }
}

// The same call road as a whole program's, inside this process.
void recordInProcessBurst(Results& results, const Settings& settings) {
    const call_bench::Burst burst =
        call_bench::measureBurst(settings.burstRate, settings.burstSeconds);
    results.burstHandled.ours.append(burst.handled);
    results.burstConnections.ours.append(burst.connections);
    results.burstCpu.ours.append(burst.cpuMsPerCall);
    results.burstRss.ours.append(burst.rssAfterMb);
    results.burstRss.reference.append(burst.rssBeforeMb);
    results.burstGrowth.ours.append(burst.rssSettledMb - burst.rssBeforeMb);
}

// What the context server knows about a caller: a customer with an order and a call.
QByteArray contextReply(const QString& number) {
    // The customer data is the same for every caller; only the phone number changes.
    return QStringLiteral(R"({"success": true, "phone_number": "%1",
        "customer": {"name": "Bench Customer", "email": "customer@example.com", "url": null,
                     "total_spend": 1250, "order_count": 12},
        "orders": [{"increment_id": "1001", "total": 59, "status": "complete",
                    "products": [{"name": "Mug", "qty": 2, "price": 10}]}],
        "calls": [{"id": 1, "date": "2024-01-15T10:30:00Z", "summary": "Asked about delivery",
                   "sentiment": 0.5, "staff": "Sam"}],
        "stats": {"total_calls": 3, "last_call": "2024-01-15T10:30:00Z", "last_staff": "Sam",
                  "avg_sentiment": 0.4}})")
        .arg(number)
        .toUtf8();
}

// Distinct callers, each known to the context server, in waves that each wait until
// the program has looked up all of their callers.
void callDistinctCallers(LoopbackWsServer& ws, LoopbackHttpServer& http) {
    const QString prefix = QStringLiteral("07");
    // With the defaults, four waves: indices 0 to 2499, 2500 to 4999, and so on.
    for (int first = 0; first < kDistinctCallers; first += kCallersAtOnce) {
        const int end = first + kCallersAtOnce;
        for (int index = first; index < end; ++index) {
            const QString number = call_bench::callerNumber(prefix, index);
            // Every number's reply is registered before its wave's calls go out, so each lookup
            // finds a context.
            http.respond("/api/v1/context/" + number.toLatin1(), 200, "OK", contextReply(number));
        }
        const int lookupsBefore = http.requestCount();
        for (int index = first; index < end; ++index) {
            ws.sendToLatest(call_bench::callEvent(prefix, index));
        }
        // A wave not fully looked up within 120 s aborts the whole bench through the exception
        // caught in main.
        if (!process_bench::runFor(120000, 20, [&] {
                return http.requestCount() - lookupsBefore >= kCallersAtOnce;
            })) {
            throw std::runtime_error("the program did not look up a wave of callers in 2 minutes");
        }
    }
}

// The program alone: its memory after many distinct callers, and after the quiet that
// follows them, each beside its memory at start.
void recordCallerMemory(Results& results, const Settings& settings, const QString& program) {
    StandIns standIns;
    LoopbackWsServer& ws = standIns.ws;
    LoopbackHttpServer& http = standIns.http;
    const ProgramHome& home = standIns.home;
    // NaN marks that the callback stopped at the connection check, which is tested after measure
    // returns.
    double afterCallers = NAN;
    double afterQuiet = NAN;
    long long quietWakeUps = 0;
    const QList<process_bench::Figures> figures = process_bench::measure(
        {{program, {}, home.environment()}}, kSettleSeconds, 0, [&](const QList<qint64>& pids) {
            if (ws.connectionCount() == 0) {
                return;
            }
            const qint64 pid = pids[0];
            callDistinctCallers(ws, http);
            // The lookups seen by the server may wait for their answers' turn; the
            // quiet starts once the program has dealt with every call.
            if (!process_bench::waitUntilIdle(pid, 120000)) {
                throw std::runtime_error("the program was still busy 2 minutes after the callers");
            }
            // Ten more seconds before the memory reading, as the row title says.
            process_bench::runFor(10000, 250);
            afterCallers = process_bench::residentMb(pid);
            http.clearRequests();
            // Context switches per thread before and after the quiet give the wake-ups during it.
            const QMap<QString, long long> before = process_bench::switchesByThread(pid);
            process_bench::runFor(settings.quietSeconds * 1000, 250);
            quietWakeUps =
                process_bench::wakeUpsBetween(before, process_bench::switchesByThread(pid)).total;
            afterQuiet = process_bench::residentMb(pid);
        });
    if (std::isnan(afterCallers)) {
        results.callersRss.note = QStringLiteral("the program never connected");
        return;
    }
    // The reference is the program's own resident set at start in this same run.
    const double atStart = figures[0].rssMb;
    results.callersRss.ours.append(afterCallers);
    results.callersRss.reference.append(atStart);
    // 200 MB after the callers against 100 MB at start gives 100 × 1024 / 10000 = 10.24 KB per
    // caller.
    results.callersRss.note =
        QStringLiteral("%1 KB per caller")
            .arg((afterCallers - atStart) * 1024 / kDistinctCallers, 0, 'f', 2);
    results.quietRss.ours.append(afterQuiet);
    results.quietRss.reference.append(atStart);
    results.quietRss.note = QStringLiteral("wake-ups in the quiet: %1").arg(quietWakeUps);
}

// The notes that need every round.
void finishNotes(Results& results, const Settings& settings) {
    if (results.startsWithoutTray > 0) {
        results.start.note = QStringLiteral("the program showed no tray icon in %1 of %2 rounds")
                                 .arg(results.startsWithoutTray)
                                 .arg(settings.rounds);
    }
    // No value at all means the program connected in no round, since burstTheProgram runs only
    // after a connection.
    if (results.programHandled.ours.isEmpty()) {
        results.programHandled.note =
            QStringLiteral("the program never connected to the call-event server");
    }
    // Only a run where no probe was answered and some failed gets this note; it replaces the first
    // round's history note.
    if (results.probesAnswered == 0 && results.probesFailed > 0) {
        results.stallLongest.note = QStringLiteral("the program answered no probe");
    }
    results.stallOverFrame.note = QStringLiteral("probes answered: %1, over a frame: %2")
                                      .arg(results.probesAnswered)
                                      .arg(results.probesOverFrame);
}

void printReport(const Results& results, const Settings& settings) {
    // Averages each thread's summed wake-ups over the rounds, to one decimal: 25 over 5 rounds
    // prints 5.0.
    const auto threads = [&](const QMap<QString, long long>& byThread) {
        QStringList parts;
        for (auto it = byThread.begin(); it != byThread.end(); ++it) {
            parts.append(QStringLiteral("%1 %2").arg(it.key()).arg(
                double(it.value()) / settings.rounds, 0, 'f', 1));
        }
        return parts.join(QStringLiteral(", "));
    };
    std::printf("Brevlok benchmarks, %s, %d cores, %d rounds (%d calls each for latency)\n",
                qUtf8Printable(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)),
                QThread::idealThreadCount(), settings.rounds, settings.calls);
    printTable(results.rows());
    std::printf("\nIdle wake-ups by thread, per round: ours: %s; reference: %s\n",
                qUtf8Printable(threads(results.oursIdleThreads)),
                qUtf8Printable(threads(results.referenceIdleThreads)));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Exit code 2 for wrong usage, 1 for a failed measurement, 0 after the report.
    if (argc != 3) {
        std::fprintf(stderr, "usage: brevlok-bench PROGRAM REFERENCE\n");
        return 2;
    }
    const Programs programs{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
    const Settings settings;
    Results results(settings);
    try {
        // Each round runs the in-process latencies, the side-by-side start and the in-process
        // burst in that order; the distinct callers run once, after all rounds.
        for (int round = 0; round < settings.rounds; ++round) {
            std::fprintf(stderr, "round %d of %d\n", round + 1, settings.rounds);
            recordLatencies(results, settings);
            recordSideBySide(results, settings, programs, round);
            recordInProcessBurst(results, settings);
        }
        std::fprintf(stderr, "distinct callers, then %d s of quiet\n", settings.quietSeconds);
        recordCallerMemory(results, settings, programs.ours);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench failed: %s\n", error.what());
        return 1;
    }
    // Notes and report come only after a run without exceptions; a failure prints no table.
    finishNotes(results, settings);
    printReport(results, settings);
    return 0;
}
