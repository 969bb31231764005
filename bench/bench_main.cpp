// The benchmark harness: runs each figure of the caller-context popup side by side with
// its reference in the same run, round after round, and prints one table. Run it through
// `make bench`, which builds a Release tree and gives it a private desktop (Xvfb, a
// private D-Bus session, openbox and the trayer tray host).
//
//   brevlok-bench PROGRAM REFERENCE
//
// Settings from the environment: BENCH_ROUNDS (5), BENCH_CALLS (250 per round),
// BENCH_IDLE_SECONDS (60), BENCH_BURST_RATE (1000 a second), BENCH_BURST_SECONDS (10).

#include "bench/call_bench.h"
#include "bench/notification_counter.h"
#include "bench/process_bench.h"
#include "bench/stats.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_ws_server.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

int setting(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QString number(double value, int decimals = 2) {
    return std::isnan(value) ? QStringLiteral("n/a") : QString::number(value, 'f', decimals);
}

struct Row {
    QString figure;
    QList<double> ours;       // one value per round
    QList<double> reference;  // one value per round, or none
    QString goal;             // empty: no goal, the figure is informative
    double goalRatio = 0;     // met when the median ratio is at most this
    QString note;
    double goalAtMost = 0;  // met when our median is at most this
};

void printTable(const QList<Row>& rows) {
    std::printf(
        "\n| figure | ours min | ours median | reference min | reference median | ratio | goal "
        "|\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        const double oursMedian = stats::median(row.ours);
        const double referenceMedian = stats::median(row.reference);
        const double ratio = row.reference.isEmpty() ? NAN : oursMedian / referenceMedian;
        QString goal = row.goal;
        const auto verdict = [](bool met) {
            return met ? QStringLiteral(": met") : QStringLiteral(": MISSED");
        };
        if (row.goalRatio > 0 && !std::isnan(ratio)) {
            goal += verdict(ratio <= row.goalRatio);
        }
        if (row.goalAtMost > 0 && !row.ours.isEmpty()) {
            goal += verdict(oursMedian <= row.goalAtMost);
        }
        if (!row.note.isEmpty()) {
            goal += (goal.isEmpty() ? QString() : QStringLiteral("; ")) + row.note;
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", qUtf8Printable(row.figure),
                    qUtf8Printable(number(stats::minimum(row.ours))),
                    qUtf8Printable(number(oursMedian)),
                    qUtf8Printable(number(stats::minimum(row.reference))),
                    qUtf8Printable(number(referenceMedian)), qUtf8Printable(number(ratio)),
                    qUtf8Printable(goal));
    }
}

// A home of its own for one run of the program, its configuration pointing at the
// harness's loopback servers, so that it starts connected and idle in the tray.
QProcessEnvironment programEnvironment(const QTemporaryDir& home, const LoopbackWsServer& ws,
                                       const LoopbackHttpServer& http) {
    const QString support = home.path() + QStringLiteral("/data/Tesmarin/Brevlok");
    QDir().mkpath(support);
    QFile config(support + QStringLiteral("/config.json"));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral(R"({"threecx_ws_url": "%1", "my_extension": "101",
        "api_base_url": "%2", "api_key": "bench-key-0123456789", "start_minimized": true})")
                     .arg(ws.url().toString(), http.url().toString())
                     .toUtf8());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    return environment;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: brevlok-bench PROGRAM REFERENCE\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString reference = QString::fromLocal8Bit(argv[2]);
    const int rounds = setting("BENCH_ROUNDS", 5);
    const int calls = setting("BENCH_CALLS", 250);
    const int idleSeconds = setting("BENCH_IDLE_SECONDS", 60);
    const int burstRate = setting("BENCH_BURST_RATE", 1000);
    const int burstSeconds = setting("BENCH_BURST_SECONDS", 10);
    constexpr int kSettleSeconds = 10;

    Row popup{QStringLiteral(
                  "call → state's popup notification, median ms (ref: raw WebSocket round trip)"),
              {},
              {},
              QStringLiteral("≤ 2x"),
              2.0,
              {}};
    Row popupP99{QStringLiteral("call → state's popup notification, p99 ms (ref: round trip p99)"),
                 {},
                 {},
                 QStringLiteral("≤ 2x"),
                 2.0,
                 {}};
    Row painted{QStringLiteral("call → popup's first paint in the shown window, median ms (ref: a "
                               "bare label's new text painted)"),
                {},
                {},
                QStringLiteral("≤ 16 ms"),
                0,
                {},
                16.0};
    Row paintedP99{QStringLiteral("call → popup's first paint, p99 ms (ref: the same, p99)"),
                   {},
                   {},
                   QStringLiteral("≤ 16 ms"),
                   0,
                   {},
                   16.0};
    Row notification{QStringLiteral("call → notification at the notification server, median ms "
                                    "(ref: a bare Notify call's arrival)"),
                     {},
                     {},
                     {},
                     0,
                     {}};
    Row notificationP99{
        QStringLiteral(
            "call → notification at the notification server, p99 ms (ref: the same, p99)"),
        {},
        {},
        {},
        0,
        {}};
    Row lookup{
        QStringLiteral("call → lookup request at the context server, median ms (ref: round trip)"),
        {},
        {},
        {},
        0,
        {}};
    Row lookupP99{
        QStringLiteral("call → lookup request at the context server, p99 ms (ref: round trip p99)"),
        {},
        {},
        {},
        0,
        {}};
    Row start{QStringLiteral("start → tray icon embedded, ms"),
              {},
              {},
              QStringLiteral("≤ 1.5x"),
              1.5,
              {}};
    Row rss{QStringLiteral("resident set 10 s after start, MB"),
            {},
            {},
            QStringLiteral("≤ 1.5x"),
            1.5,
            {}};
    Row pss{QStringLiteral("proportional set 10 s after start, MB"),
            {},
            {},
            QStringLiteral("≤ 1.5x"),
            1.5,
            {}};
    Row idle{QStringLiteral("wake-ups over %1 s idle (context switches)").arg(idleSeconds),
             {},
             {},
             QStringLiteral("only the keep-alive"),
             0,
             {}};
    const int burstCalls = burstRate * burstSeconds;
    Row programHandled{QStringLiteral("program burst %1/s: calls handled (lookups seen) of %2")
                           .arg(burstRate)
                           .arg(burstCalls),
                       {},
                       {},
                       QStringLiteral("all"),
                       0,
                       {}};
    Row programConnections{QStringLiteral("program burst: call-event connections"),
                           {},
                           {},
                           QStringLiteral("1"),
                           0,
                           {}};
    Row programCpu{QStringLiteral("program burst: CPU ms per call"), {}, {}, {}, 0, {}};
    Row programRss{QStringLiteral("program: resident set after %1 calls, MB (ref: before them)")
                       .arg(burstCalls),
                   {},
                   {},
                   {},
                   0,
                   {}};
    Row programGrowth{QStringLiteral("program: growth still there 10 s after the calls, MB"),
                      {},
                      {},
                      QStringLiteral("a few MB"),
                      0,
                      {}};
    Row burstHandled{
        QStringLiteral("in-process burst %1/s: calls handled of %2").arg(burstRate).arg(burstCalls),
        {},
        {},
        QStringLiteral("all"),
        0,
        {}};
    Row burstConnections{QStringLiteral("in-process burst: call-event connections"),
                         {},
                         {},
                         QStringLiteral("1"),
                         0,
                         {}};
    Row burstCpu{
        QStringLiteral("in-process burst: CPU ms per call (state, clients and stand-in servers)"),
        {},
        {},
        {},
        0,
        {}};
    Row burstRss{QStringLiteral("in-process: resident set after %1 calls, MB (ref: before them)")
                     .arg(burstCalls),
                 {},
                 {},
                 {},
                 0,
                 {}};
    Row burstGrowth{QStringLiteral("in-process: growth still there after draining, MB"),
                    {},
                    {},
                    QStringLiteral("a few MB"),
                    0,
                    {}};
    QMap<QString, long long> oursIdleThreads;
    QMap<QString, long long> referenceIdleThreads;
    int startsWithoutTray = 0;

    try {
        for (int round = 0; round < rounds; ++round) {
            std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
            const call_bench::Latencies latencies = call_bench::measureLatencies(calls);
            const double rttMedian = stats::median(latencies.webSocketRoundTrip);
            const double rttP99 = stats::percentile(latencies.webSocketRoundTrip, 0.99);
            popup.ours.append(stats::median(latencies.popupState));
            popup.reference.append(rttMedian);
            popupP99.ours.append(stats::percentile(latencies.popupState, 0.99));
            popupP99.reference.append(rttP99);
            painted.ours.append(stats::median(latencies.popupPainted));
            painted.reference.append(stats::median(latencies.barePaint));
            paintedP99.ours.append(stats::percentile(latencies.popupPainted, 0.99));
            paintedP99.reference.append(stats::percentile(latencies.barePaint, 0.99));
            notification.ours.append(stats::median(latencies.notification));
            notification.reference.append(stats::median(latencies.dbusArrival));
            notificationP99.ours.append(stats::percentile(latencies.notification, 0.99));
            notificationP99.reference.append(stats::percentile(latencies.dbusArrival, 0.99));
            lookup.ours.append(stats::median(latencies.lookupRequest));
            lookup.reference.append(rttMedian);
            lookupP99.ours.append(stats::percentile(latencies.lookupRequest, 0.99));
            lookupP99.reference.append(rttP99);

            {
                LoopbackWsServer ws;
                LoopbackHttpServer http;
                QTemporaryDir home;
                // The program announces calls by desktop notification by default.
                QElapsedTimer sinceStart;
                sinceStart.start();
                NotificationCounter notificationServer(sinceStart);
                const process_bench::Launch ours{program, {}, programEnvironment(home, ws, http)};
                const process_bench::Launch bare{
                    reference, {}, QProcessEnvironment::systemEnvironment()};
                // Side by side; who starts first changes from round to round.
                const bool oursFirst = round % 2 == 0;
                // The program takes a burst of calls before it ends.
                const auto burstTheProgram = [&](const QList<qint64>& pids) {
                    const qint64 pid = pids[oursFirst ? 0 : 1];
                    if (ws.connectionCount() == 0) {
                        return;
                    }
                    const double rssBefore = process_bench::residentMb(pid);
                    const double cpuBefore = process_bench::cpuMs(pid);
                    const int lookupsBefore = http.requestCount();
                    call_bench::sendAtRate(
                        [&](int index) {
                            ws.sendToLatest(
                                call_bench::callEvent(QStringLiteral("06%1").arg(round), index));
                        },
                        burstRate, burstSeconds);
                    process_bench::runFor(60000, 20, [&] {
                        return http.requestCount() - lookupsBefore >= burstCalls;
                    });
                    const int handled = http.requestCount() - lookupsBefore;
                    programHandled.ours.append(handled);
                    programConnections.ours.append(ws.connectionCount());
                    programCpu.ours.append((process_bench::cpuMs(pid) - cpuBefore) /
                                           std::max(1, handled));
                    programRss.ours.append(process_bench::residentMb(pid));
                    programRss.reference.append(rssBefore);
                    process_bench::runFor(10000, 250);
                    programGrowth.ours.append(process_bench::residentMb(pid) - rssBefore);
                    http.clearRequests();
                };
                const QList<process_bench::Figures> figures =
                    process_bench::measure(oursFirst ? QList{ours, bare} : QList{bare, ours},
                                           kSettleSeconds, idleSeconds, burstTheProgram);
                const process_bench::Figures& o = figures[oursFirst ? 0 : 1];
                const process_bench::Figures& r = figures[oursFirst ? 1 : 0];
                if (o.startToTrayMs) {
                    start.ours.append(*o.startToTrayMs);
                } else {
                    ++startsWithoutTray;
                }
                if (r.startToTrayMs) {
                    start.reference.append(*r.startToTrayMs);
                }
                rss.ours.append(o.rssMb);
                rss.reference.append(r.rssMb);
                pss.ours.append(o.pssMb);
                pss.reference.append(r.pssMb);
                idle.ours.append(double(o.wakeUps));
                idle.reference.append(double(r.wakeUps));
                for (auto it = o.wakeUpsByThread.begin(); it != o.wakeUpsByThread.end(); ++it) {
                    oursIdleThreads[it.key()] += it.value();
                }
                for (auto it = r.wakeUpsByThread.begin(); it != r.wakeUpsByThread.end(); ++it) {
                    referenceIdleThreads[it.key()] += it.value();
                }
                if (round == 0) {
                    idle.note = ws.connectionCount() == 0
                                    ? QStringLiteral("the program never connected")
                                    : QStringLiteral(
                                          "the program's connections in the round: %1, "
                                          "keep-alives it sent: %2")
                                          .arg(ws.connectionCount())
                                          .arg(ws.receivedMessages().size());
                }
            }

            const call_bench::Burst burst = call_bench::measureBurst(burstRate, burstSeconds);
            burstHandled.ours.append(burst.handled);
            burstConnections.ours.append(burst.connections);
            burstCpu.ours.append(burst.cpuMsPerCall);
            burstRss.ours.append(burst.rssAfterMb);
            burstRss.reference.append(burst.rssBeforeMb);
            burstGrowth.ours.append(burst.rssSettledMb - burst.rssBeforeMb);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench failed: %s\n", error.what());
        return 1;
    }

    if (startsWithoutTray > 0) {
        start.note = QStringLiteral("the program showed no tray icon in %1 of %2 rounds")
                         .arg(startsWithoutTray)
                         .arg(rounds);
    }
    if (programHandled.ours.isEmpty()) {
        programHandled.note =
            QStringLiteral("the program never connected to the call-event server");
    }
    const auto threads = [](const QMap<QString, long long>& byThread, int rounds) {
        QStringList parts;
        for (auto it = byThread.begin(); it != byThread.end(); ++it) {
            parts.append(
                QStringLiteral("%1 %2").arg(it.key()).arg(double(it.value()) / rounds, 0, 'f', 1));
        }
        return parts.join(QStringLiteral(", "));
    };

    std::printf("Brevlok benchmarks, %s, %d cores, %d rounds (%d calls each for latency)\n",
                qUtf8Printable(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)),
                QThread::idealThreadCount(), rounds, calls);
    printTable({popup,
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
                burstHandled,
                burstConnections,
                burstCpu,
                burstRss,
                burstGrowth});
    std::printf("\nIdle wake-ups by thread, per round: ours: %s; reference: %s\n",
                qUtf8Printable(threads(oursIdleThreads, rounds)),
                qUtf8Printable(threads(referenceIdleThreads, rounds)));
    return 0;
}
