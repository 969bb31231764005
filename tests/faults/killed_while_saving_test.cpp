// A process killed while it saves the configuration and the call history leaves both
// files readable, each holding one whole earlier version: a kill costs at most the save
// that was under way, never the settings or the history.

#include "app/services/config_service.h"
#include "app/state/call_history_store.h"
#include "tests/faults/save_loop.h"
#include "tests/faults/saved_versions.h"
#include "tests/support/fake_standard_directories.h"
#include "tests/support/log_capture.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kKills = 200;

// The save loop in a child process of its own, reporting each version it has saved
// through a pipe. It is a fork of this test, so it starts in a millisecond.
class SaveLoopChild {
public:
    explicit SaveLoopChild(const QString& directory) {
        int fds[2];
        if (pipe(fds) != 0) {
            std::abort();
        }
        _pid = fork();
        if (_pid == 0) {
            // The child never returns into the test: a failed save ends it, and the
            // parent finds the loop stopped.
            close(fds[0]);
            try {
                runSaveLoop(directory, fds[1]);
            } catch (...) {
            }
            _exit(1);
        }
        close(fds[1]);
        _reports = fdopen(fds[0], "r");
    }
    ~SaveLoopChild() {
        kill();
        std::fclose(_reports);
    }

    // The next version the child reported as saved, or none once it has ended.
    std::optional<qint64> nextVersion() {
        long long version = 0;
        if (std::fscanf(_reports, "%lld", &version) != 1) {
            return std::nullopt;
        }
        return version;
    }

    void kill() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
            _pid = 0;
        }
    }

private:
    pid_t _pid = 0;
    FILE* _reports = nullptr;
};

struct Stored {
    qint64 configVersion = 0;
    QList<CallHistoryEntry> history;
};

// Reads both files as the program does at start; any error line fails the test.
Stored readStored(FakeStandardDirectories& directories) {
    LogCapture log;
    Stored stored;
    const AppConfig config = ConfigService(directories).load();
    stored.configVersion = save_loop::versionOf(config);
    // Version 0: nothing saved yet, so the defaults.
    EXPECT_EQ(config, stored.configVersion == 0 ? AppConfig()
                                                : save_loop::configOfVersion(stored.configVersion))
        << "the configuration is not one whole saved version";
    CallHistoryStore history(directories);
    history.load();
    stored.history = history.entries();
    EXPECT_TRUE(log.linesStartingWith(QStringLiteral("[Config] Error")).isEmpty())
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.linesStartingWith(QStringLiteral("[AppState] Error")).isEmpty())
        << log.lines().join(QLatin1Char('\n')).toStdString();
    return stored;
}

// The versions of the stored history, newest first, after checking that each entry is a
// whole saved call. `expected` remembers each version's entry once made.
QList<qint64> historyVersions(const QList<CallHistoryEntry>& history,
                              QHash<qint64, Json>& expected) {
    QList<qint64> versions;
    for (const CallHistoryEntry& entry : history) {
        const qint64 v = save_loop::versionOfNumber(entry.phoneNumber());
        if (!expected.contains(v)) {
            expected.insert(v, CallHistoryEntry::fromCall(save_loop::callOfVersion(v),
                                                          save_loop::contextOfVersion(v))
                                   .toJson());
        }
        EXPECT_EQ(entry.toJson(), expected.value(v)) << "entry of version " << v;
        versions.append(v);
    }
    return versions;
}

// Since the last look, the child may have added calls (each newer than every call before)
// but never lost or changed one, apart from the oldest falling off past 30. A call whose
// save was cut off by the kill is simply not there: its number is never used again.
void expectGrownFrom(const QList<qint64>& before, const QList<qint64>& now) {
    qsizetype added = 0;
    while (added < now.size() && (before.isEmpty() || now[added] > before.first())) {
        if (added > 0) {
            ASSERT_LT(now[added], now[added - 1]) << "newest first";
        }
        ++added;
    }
    ASSERT_EQ(now.size(), std::min<qsizetype>(added + before.size(), CallHistoryStore::maxEntries));
    ASSERT_EQ(now.mid(added), before.mid(0, now.size() - added));
}

TEST(KilledWhileSaving, BothFilesHoldAWholeEarlierVersion) {
    FakeStandardDirectories directories;
    std::mt19937 random(20261212);
    qint64 lastReported = 0;
    // The configuration's version after the previous kill: a child that saved once and
    // was killed before it could report starts the next child from there.
    qint64 previousConfigVersion = 0;
    QList<qint64> previousVersions;
    QHash<qint64, Json> expectedEntries;

    for (int kill = 0; kill < kKills; ++kill) {
        SaveLoopChild child(directories.applicationSupportDirectory());

        // Let the child finish a random number of saves (none: it is killed while it
        // starts or in its first save), then kill it a random moment later.
        const int saves = std::uniform_int_distribution<int>(0, 1)(random);
        for (int seen = 0; seen < saves; ++seen) {
            const std::optional<qint64> version = child.nextVersion();
            ASSERT_TRUE(version) << "the save loop stopped on its own";
            lastReported = *version;
        }
        // The wait only picks the moment of the kill; nothing here waits for the code
        // under test to do something.
        QThread::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(random));
        child.kill();
        while (const std::optional<qint64> version = child.nextVersion()) {
            lastReported = *version;
        }

        // The configuration is saved first, so the history is never ahead of it; neither
        // is behind what the child reported as done.
        const Stored stored = readStored(directories);
        ASSERT_GE(stored.configVersion, lastReported) << "after kill " << kill;
        ASSERT_LE(stored.configVersion, std::max(lastReported, previousConfigVersion) + 1)
            << "after kill " << kill;
        previousConfigVersion = stored.configVersion;
        const QList<qint64> versions = historyVersions(stored.history, expectedEntries);
        if (!versions.isEmpty()) {
            ASSERT_LE(versions.first(), stored.configVersion) << "after kill " << kill;
        }
        // A version reported as saved is in the history too, however its write was made.
        if (lastReported > 0) {
            ASSERT_FALSE(versions.isEmpty()) << "after kill " << kill;
            ASSERT_GE(versions.first(), lastReported) << "after kill " << kill;
        }
        expectGrownFrom(previousVersions, versions);
        previousVersions = versions;
        if (::testing::Test::HasFailure()) {
            FAIL() << "after kill " << kill;
        }
    }
    // The loop really saved, many times over.
    EXPECT_GT(lastReported, kKills / 2);
}

}  // namespace
