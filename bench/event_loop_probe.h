#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

// Measures from outside how long a program's event loop leaves a request waiting. It asks
// the program, one request after the other, for the introspection of an object that the
// program offers on the session bus. Qt answers such a call on the thread the object lives
// in, here the program's main thread, so each answer waits for the event loop to come
// round; a Peer.Ping would not do, as the bus library answers it on Qt's bus thread
// whatever the main thread is doing. The requests go from a thread of their own, so that
// the harness's own busy event loop does not add to the times.
class EventLoopProbe {
public:
    EventLoopProbe(QString service, QString objectPath);
    ~EventLoopProbe();
    EventLoopProbe(const EventLoopProbe&) = delete;
    EventLoopProbe& operator=(const EventLoopProbe&) = delete;

    void start();
    void stop();

    // Milliseconds from each request to its answer, in order.
    QList<double> roundTripsMs() const;
    // Requests that the program answered with an error (no such object, no such name).
    int failures() const;

private:
    void _probe();

    QString _service;
    QString _objectPath;
    std::unique_ptr<QThread> _thread;
    std::atomic<bool> _stopping{false};
    mutable QMutex _mutex;
    QList<double> _roundTripsMs;
    int _failures = 0;
};
