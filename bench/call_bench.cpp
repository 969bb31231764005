#include "bench/call_bench.h"

#include "app/core/log.h"
#include "app/main_screen/main_screen.h"
#include "app/state/app_state.h"
#include "bench/notification_counter.h"
#include "bench/process_bench.h"
#include "plugins/desktop_notifications_plugin.h"
#include "tests/support/fake_platform_appearance.h"
#include "tests/support/fake_standard_directories.h"
#include "tests/support/fake_url_opener.h"
#include "tests/support/fake_window_control.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_ws_server.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

#include <malloc.h>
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
        // The screens hand replaced widgets to deleteLater(), which an event loop would
        // carry out on its way back; the bench runs outside one, so it is asked for here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Sees the main screen's views being painted: which of the two was painted since the
// last reset. A view counts when it or any widget inside it paints.
class PaintWatcher : public QObject {
public:
    PaintWatcher() { QCoreApplication::instance()->installEventFilter(this); }
    void reset() { popupPainted = idlePainted = false; }

    bool popupPainted = false;
    bool idlePainted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            for (QObject* object = watched; object != nullptr; object = object->parent()) {
                if (object->inherits("CallerPopup")) {
                    popupPainted = true;
                    break;
                }
                if (object->inherits("IdleView")) {
                    idlePainted = true;
                    break;
                }
            }
        }
        return false;
    }
};

// The application state with its real clients and notification plug-in, against the
// loopback servers, connected and idle; with `showScreen`, also the main screen on it,
// shown in a window of the private desktop.
struct Rig {
    explicit Rig(bool showScreen) : counter(clock) {
        clock.start();
        if (!counter.isRegistered()) {
            throw std::runtime_error("no private session bus for the notification server");
        }
        // The program's lines go to the console; keep their cost, not their noise.
        devNull = std::fopen("/dev/null", "w");
        setLogSink(
            [this](const QString& line) { std::fprintf(devNull, "%s\n", qUtf8Printable(line)); });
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
        if (!showScreen) {
            return;
        }
        screen = std::make_unique<MainScreen>(
            *state,
            MainScreen::Platform{std::make_shared<FakeUrlOpener>(), windowControl, appearance});
        screen->resize(380, 640);
        screen->show();
        if (!spinUntil([this] { return paints.idlePainted; })) {
            throw std::runtime_error("the main screen was not painted on the private desktop");
        }
    }
    ~Rig() {
        screen.reset();
        state.reset();
        // Requests still in flight may log as they end; they go nowhere.
        setLogSink([](const QString&) {});
        std::fclose(devNull);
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
    // The program's window content, shown as a window of its own; moving and hiding the
    // window is left to a stand-in, as the slide is not what is measured.
    FakeWindowControl windowControl;
    std::unique_ptr<MainScreen> screen;
    PaintWatcher paints;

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
        if (!spinUntil([this] {
                return serverSide && client.state() == QAbstractSocket::ConnectedState;
            })) {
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

// A bare label in a window of its own whose text changes: the floor under any paint.
class BarePaint : public QLabel {
public:
    BarePaint() {
        resize(380, 640);
        show();
        if (!spinUntil([this] { return _painted; })) {
            throw std::runtime_error("the bare label was not painted on the private desktop");
        }
    }
    // From a change of text to the pass of the event loop that painted it, in ms.
    double textPainted(const QElapsedTimer& clock, int index) {
        _painted = false;
        const double start = nowMs(clock);
        setText(QString::number(index));
        double paintedMs = -1;
        spinUntil([&] {
            if (_painted) {
                paintedMs = nowMs(clock);
            }
            return _painted;
        });
        return paintedMs - start;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        _painted = true;
    }

private:
    bool _painted = false;
};

// A bare Notify call over the session bus, as the plug-in makes it, timed to its arrival
// at the stand-in server: the floor under the notification's latency.
double dbusArrival(Rig& rig) {
    const int before = rig.counter.count();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("bench") << uint(0) << QString() << QStringLiteral("t")
         << QStringLiteral("b") << QStringList() << QVariantMap() << int(-1);
    const double start = nowMs(rig.clock);
    QDBusConnection::sessionBus().asyncCall(call);
    spinUntil([&] { return rig.counter.count() > before; });
    return rig.counter.lastArrivalMs() - start;
}

}  // namespace

QString callerNumber(const QString& prefix, int index) {
    return prefix + QStringLiteral("%1").arg(index, 8, 10, QLatin1Char('0'));
}

QString callEvent(const QString& prefix, int index) {
    return QStringLiteral(R"({"type":"incoming_call","extension":"101",)"
                          R"("caller_number":"%1","caller_name":"Bench Caller"})")
        .arg(callerNumber(prefix, index));
}

void sendAtRate(const std::function<void(int index)>& sendOne, int perSecond, int seconds) {
    constexpr int kTickMs = 10;
    const int total = perSecond * seconds;
    const int perTick = std::max(1, perSecond * kTickMs / 1000);
    int sent = 0;
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        for (int i = 0; i < perTick && sent < total; ++i) {
            sendOne(sent++);
        }
        if (sent >= total) {
            loop.quit();
        }
    });
    ticker.start(kTickMs);
    loop.exec();
}

Latencies measureLatencies(int calls) {
    Rig rig(true);
    EchoPair echo;
    BarePaint bare;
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

        // Each call finds the window showing the idle view, as a ring does.
        rig.state->dismissPopup();
        rig.paints.reset();
        if (!spinUntil([&] { return rig.paints.idlePainted; })) {
            throw std::runtime_error("the idle view was not painted after a dismissal");
        }
        rig.paints.reset();

        const int opened = rig.opened;
        const int notified = rig.counter.count();
        const int lookups = rig.lookups;
        double paintedMs = -1;
        const double sent = nowMs(rig.clock);
        rig.ws.sendToLatest(
            callEvent(QStringLiteral("04%1").arg(round, 2, 10, QLatin1Char('0')), i));
        const bool done = spinUntil([&] {
            // Checked after each pass of the event loop: a pass that painted the popup has
            // also flushed the window to the X server.
            if (paintedMs < 0 && rig.paints.popupPainted) {
                paintedMs = nowMs(rig.clock);
            }
            return rig.opened > opened && rig.counter.count() > notified && rig.lookups > lookups &&
                   !rig.state->isLoading() && paintedMs >= 0;
        });
        if (!done) {
            throw std::runtime_error("a call was not handled in 10 s");
        }
        latencies.popupState.append(rig.lastOpenedMs - sent);
        latencies.popupPainted.append(paintedMs - sent);
        latencies.barePaint.append(bare.textPainted(rig.clock, i));
        latencies.notification.append(rig.counter.lastArrivalMs() - sent);
        latencies.lookupRequest.append(rig.lastLookupMs - sent);
        if (!bareFirst) {
            latencies.dbusArrival.append(dbusArrival(rig));
        }
    }
    return latencies;
}

Burst measureBurst(int perSecond, int seconds) {
    // The window stays hidden, as the program starts in the tray.
    Rig rig(false);
    Burst burst;
    burst.rssBeforeMb = process_bench::residentMb(getpid());
    const double cpuBefore = process_bench::cpuMs(getpid());
    const int total = perSecond * seconds;
    const int openedBefore = rig.opened;
    const double start = nowMs(rig.clock);
    sendAtRate([&](int index) { rig.ws.sendToLatest(callEvent(QStringLiteral("05"), index)); },
               perSecond, seconds);
    burst.sent = total;
    process_bench::runFor(60000, 5, [&] { return rig.opened - openedBefore >= total; });
    burst.handled = rig.opened - openedBefore;
    burst.seconds = (rig.lastOpenedMs - start) / 1000.0;
    burst.rssAfterMb = process_bench::residentMb(getpid());

    // Let the lookups and notifications that the burst started finish.
    process_bench::runFor(60000, 20, [&] {
        return rig.lookups >= total && rig.counter.count() >= total && !rig.state->isLoading();
    });
    burst.cpuMsPerCall =
        (process_bench::cpuMs(getpid()) - cpuBefore) / double(std::max(1, burst.handled));
    burst.connections = rig.ws.connectionCount();
    rig.http.clearRequests();
    malloc_trim(0);
    burst.rssSettledMb = process_bench::residentMb(getpid());
    return burst;
}

}  // namespace call_bench
