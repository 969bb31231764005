#include "bench/call_bench.h"

#include "app/core/log.h"
#include "app/state/app_state.h"
#include "bench/notification_counter.h"
#include "plugins/desktop_notifications_plugin.h"
#include "tests/support/fake_platform_appearance.h"
#include "tests/support/fake_standard_directories.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_ws_server.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace call_bench {
namespace {

double nowMs(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// Runs the event loop flat out until `done` holds, so that arrival times are taken as
// soon as their events are handled rather than at the next tick of a waiting loop.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

double residentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return NAN;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong() * sysconf(_SC_PAGESIZE)) / 1048576.0
                             : NAN;
}

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The application state with its real clients and notification plug-in, against the
// loopback servers, connected and idle.
struct Rig {
    Rig() : counter(clock) {
        clock.start();
        if (!counter.isRegistered()) {
            throw std::runtime_error("no private session bus for the notification server");
        }
        // The program's lines go to the console; keep their cost, not their noise.
        devNull = std::fopen("/dev/null", "w");
        setLogSink([this](const QString& line) {
            std::fprintf(devNull, "%s\n", qUtf8Printable(line));
        });
        QDir().mkpath(directories.supportPath);
        QFile config(directories.supportPath + QStringLiteral("/config.json"));
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral(R"({"threecx_ws_url": "%1", "my_extension": "101",
            "api_base_url": "%2", "api_key": "bench-key-0123456789",
            "call_alert_mode": "notification", "popup_duration_seconds": 30})")
                         .arg(ws.url().toString(), http.url().toString())
                         .toUtf8());
        config.close();

        state = std::make_unique<AppState>(
            AppState::Platform{directories, notifications, appearance, Clock::system()});
        state->addListener([this] {
            const auto& call = state->currentCall();
            if (state->showPopup() && call && call->phoneNumber() != lastOpened) {
                lastOpened = call->phoneNumber();
                lastOpenedMs = nowMs(clock);
                ++opened;
            }
        });
        QObject::connect(&http, &LoopbackHttpServer::requestReceived, [this] {
            lastLookupMs = nowMs(clock);
            ++lookups;
        });
        state->initialize();
        if (!spinUntil([this] { return state->isConnected(); })) {
            throw std::runtime_error("the state did not connect to the loopback server");
        }
    }
    ~Rig() {
        state.reset();
        setLogSink({});
        std::fclose(devNull);
    }

    void sendCall(const QString& number) {
        ws.sendToLatest(QStringLiteral(R"({"type":"incoming_call","extension":"101",)"
                                       R"("caller_number":"%1","caller_name":"Bench Caller"})")
                            .arg(number));
    }

    QElapsedTimer clock;
    FILE* devNull = nullptr;
    FakeStandardDirectories directories;
    DesktopNotificationsPlugin notifications;
    FakePlatformAppearance appearance;
    LoopbackWsServer ws;
    LoopbackHttpServer http;
    NotificationCounter counter;
    std::unique_ptr<AppState> state;

    QString lastOpened;
    double lastOpenedMs = 0;
    int opened = 0;
    double lastLookupMs = 0;
    int lookups = 0;
};

// A plain WebSocket echo over the same loopback: the floor under any call's latency.
struct EchoPair {
    EchoPair() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            serverSide = server.nextPendingConnection();
            QObject::connect(serverSide, &QWebSocket::textMessageReceived,
                             [this](const QString&) { ++echoes; });
        });
        QObject::connect(&client, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { client.sendTextMessage(text); });
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort())));
        if (!spinUntil([this] { return serverSide && client.state() == QAbstractSocket::ConnectedState; })) {
            throw std::runtime_error("the echo client did not connect");
        }
    }
    // One message there and back, in milliseconds.
    double roundTrip(const QElapsedTimer& clock) {
        const int before = echoes;
        const double start = nowMs(clock);
        serverSide->sendTextMessage(
            QStringLiteral(R"({"type":"incoming_call","extension":"101","caller_number":"0"})"));
        spinUntil([&] { return echoes > before; });
        return nowMs(clock) - start;
    }

    QWebSocketServer server{QStringLiteral("echo"), QWebSocketServer::NonSecureMode};
    QWebSocket* serverSide = nullptr;
    QWebSocket client;
    int echoes = 0;
};

// A bare Notify call over the session bus, as the plug-in makes it, timed to its arrival
// at the stand-in server: the floor under the notification's latency.
double dbusArrival(Rig& rig) {
    const int before = rig.counter.count();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("bench") << uint(0) << QString() << QStringLiteral("t") << QStringLiteral("b")
         << QStringList() << QVariantMap() << int(-1);
    const double start = nowMs(rig.clock);
    QDBusConnection::sessionBus().asyncCall(call);
    spinUntil([&] { return rig.counter.count() > before; });
    return rig.counter.lastArrivalMs() - start;
}

}  // namespace

Latencies measureLatencies(int calls) {
    Rig rig;
    EchoPair echo;
    Latencies latencies;
    static int round = 0;
    ++round;
    for (int i = 0; i < calls; ++i) {
        latencies.webSocketRoundTrip.append(echo.roundTrip(rig.clock));
        // The first bus message after a pause waits for the bus daemon to be scheduled
        // again (milliseconds on a busy machine), so the bare call and the call's
        // notification take turns at going first.
        const bool bareFirst = i % 2 == 0;
        if (bareFirst) {
            latencies.dbusArrival.append(dbusArrival(rig));
        }

        const QString number = QStringLiteral("04%1%2").arg(round, 2, 10, QLatin1Char('0')).arg(i, 6, 10, QLatin1Char('0'));
        const int opened = rig.opened;
        const int notified = rig.counter.count();
        const int lookups = rig.lookups;
        const double sent = nowMs(rig.clock);
        rig.sendCall(number);
        const bool done = spinUntil([&] {
            return rig.opened > opened && rig.counter.count() > notified && rig.lookups > lookups &&
                   !rig.state->isLoading();
        });
        if (!done) {
            throw std::runtime_error("a call was not handled in 10 s");
        }
        latencies.popupState.append(rig.lastOpenedMs - sent);
        latencies.notification.append(rig.counter.lastArrivalMs() - sent);
        latencies.lookupRequest.append(rig.lastLookupMs - sent);
        if (!bareFirst) {
            latencies.dbusArrival.append(dbusArrival(rig));
        }
    }
    return latencies;
}

Burst measureBurst(int perSecond, int seconds) {
    Rig rig;
    Burst burst;
    burst.rssBeforeMb = residentMb();
    const double cpuBefore = cpuMs();
    const int total = perSecond * seconds;
    constexpr int kTickMs = 10;
    const int perTick = perSecond * kTickMs / 1000;

    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        for (int i = 0; i < perTick && burst.sent < total; ++i) {
            rig.sendCall(QStringLiteral("05%1").arg(burst.sent++, 8, 10, QLatin1Char('0')));
        }
        if (burst.sent >= total) {
            ticker.stop();
        }
    });
    const int openedBefore = rig.opened;
    const double start = nowMs(rig.clock);
    ticker.start(kTickMs);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (rig.opened - openedBefore >= total || nowMs(rig.clock) - start > 60000) {
            loop.quit();
        }
    });
    check.start(5);
    loop.exec();
    burst.handled = rig.opened - openedBefore;
    burst.seconds = (rig.lastOpenedMs - start) / 1000.0;
    burst.rssAfterMb = residentMb();

    // Let the lookups and notifications that the burst started finish.
    QTimer drain;
    QObject::connect(&drain, &QTimer::timeout, [&] {
        if ((rig.lookups >= total && rig.counter.count() >= total && !rig.state->isLoading()) ||
            nowMs(rig.clock) - start > 120000) {
            loop.quit();
        }
    });
    drain.start(20);
    loop.exec();
    burst.cpuMsPerCall = (cpuMs() - cpuBefore) / double(std::max(1, burst.handled));
    burst.connections = rig.ws.connectionCount();
    rig.http.clearRequests();
    malloc_trim(0);
    burst.rssSettledMb = residentMb();
    return burst;
}

}  // namespace call_bench
