/*
 * Tests CallHistoryStore against a fresh temporary directory. Each test adds IncomingCalls, waits
 * for the writer's thread with waitUntilSaved(), then parses the JSON file and compares it with
 * entries(). LogCapture collects the log so tests can assert on the exact error lines, or on none
 * at all. The fixture's store is not loaded until a test calls load(). Some tests build their own
 * store to check the save made at destruction, broken files and unreadable files.
 */
#include "app/state/call_history_store.h"

#include "tests/support/fake_standard_directories.h"
#include "tests/support/file_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/unprivileged_child.h"
#include "tests/support/unreadable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

class CallHistoryStoreTest : public ::testing::Test {
protected:
    // The fake does not create supportPath, so this file existing shows that the store created its
    // directory.
    QString filePath() const { return directories.supportPath + "/call_history.json"; }

    void writeFile(const QByteArray& content) { putFile(filePath(), content); }
    Json readFile() const { return Json::parse(contentOf(filePath()).toStdString()); }
    IncomingCall call(const QString& number, qint64 micros = 1'700'000'000'000'000) {
        return IncomingCall(number, DateTime::fromMicrosSinceEpoch(micros, false));
    }
    // Phone numbers in the store's order, newest first.
    QStringList numbers() const {
        QStringList list;
        for (const CallHistoryEntry& entry : store.entries()) {
            list.append(entry.phoneNumber());
        }
        return list;
    }

    // Members are destroyed in reverse order, so the store goes first and its last save still
    // finds the temporary directory and the log capture in place.
    LogCapture log;
    FakeStandardDirectories directories;
    CallHistoryStore store{directories};
};

// Loading without a file logs nothing and creates nothing. The first add writes a one-element
// array with the caller context's customer name.
TEST_F(CallHistoryStoreTest, StartsEmptyWithoutAFileAndCreatesItOnTheFirstCall) {
    store.load();
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(filePath()));
    EXPECT_TRUE(log.lines().isEmpty());

    const CallerContext context(QStringLiteral("0123"), Customer(QStringLiteral("Ann")), {}, {},
                                CallStats::empty());
    store.add(call(QStringLiteral("0123")), context);
    store.waitUntilSaved();
    const Json file = readFile();
    ASSERT_TRUE(file.is_array());
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0]["customer_name"], "Ann");

    // A dump with no newline has no indentation.
    EXPECT_FALSE(contentOf(filePath()).contains('\n'));  // compact
}

// Trace: after the first four adds the order is 111 (time 4), "2 2 2" (3), 222 (2), because the
// second 111 replaced the first at the front. The 40 numbers 1000..1039 then push everything older
// out, and the list is capped at 30: 1039 down to 1010.
TEST_F(CallHistoryStoreTest, KeepsOneEntryPerNumberNewestFirstAndAtMostThirty) {
    store.add(call(QStringLiteral("111"), 1), std::nullopt);
    store.add(call(QStringLiteral("222"), 2), std::nullopt);
    store.add(call(QStringLiteral("2 2 2"), 3), std::nullopt);  // other text, other entry
    store.add(call(QStringLiteral("111"), 4), std::nullopt);
    EXPECT_EQ(numbers(), (QStringList{"111", "2 2 2", "222"}));
    EXPECT_EQ(store.entries().first().timestamp().microsSinceEpoch(), 4);

    for (int i = 0; i < 40; ++i) {
        store.add(call(QString::number(1000 + i), 10 + i), std::nullopt);
    }
    // maxEntries is 30, as the file's size shows below.
    EXPECT_EQ(store.entries().size(), CallHistoryStore::maxEntries);
    EXPECT_EQ(numbers().first(), QStringLiteral("1039"));
    EXPECT_EQ(numbers().last(), QStringLiteral("1010"));

    // The file holds the list of the last save, whole.
    store.waitUntilSaved();
    const Json file = readFile();
    ASSERT_EQ(file.size(), 30u);
    EXPECT_EQ(file[0]["phone_number"], "1039");
    EXPECT_EQ(file[29]["phone_number"], "1010");
}

// The phone numbers are 1000 plus the call's index, so parsing the first entry of whatever file
// exists tells which add it was saved after. That number may only stay the same or grow.
TEST_F(CallHistoryStoreTest, ABurstOfCallsEndsAsTheLastListAndTheFileNeverGoesBack) {
    qint64 newestSeen = 0;
    for (int i = 0; i < 200; ++i) {
        store.add(call(QString::number(1000 + i), i), std::nullopt);
        // Written on the writer's thread meanwhile: whatever the file holds now is a whole
        // list, no older than the one seen before.
        if (QFileInfo::exists(filePath())) {
            const Json file = readFile();
            ASSERT_FALSE(file.empty());
            const qint64 newest = std::stoll(file[0]["phone_number"].get<std::string>());
            ASSERT_GE(newest, newestSeen);
            newestSeen = newest;
        }
    }
    // The final file must be the last list: 1199 down to 1170.
    store.waitUntilSaved();
    const Json file = readFile();
    ASSERT_EQ(file.size(), 30u);
    EXPECT_EQ(file[0]["phone_number"], "1199");
    EXPECT_EQ(file[29]["phone_number"], "1170");
    EXPECT_TRUE(log.lines().isEmpty());
}

// There is no waitUntilSaved() here. The call still reaches the file once the store is destroyed
// at the end of the block.
TEST_F(CallHistoryStoreTest, TheLastCallReachesTheFileWhenTheStoreGoes) {
    {
        CallHistoryStore leaving(directories);
        leaving.add(call(QStringLiteral("0123")), std::nullopt);
    }
    const Json file = readFile();
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0]["phone_number"], "0123");
}

// The file holds 40 entries whose first two share the number "dup". Loading keeps all 40 and keeps
// them in file order.
TEST_F(CallHistoryStoreTest, LoadsAFileAsItIsAndTidiesOnlyAtTheNextAddition) {
    Json array = Json::array();
    for (int i = 0; i < 40; ++i) {
        array.push_back(CallHistoryEntry(i < 2 ? QStringLiteral("dup") : QString::number(i),
                                         std::nullopt, DateTime::fromMicrosSinceEpoch(i, false))
                            .toJson());
    }
    writeFile(QByteArray::fromStdString(array.dump()));
    store.load();
    EXPECT_EQ(store.entries().size(), 40);

    // Trace: the new "dup" goes first, both old ones are dropped, and the list is cut to 30. That
    // leaves the file order after it, starting with "2", even though "2" has one of the oldest
    // timestamps.
    store.add(call(QStringLiteral("dup")), std::nullopt);
    EXPECT_EQ(store.entries().size(), 30);
    EXPECT_EQ(numbers().count(QStringLiteral("dup")), 1);
    EXPECT_EQ(numbers()[1], QStringLiteral("2"));
}

TEST_F(CallHistoryStoreTest, AnUnusableFileGivesAnEmptyHistoryAndIsKeptAside) {
    // A valid record, used to build the cases below that break only after a whole array.
    const QByteArray entry = R"({"phone_number":"1","timestamp":"2024-01-01T00:00:00"})";
    const QByteArray broken[] = {
        R"({"phone_number":"1"})",
        "not json",
        R"([{"phone_number":"1","timestamp":"2024-01-01T00:00:00"},{"timestamp":"2024-01-01T00:00:00"}])",
        "[\"\xff\"]",
        // A character cut off after a whole array.
        "[" + entry + "]\xC3",
        // A NUL byte after a whole array does not end the text.
        "[" + entry + "]" + QByteArray(1, '\0') + "[]",
        // A stored order nested 200 000 levels deep: refused, not a stack overflow.
        R"([{"phone_number":"1","timestamp":"2024-01-01T00:00:00","orders":[)" +
            QByteArray(200'000, '[') + QByteArray(200'000, ']') + "]}]",
        // Larger than 16 MiB, however well-formed.
        "[" + entry + "]" + QByteArray(16 * 1024 * 1024, ' '),
        // A time that could not be written back with four year digits.
        R"([{"phone_number":"1","timestamp":"0001-01-01T00:30:00+01:00"}])",
    };
    for (const QByteArray& content : broken) {
        // Only the first 80 bytes name the case, so the 16 MiB case does not flood the output.
        SCOPED_TRACE(content.left(80).toStdString());
        log.clear();
        // Removed so that each case checks its own copy, not the previous one's.
        QFile::remove(filePath() + ".bad");
        writeFile(content);
        CallHistoryStore fresh(directories);
        fresh.load();
        EXPECT_TRUE(fresh.entries().isEmpty());
        // Each broken file gives exactly one log line, the loading error.
        EXPECT_EQ(log.linesStartingWith("[AppState] Error loading call history: ").size(), 1);
        EXPECT_EQ(log.lines().size(), 1);

        // The save after a broken load writes a new file and leaves the old content, byte for
        // byte, in a ".bad" copy of mode 0600.
        fresh.add(call(QStringLiteral("9")), std::nullopt);
        fresh.waitUntilSaved();
        EXPECT_EQ(readFile().size(), 1u);
        EXPECT_EQ(contentOf(filePath() + ".bad"), content);
        EXPECT_EQ(modeOf(filePath() + ".bad"), 0600u);
    }
}

// A history file the user may not read, as itself or as the target of a symbolic link:
// there is nothing to keep aside, so the next save replaces it without a copy instead of
// failing at every call.
class UnreadableHistoryFile : public CallHistoryStoreTest, public UnreadableFileCases {};

// Runs under runUnprivileged, since a privileged user could still read a file of mode 000. The
// case is skipped when no such user exists. The parameter chooses a plain file or a symbolic link
// to one.
TEST_P(UnreadableHistoryFile, IsReplacedWithoutACopyAndTheNextStartReadsTheSavedCalls) {
    const QString target = unreadableTarget(directories.root(), filePath());
    ASSERT_NO_FATAL_FAILURE(
        putUnreadableFile(directories.root(), filePath(),
                          R"([{"phone_number":"0111","timestamp":"2024-01-01T00:00:00"}])"));

    // The child returns its log lines plus what a second store loads, joined with newlines, and
    // the parent compares them.
    const UnprivilegedRun run = runUnprivileged(target, [this] {
        LogCapture childLog;
        CallHistoryStore history(directories);
        history.load();
        history.add(call(QStringLiteral("0123")), std::nullopt);
        history.waitUntilSaved();
        CallHistoryStore nextStart(directories);
        nextStart.load();
        QStringList numbers;
        for (const CallHistoryEntry& entry : nextStart.entries()) {
            numbers.append(entry.phoneNumber());
        }
        QStringList lines = childLog.lines();
        lines << QStringLiteral("next start reads: ") + numbers.join(u',');
        return lines.join(QLatin1Char('\n'));
    });
    if (run.cannotTest) {
        GTEST_SKIP() << "No user here is kept from reading a file of mode 000: "
                     << run.failure.toStdString();
    }
    ASSERT_TRUE(run.output) << run.failure.toStdString();

    const QString path = filePath();
    EXPECT_EQ(run.output->split(QLatin1Char('\n')),
              QStringList({
                  QStringLiteral("[AppState] Error loading call history: Cannot read ") + path +
                      QStringLiteral(": Permission denied"),
                  QStringLiteral("[AppState] The unreadable file ") + path +
                      QStringLiteral(" is replaced without a copy: Permission denied"),
                  QStringLiteral("next start reads: 0123"),
              }));
    // The save keeps a link as a link and writes through it. The file it reaches gets mode 0600,
    // and no ".bad" copy is made.
    EXPECT_EQ(QFileInfo(path).isSymLink(), throughLink());
    EXPECT_EQ(readFile().size(), 1u);
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".bad")));
}

INSTANTIATE_TEST_SUITE_P(PlainFileAndLink, UnreadableHistoryFile, ::testing::Bool(),
                         unreadableFileCaseName);

// failWith makes every directory request throw. The load logs it once, and each add logs a save
// error without waiting, while the list still grows.
TEST_F(CallHistoryStoreTest, AFailedSaveIsLoggedAndTheListKeepsGrowing) {
    directories.failWith = QStringLiteral("no home");
    store.load();
    EXPECT_EQ(log.lines(), QStringList{"[AppState] Error loading call history: no home"});
    log.clear();
    store.add(call(QStringLiteral("1")), std::nullopt);
    store.add(call(QStringLiteral("2")), std::nullopt);
    EXPECT_EQ(numbers(), (QStringList{"2", "1"}));
    EXPECT_EQ(log.linesStartingWith("[AppState] Error saving call history: ").size(), 2);

    // A directory that cannot be written fails the same way.
    directories.failWith.reset();
    directories.supportPath = "/proc/not-writable";
    log.clear();
    store.add(call(QStringLiteral("3")), std::nullopt);
    // The failure to write under this path is counted only after waiting for the save.
    store.waitUntilSaved();
    EXPECT_EQ(log.linesStartingWith("[AppState] Error saving call history: ").size(), 1);
    EXPECT_EQ(store.entries().size(), 3);
}

}  // namespace
