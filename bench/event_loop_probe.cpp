/*
 * Measures how quickly a D-Bus service answers, from a thread of its own. start() launches a loop
 * that sends an Introspect call to the given service and object path, times each reply, and
 * records the round trip or counts a failure. The getters copy those results under the mutex, so
 * they can be read while the thread runs.
 */
#include "bench/event_loop_probe.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QMutexLocker>

#include <utility>

namespace {

// A pause between requests, so that the probe itself takes little of the main thread.
constexpr unsigned long kPauseMs = 2;
// A reply can be awaited this long, and stop() waits for the call in progress, since the flag is
// checked only between calls.
constexpr int kReplyTimeoutMs = 60000;

}  // namespace

EventLoopProbe::EventLoopProbe(QString service, QString objectPath)
    : _service(std::move(service)), _objectPath(std::move(objectPath)) {}

EventLoopProbe::~EventLoopProbe() {
    stop();
}

void EventLoopProbe::start() {
    // Stopping first means a second start() never leaves two probing threads.
    stop();
    _stopping = false;
    _thread.reset(QThread::create([this] { _probe(); }));
    _thread->start();
}

void EventLoopProbe::stop() {
    if (_thread) {
        _stopping = true;
        _thread->wait();
        _thread.reset();
    }
}

QList<double> EventLoopProbe::roundTripsMs() const {
    QMutexLocker lock(&_mutex);
    return _roundTripsMs;
}

int EventLoopProbe::failures() const {
    QMutexLocker lock(&_mutex);
    return _failures;
}

void EventLoopProbe::_probe() {
    const QDBusMessage request = QDBusMessage::createMethodCall(
        _service, _objectPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    while (!_stopping) {
        QElapsedTimer waited;
        waited.start();
        const QDBusMessage reply = bus.call(request, QDBus::Block, kReplyTimeoutMs);
        const double ms = double(waited.nsecsElapsed()) / 1e6;
        {
            QMutexLocker lock(&_mutex);
            if (reply.type() == QDBusMessage::ReplyMessage) {
                _roundTripsMs.append(ms);
            } else {
                ++_failures;
            }
        }
        QThread::msleep(kPauseMs);
    }
}
