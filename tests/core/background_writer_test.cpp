#include "app/core/background_writer.h"

#include "tests/support/log_capture.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Holds a write until the test opens it; never longer than ten seconds, so that a writer
// that waits where it must not fails the test instead of hanging it.
class Gate {
public:
    void open() {
        {
            const std::lock_guard lock(_mutex);
            _open = true;
        }
        _opened.notify_all();
    }
    bool waitOpen() {
        std::unique_lock lock(_mutex);
        return _opened.wait_for(lock, 10s, [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _opened;
    bool _open = false;
};

// What the writes did, in order, from whichever thread they ran on.
class Record {
public:
    void add(const QString& what) {
        const std::lock_guard lock(_mutex);
        _entries.append(what);
    }
    QStringList entries() {
        const std::lock_guard lock(_mutex);
        return _entries;
    }

private:
    std::mutex _mutex;
    QStringList _entries;
};

TEST(BackgroundWriter, HandsWritesOnWithoutWaitingAndRunsOnlyTheNewestOfThoseWaiting) {
    Gate firstStarted;
    Gate release;
    Record record;
    BackgroundWriter writer;
    writer.submit([&] {
        record.add("1 started");
        firstStarted.open();
        release.waitOpen();
        record.add("1 done");
        return QStringList();
    });
    ASSERT_TRUE(firstStarted.waitOpen());
    for (int write = 2; write <= 5; ++write) {
        writer.submit([&record, write] {
            record.add(QString::number(write));
            return QStringList();
        });
    }
    // Every hand-over returned while the first write was held.
    EXPECT_EQ(record.entries(), QStringList{"1 started"});

    release.open();
    writer.waitUntilWritten();
    EXPECT_EQ(record.entries(), (QStringList{"1 started", "1 done", "5"}));
}

TEST(BackgroundWriter, LogsTheLinesOfAWriteOnTheOwnersThreadFromItsEventLoop) {
    QStringList lines;
    QList<bool> onOwnersThread;
    const LogSink previous = setLogSink([&](const QString& line) {
        lines.append(line);
        onOwnersThread.append(QThread::currentThread() == QCoreApplication::instance()->thread());
    });
    {
        BackgroundWriter writer;
        writer.submit([] { return QStringList{"[Test] first", "[Test] second"}; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return lines.size() == 2; }, 5000));
    }
    setLogSink(previous);
    EXPECT_EQ(lines, (QStringList{"[Test] first", "[Test] second"}));
    EXPECT_EQ(onOwnersThread, (QList<bool>{true, true}));
}

TEST(BackgroundWriter, TheWriteStillWaitingRunsBeforeTheWriterGoes) {
    LogCapture log;
    Gate firstStarted;
    Gate release;
    Record record;
    auto writer = std::make_unique<BackgroundWriter>();
    writer->submit([&] {
        firstStarted.open();
        release.waitOpen();
        record.add("1");
        return QStringList();
    });
    ASSERT_TRUE(firstStarted.waitOpen());
    writer->submit([&] {
        record.add("2");
        return QStringList{"[Test] the last write"};
    });
    // The first write ends while the writer is being destroyed; the pause only picks
    // that moment.
    std::thread opener([&] {
        std::this_thread::sleep_for(50ms);
        release.open();
    });
    writer.reset();
    opener.join();
    EXPECT_EQ(record.entries(), (QStringList{"1", "2"}));
    // Logged by the destructor itself: no event loop runs after it.
    EXPECT_EQ(log.lines(), QStringList{"[Test] the last write"});
}

}  // namespace
