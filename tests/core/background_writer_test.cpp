#include "app/core/background_writer.h"

#include "tests/support/log_capture.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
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

// Tells where a write ran, as seen from the test's own thread.
QString whereFrom(std::thread::id callersThread) {
    return std::this_thread::get_id() == callersThread ? QStringLiteral("on the caller's thread")
                                                       : QStringLiteral("on the writer's thread");
}

std::thread cannotStartThread(const std::function<void()>&) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "thread");
}

TEST(BackgroundWriter, AWriteThatThrowsIsLoggedAndTheNextWriteStillRuns) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        QString line;
    };
    const QList<Case> cases = {
        {"out of memory", [] { throw std::bad_alloc(); },
         "[BackgroundWriter] A write failed: " + QString::fromUtf8(std::bad_alloc().what())},
        {"runtime error", [] { throw std::runtime_error("disk gone"); },
         "[BackgroundWriter] A write failed: disk gone"},
        {"not an exception", [] { throw 7; }, "[BackgroundWriter] A write failed: unknown"},
    };
    const std::thread::id callersThread = std::this_thread::get_id();
    for (const Case& failure : cases) {
        for (const bool threadStarts : {true, false}) {
            const QString place = threadStarts ? QStringLiteral("on the writer's thread")
                                               : QStringLiteral("on the caller's thread");
            SCOPED_TRACE(std::string(failure.name) + ", " + place.toStdString());
            LogCapture log;
            Record record;
            auto writer = threadStarts ? std::make_unique<BackgroundWriter>()
                                       : std::make_unique<BackgroundWriter>(cannotStartThread);
            writer->submit([&] {
                failure.fail();
                return QStringList{"[Test] not reached"};
            });
            writer->waitUntilWritten();
            writer->submit([&] {
                record.add("second " + whereFrom(callersThread));
                return QStringList{"[Test] second"};
            });
            writer->waitUntilWritten();
            EXPECT_EQ(record.entries(), QStringList{"second " + place});
            EXPECT_EQ(log.linesStartingWith("[BackgroundWriter] A write failed"),
                      QStringList{failure.line});
            EXPECT_EQ(log.linesStartingWith("[Test]"), QStringList{"[Test] second"});
        }
    }
}

TEST(BackgroundWriter, WhenTheThreadCannotStartTheWriteRunsOnTheCallersThreadAndTheNextTriesAgain) {
    LogCapture log;
    Record record;
    const std::thread::id callersThread = std::this_thread::get_id();
    const std::system_error cannotStart(
        std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
    int starts = 0;
    BackgroundWriter writer([&](std::function<void()> run) {
        if (++starts == 1) {
            throw cannotStart;
        }
        return std::thread(std::move(run));
    });
    const QString cannotStartLine = "[BackgroundWriter] Cannot start the writer thread: " +
                                    QString::fromUtf8(cannotStart.what()) +
                                    "; writing on this thread";

    writer.submit([&] {
        record.add("1 " + whereFrom(callersThread));
        return QStringList{"[Test] 1 written"};
    });
    // Written and logged before the hand-over returned; nothing is left to wait for.
    ASSERT_EQ(record.entries(), QStringList{"1 on the caller's thread"});
    EXPECT_EQ(log.lines(), (QStringList{cannotStartLine, "[Test] 1 written"}));
    writer.waitUntilWritten();

    writer.submit([&] {
        record.add("2 " + whereFrom(callersThread));
        return QStringList{"[Test] 2 written"};
    });
    writer.waitUntilWritten();
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(record.entries(),
              (QStringList{"1 on the caller's thread", "2 on the writer's thread"}));
    EXPECT_EQ(log.lines(), (QStringList{cannotStartLine, "[Test] 1 written", "[Test] 2 written"}));
}

}  // namespace
