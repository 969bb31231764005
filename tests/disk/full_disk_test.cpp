// A save that cannot put its whole content on the disk fails, says why, and leaves the
// file it would have replaced as it was: a full disk costs that save, never the settings
// or the history already there, and the next save once there is room goes through.

#include "app/core/private_file.h"
#include "app/services/config_service.h"
#include "app/state/app_state.h"
#include "tests/disk/small_disk.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_desktop_notifications.h"
#include "tests/support/fake_platform_appearance.h"
#include "tests/support/fake_standard_directories.h"
#include "tests/support/file_helpers.h"
#include "tests/support/log_capture.h"

#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

constexpr qint64 kDiskBytes = 256 * 1024;

// Content below, at and above 16 KiB, with no room at all and with less room than it needs.
struct FullDiskCase {
    qint64 contentBytes;
    qint64 freeBytes;
};
const FullDiskCase kCases[] = {
    {500, 0},        {10'000, 0},     {16'384, 0},     {40'000, 0},
    {10'000, 8'192}, {16'384, 8'192}, {40'000, 8'192},
};

void PrintTo(const FullDiskCase& c, std::ostream* out) {
    *out << c.contentBytes << " bytes into " << c.freeBytes << " free";
}

std::string caseName(const ::testing::TestParamInfo<FullDiskCase>& info) {
    return std::to_string(info.param.contentBytes) + "BytesInto" +
           std::to_string(info.param.freeBytes) + "Free";
}

QString noSpaceLeft(const QString& path) {
    return QStringLiteral("Cannot write ") + path + QStringLiteral(": No space left on device");
}

QStringList filesIn(const QString& directory) {
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A small disk of its own for each test, skipped where none can be mounted.
class SmallDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (disk.failure()) {
            GTEST_SKIP() << disk.failure()->toStdString();
        }
        directories.supportPath = disk.path() + QStringLiteral("/home/app");
    }

    SmallDisk disk{kDiskBytes};
    FakeStandardDirectories directories;
    LogCapture log;
};

class FullDiskCases : public SmallDiskTest, public ::testing::WithParamInterface<FullDiskCase> {};

// ---- The settings

// Settings whose file takes exactly `bytes` (the key makes up the rest).
AppConfig settingsOfSize(qint64 bytes) {
    const AppConfig base = AppConfig().copyWith({.apiKey = QString()});
    const qsizetype padding = bytes - base.toJsonString().toUtf8().size();
    return base.copyWith({.apiKey = QString(std::max<qsizetype>(padding, 1), QLatin1Char('k'))});
}

using SettingsOnAFullDisk = FullDiskCases;

TEST_P(SettingsOnAFullDisk, ASaveThatDoesNotFitFailsAndKeepsTheSettingsFile) {
    const QString path = directories.supportPath + QStringLiteral("/config.json");
    const AppConfig old = AppConfig().copyWith({.apiKey = QStringLiteral("old-key")});
    ConfigService(directories).save(old);
    const QByteArray oldBytes = contentOf(path);
    ASSERT_EQ(disk.leaveFree(GetParam().freeBytes), std::nullopt);

    ConfigService store(directories);
    ASSERT_EQ(store.load(), old);
    const AppConfig wanted = settingsOfSize(GetParam().contentBytes);
    ASSERT_EQ(wanted.toJsonString().toUtf8().size(), GetParam().contentBytes);
    try {
        store.save(wanted);
        ADD_FAILURE() << "the save succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), noSpaceLeft(path));
    }
    EXPECT_EQ(contentOf(path), oldBytes);
    EXPECT_EQ(filesIn(directories.supportPath), QStringList{QStringLiteral("config.json")});
    EXPECT_EQ(ConfigService(directories).load(), old);

    disk.makeRoom();
    store.save(wanted);
    EXPECT_EQ(contentOf(path), wanted.toJsonString().toUtf8());
    EXPECT_EQ(filesIn(directories.supportPath), QStringList{QStringLiteral("config.json")});
    EXPECT_EQ(ConfigService(directories).load(), wanted);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsOnAFullDisk, ::testing::ValuesIn(kCases), caseName);

// ---- The call history, saved by the application state's writer thread

class HistoryOnAFullDisk : public FullDiskCases {
protected:
    QString historyPath() const {
        return directories.supportPath + QStringLiteral("/call_history.json");
    }

    // The history file of these entries, newest first, as the program writes it.
    static QByteArray historyBytes(const QList<CallHistoryEntry>& entries) {
        Json array = Json::array();
        for (const CallHistoryEntry& entry : entries) {
            array.push_back(entry.toJson());
        }
        return QByteArray::fromStdString(array.dump());
    }

    // The entry a call from `number` leaves now, when no lookup is configured.
    CallHistoryEntry callNow(const QString& number) const {
        return CallHistoryEntry::fromCall(IncomingCall(number, DateTime::now(clock)), std::nullopt);
    }

    // An earlier caller, whose name's length sets the size of the file.
    static CallHistoryEntry earlierCaller(qsizetype nameLength) {
        return CallHistoryEntry(QStringLiteral("0311111111"), std::nullopt,
                                DateTime::fromMicrosSinceEpoch(1'600'000'000'000'000, false),
                                QString(nameLength, QLatin1Char('n')));
    }

    FakeClock clock;
    FakeDesktopNotifications notifications;
    FakePlatformAppearance appearance;
    std::unique_ptr<AppState> state;
};

TEST_P(HistoryOnAFullDisk, ASaveThatDoesNotFitIsLoggedAndKeepsTheHistoryFile) {
    const QString caller = QStringLiteral("0298765432");
    const qsizetype shortest = historyBytes({callNow(caller), earlierCaller(0)}).size();
    ASSERT_LE(shortest, GetParam().contentBytes);
    const CallHistoryEntry earlier = earlierCaller(GetParam().contentBytes - shortest);
    const QByteArray oldBytes = historyBytes({earlier});
    putFile(directories.supportPath + QStringLiteral("/config.json"),
            R"({"call_alert_mode": "window"})");
    putFile(historyPath(), oldBytes);
    ASSERT_EQ(disk.leaveFree(GetParam().freeBytes), std::nullopt);

    state = std::make_unique<AppState>(
        AppState::Platform{directories, notifications, appearance, clock});
    state->initialize();
    ASSERT_EQ(state->callHistory().size(), 1);
    log.clear();
    state->simulateIncomingCall(caller);
    ASSERT_EQ(state->callHistory().size(), 2);
    state->waitUntilHistorySaved();

    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[AppState] Error saving call history")),
              QStringList{QStringLiteral("[AppState] Error saving call history: ") +
                          noSpaceLeft(historyPath())});
    EXPECT_EQ(contentOf(historyPath()), oldBytes);
    EXPECT_EQ(filesIn(directories.supportPath),
              (QStringList{QStringLiteral("call_history.json"), QStringLiteral("config.json")}));

    // The same caller again once there is room: a list of the same size goes in whole.
    disk.makeRoom();
    clock.advance(std::chrono::minutes(1));
    log.clear();
    state->simulateIncomingCall(caller);
    const QByteArray saved = historyBytes({callNow(caller), earlier});
    state->waitUntilHistorySaved();
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[AppState] Error saving")), QStringList());
    EXPECT_EQ(saved.size(), GetParam().contentBytes);
    EXPECT_EQ(contentOf(historyPath()), saved);
    EXPECT_EQ(filesIn(directories.supportPath),
              (QStringList{QStringLiteral("call_history.json"), QStringLiteral("config.json")}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, HistoryOnAFullDisk, ::testing::ValuesIn(kCases), caseName);

// ---- The file itself

using PrivateFileOnAFullDisk = SmallDiskTest;

TEST_F(PrivateFileOnAFullDisk, UnusableContentThatCannotBeKeptAsideFailsTheWriteAndStays) {
    const QString path = disk.path() + QStringLiteral("/data.json");
    const QByteArray broken(10'000, 'b');
    putFile(path, broken);
    ASSERT_EQ(disk.leaveFree(8'192), std::nullopt);
    PrivateFile file(path);
    file.markUnusable();

    try {
        file.write("new");
        ADD_FAILURE() << "the write succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Cannot keep the unusable file as ") + file.asidePath() +
                      QStringLiteral(": No space left on device"));
    }
    EXPECT_EQ(contentOf(path), broken);
    EXPECT_EQ(filesIn(disk.path()), (QStringList{"data.json", "filler"}));

    // The content is still kept aside first, once there is room.
    disk.makeRoom();
    file.write("new");
    EXPECT_EQ(contentOf(file.asidePath()), broken);
    EXPECT_EQ(contentOf(path), QByteArray("new"));
}

TEST(PrivateFileOnADiskWithoutFilesLeft, TheWriteFailsAndTheFileStays) {
    SmallDisk disk(kDiskBytes, 64);
    if (disk.failure()) {
        GTEST_SKIP() << disk.failure()->toStdString();
    }
    const QString path = disk.path() + QStringLiteral("/data.json");
    putFile(path, "old");
    ASSERT_EQ(disk.useUpFiles(), std::nullopt);
    PrivateFile file(path);

    try {
        file.write("new");
        ADD_FAILURE() << "the write succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), noSpaceLeft(path));
    }
    EXPECT_EQ(contentOf(path), QByteArray("old"));

    disk.makeRoom();
    file.write("new");
    EXPECT_EQ(contentOf(path), QByteArray("new"));
}

}  // namespace
