#pragma once

#include <QObject>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Runs writes to the disk on a thread of its own, so that the event loop never waits for
// the disk. Each write replaces the whole of what an earlier one wrote, so only the newest
// matters: a write handed in while another still waits its turn takes that one's place,
// and the thread always runs the newest it has. The writes that run keep the order they
// were handed in, one at a time.
//
// Made, used and destroyed on one thread, the owner's (the event loop's). The lines a
// write returns are logged on that thread too, from its event loop; the log's sink is
// not made for other threads.
//
// A write that throws is logged as one line and the next write runs as usual. When the
// thread cannot be started, the write runs on the caller's thread instead, so that nothing
// is lost and nothing waits for a thread that does not exist; the next write tries to
// start the thread again.
class BackgroundWriter {
public:
    // Runs on the writer's thread (see above for when it cannot); returns the lines to log.
    using Write = std::function<QStringList()>;
    // Starts a thread that runs `run`; throws when it cannot, as std::thread does.
    using ThreadStarter = std::function<std::thread(std::function<void()> run)>;

    BackgroundWriter();
    // For tests that make the thread fail to start.
    explicit BackgroundWriter(ThreadStarter startThread);
    // Runs the write still waiting, if any, and ends the thread: the last write handed
    // in is never lost. Waits for the disk.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Hands a write to the thread and returns at once; a write still waiting is dropped.
    void submit(Write write);

    // Waits until every write handed in has run, then logs their lines. Waits for the disk.
    void waitUntilWritten();

private:
    void _run();
    // Logs the lines the writes returned so far, on the owner's thread.
    void _logWrittenLines();

    ThreadStarter _startThread;
    std::mutex _mutex;
    std::condition_variable _workArrived;
    std::condition_variable _allWritten;
    std::optional<Write> _waiting;
    bool _writing = false;
    bool _stopping = false;
    QStringList _lines;
    bool _linesAnnounced = false;

    // Lives on the owner's thread: the lines are posted to it.
    QObject _owner;
    // Started with the first write: a run that never writes has no thread.
    std::thread _thread;
};
