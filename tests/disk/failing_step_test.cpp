// Each step of a save that can fail is checked on its own: a failure the disk reports
// only when the content is flushed or the file closed (a network filesystem, a quota)
// fails the save as surely as a full disk does, while one after the new file is in place
// does not undo a save that has happened. A save cut off midway leaves nothing for good.

#include "app/core/private_file.h"
#include "app/services/config_service.h"
#include "app/services/tray_manager.h"
#include "app/state/app_state.h"
#include "app/state/call_history_store.h"
#include "tests/disk/failing_steps.h"
#include "tests/support/fake_asset_bundle.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_desktop_notifications.h"
#include "tests/support/fake_platform_appearance.h"
#include "tests/support/fake_standard_directories.h"
#include "tests/support/fake_tray.h"
#include "tests/support/file_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList filesIn(const QString& directory) {
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(FailingSaveStep, FailsTheWriteWithItsReasonAndLeavesNoTemporaryFile) {
    const struct {
        const char* name;
        SaveStep step;
        int error;
        const char* failure;
    } cases[] = {
        {"restricting", SaveStep::restrictFile, EPERM,
         "Cannot restrict %1: Operation not permitted"},
        {"syncing the file", SaveStep::syncFile, EIO, "Cannot write %1: Input/output error"},
        {"closing the file", SaveStep::closeFile, EDQUOT, "Cannot write %1: Disk quota exceeded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("data.json"));
        putFile(path, "old");
        PrivateFile file(path);

        failNextStep(c.step, c.error, root.path());
        try {
            file.write("new");
            ADD_FAILURE() << "the write succeeded";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromUtf8(c.failure).arg(path));
        }
        EXPECT_TRUE(armedStepFailed());
        EXPECT_EQ(contentOf(path), QByteArray("old"));
        EXPECT_EQ(filesIn(root.path()), QStringList{"data.json"});

        file.write("newer");
        EXPECT_EQ(contentOf(path), QByteArray("newer"));
        EXPECT_EQ(modeOf(path), 0600u);
    }
}

// Once the new file has taken the old one's place, the save is done: a directory that
// cannot be synced afterwards (some filesystems refuse it outright) only makes a note.
TEST(FailingSaveStep, ADirectoryThatCannotBeSyncedLeavesTheWriteDoneWithANote) {
    const struct {
        const char* name;
        bool unusable;
        // The file whose save the note names: the copy aside is synced first.
        const char* saved;
    } cases[] = {
        {"the file", false, "data.json"},
        {"the copy of an unusable file", true, "data.json.bad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("data.json"));
        putFile(path, "old");
        PrivateFile file(path);
        if (c.unusable) {
            file.markUnusable();
        }

        failNextStep(SaveStep::syncDirectory, EIO, root.path());
        EXPECT_EQ(file.write("new"), QStringList{QStringLiteral("Cannot sync directory ") +
                                                 root.path() + QStringLiteral(" after saving ") +
                                                 root.filePath(QString::fromLatin1(c.saved)) +
                                                 QStringLiteral(": Input/output error")});
        EXPECT_TRUE(armedStepFailed());
        EXPECT_EQ(contentOf(path), QByteArray("new"));
        EXPECT_EQ(modeOf(path), 0600u);
        const QStringList expectedFiles =
            c.unusable ? QStringList{"data.json", "data.json.bad"} : QStringList{"data.json"};
        EXPECT_EQ(filesIn(root.path()), expectedFiles);
    }
}

class ProgramFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        putFile(configPath(), R"({"call_alert_mode": "window"})");
        state = std::make_unique<AppState>(
            AppState::Platform{directories, notifications, appearance, clock});
        state->initialize();
        log.clear();
    }

    QString configPath() const { return directories.supportPath + QStringLiteral("/config.json"); }
    QString syncNote(const QString& saved) const {
        return QStringLiteral("Cannot sync directory ") + directories.supportPath +
               QStringLiteral(" after saving ") + saved + QStringLiteral(": Input/output error");
    }

    FakeStandardDirectories directories;
    FakeClock clock;
    FakeDesktopNotifications notifications;
    FakePlatformAppearance appearance;
    LogCapture log;
    std::unique_ptr<AppState> state;
};

// The settings in the file are the ones the program goes on with, and the settings screen
// hears of no failure.
TEST_F(ProgramFilesTest, SettingsWhoseDirectoryCannotBeSyncedTakeEffect) {
    const AppConfig wanted = state->config().copyWith({.apiKey = QStringLiteral("new-key")});

    failNextStep(SaveStep::syncDirectory, EIO, directories.supportPath);
    EXPECT_NO_THROW(state->updateConfig(wanted));
    EXPECT_TRUE(armedStepFailed());

    EXPECT_EQ(state->config(), wanted);
    EXPECT_EQ(ConfigService(directories).load(), wanted);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[Config] Cannot sync")),
              QStringList{QStringLiteral("[Config] ") + syncNote(configPath())});
}

TEST_F(ProgramFilesTest, AHistoryWhoseDirectoryCannotBeSyncedIsSavedWithoutAnError) {
    const QString historyPath = directories.supportPath + QStringLiteral("/call_history.json");

    failNextStep(SaveStep::syncDirectory, EIO, directories.supportPath);
    state->simulateIncomingCall(QStringLiteral("0298765432"));
    state->waitUntilHistorySaved();
    EXPECT_TRUE(armedStepFailed());

    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[AppState] Error")), QStringList());
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[AppState] Cannot sync")),
              QStringList{QStringLiteral("[AppState] ") + syncNote(historyPath)});
    CallHistoryStore stored(directories);
    stored.load();
    ASSERT_EQ(stored.entries().size(), 1);
    EXPECT_EQ(stored.entries().first().phoneNumber(), QStringLiteral("0298765432"));
}

// The tray's icon copy is in place: the tray shows it, and the log says what failed.
TEST(FailingSaveStep, ATrayIconWhoseDirectoryCannotBeSyncedIsShown) {
    LogCapture log;
    FakeTray tray;
    FakeAssetBundle assets;
    FakeStandardDirectories directories;
    TrayManager manager{tray, assets, directories};
    const QString directory = directories.temporaryDirectory();
    const QString iconPath = directory + QStringLiteral("/tray_icon.png");

    failNextStep(SaveStep::syncDirectory, EIO, directory);
    ASSERT_EQ(runTask(manager.initialize()), std::nullopt);
    EXPECT_TRUE(armedStepFailed());

    EXPECT_EQ(tray.iconPath, iconPath);
    EXPECT_EQ(contentOf(iconPath), QByteArray("\x89PNG icon"));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[TrayManager] Cannot sync")),
              QStringList{QStringLiteral("[TrayManager] Cannot sync directory ") + directory +
                          QStringLiteral(" after saving ") + iconPath +
                          QStringLiteral(": Input/output error")});
}

// A save cut off before its rename (a kill, a power cut) leaves its temporary file, with a
// name the next load knows for one beyond doubt: it goes, and a copy of the user's stays.
TEST_F(ProgramFilesTest, WhatASaveCutOffLeavesIsRemovedAtTheNextLoad) {
    const AppConfig old = state->config();
    putFile(configPath() + QStringLiteral(".backup"), "the user's own");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dieAtNextStep(SaveStep::syncFile, directories.supportPath);
        try {
            ConfigService(directories).save(old.copyWith({.apiKey = QStringLiteral("replaced")}));
        } catch (...) {
        }
        ::_exit(1);  // not killed: the parent sees it
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const QStringList cutOff = filesIn(directories.supportPath);
    ASSERT_EQ(cutOff.size(), 3) << cutOff.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^config\\.json\\.saving-[A-Za-z0-9]{6}$"))
                    .match(cutOff.last())
                    .hasMatch())
        << cutOff.last().toStdString();

    EXPECT_EQ(ConfigService(directories).load(), old);
    EXPECT_EQ(filesIn(directories.supportPath),
              (QStringList{QStringLiteral("config.json"), QStringLiteral("config.json.backup")}));
}

}  // namespace
