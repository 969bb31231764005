#include "app/services/config_service.h"

#include "tests/support/fake_standard_directories.h"
#include "tests/support/file_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/unprivileged_child.h"
#include "tests/support/unreadable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

const AppConfig savedConfig = AppConfig().copyWith({.threecxWsUrl = QStringLiteral("wss://pbx"),
                                                    .myExtension = QStringLiteral("101"),
                                                    .apiBaseUrl = QStringLiteral("https://api"),
                                                    .apiKey = QStringLiteral("secret")});

class ConfigServiceTest : public ::testing::Test {
protected:
    QString configPath() const { return directories.supportPath + QStringLiteral("/config.json"); }

    void putConfigFile(const QByteArray& content) {
        ASSERT_TRUE(QDir().mkpath(directories.supportPath));
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QStringList foundLines() const {
        return {QStringLiteral("[Config] Looking for config at: ") + configPath(),
                QStringLiteral("[Config] Config file found!")};
    }

    FakeStandardDirectories directories;
    LogCapture log;
    ConfigService store{directories};
};

TEST_F(ConfigServiceTest, MissingFileGivesTheDefaultAndCreatesNothing) {
    EXPECT_EQ(store.load(), AppConfig());
    EXPECT_EQ(log.lines(),
              QStringList({QStringLiteral("[Config] Looking for config at: ") + configPath(),
                           QStringLiteral("[Config] Config file NOT found at this path")}));
    EXPECT_FALSE(QFile::exists(directories.supportPath));
}

TEST_F(ConfigServiceTest, LoadsTheStoredConfigurationAndSavesOnlyKnownKeys) {
    putConfigFile(R"({"api_key": "k", "theme": "dark", "window_width": 500})");
    const AppConfig loaded = store.load();
    EXPECT_EQ(loaded.apiKey(), QStringLiteral("k"));
    EXPECT_EQ(loaded.theme(), QStringLiteral("dark"));
    EXPECT_EQ(log.lines(), foundLines());

    store.save(loaded);
    EXPECT_EQ(contentOf(configPath()), loaded.toJsonString().toUtf8());
    EXPECT_FALSE(QFile::exists(configPath() + QStringLiteral(".bad")));
}

class UnusableConfigFile : public ConfigServiceTest,
                           public ::testing::WithParamInterface<std::string> {};

TEST_P(UnusableConfigFile, GivesTheWholeDefaultAndIsKeptAsideAtTheNextSave) {
    const QByteArray broken = QByteArray::fromStdString(GetParam());
    putConfigFile(broken);

    EXPECT_EQ(store.load(), AppConfig());
    ASSERT_EQ(log.lines().size(), 3) << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.lines().mid(0, 2), foundLines());
    EXPECT_TRUE(log.lines().at(2).startsWith(QStringLiteral("[Config] Error loading config: ")));
    EXPECT_EQ(contentOf(configPath()), broken);  // loading never writes

    store.save(savedConfig);
    EXPECT_EQ(contentOf(configPath()), savedConfig.toJsonString().toUtf8());
    EXPECT_EQ(contentOf(configPath() + QStringLiteral(".bad")), broken);
    EXPECT_EQ(modeOf(configPath() + QStringLiteral(".bad")), 0600u);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableConfigFile,
    ::testing::Values(""s, "not json"s, "[]"s, R"("text")"s, "{\"theme\": \"\xff\"}"s,
                      // One bad value loses the good ones beside it.
                      R"({"api_key": "k", "popup_duration_seconds": 30.0})"s,
                      R"({"accent_color": "#00D9FX"})"s,
                      // A character cut off after a whole object is no character at all.
                      R"({"api_key": "k", "api_base_url": "https://api"})"
                      "\xC3"s,
                      // Read to its full length: a NUL byte does not end the text.
                      "{\"theme\": \"dark\"}\0{}"s,
                      // 65 levels, one more than is read; 64 would be read.
                      "{\"x\": "s + std::string(64, '[') + std::string(64, ']') + "}"s));

TEST_F(ConfigServiceTest, AByteOrderMarkBeforeTheObjectIsPassedOver) {
    putConfigFile(
        "\xEF\xBB\xBF"
        R"({"api_key": "k"})");
    EXPECT_EQ(store.load().apiKey(), QStringLiteral("k"));
    EXPECT_EQ(log.lines(), foundLines());
}

TEST_F(ConfigServiceTest, AFileLargerThanSixteenMebibytesIsRefusedUnread) {
    putConfigFile("{}" + QByteArray(16 * 1024 * 1024, ' '));
    EXPECT_EQ(store.load(), AppConfig());
    EXPECT_TRUE(log.lines().last().startsWith(QStringLiteral("[Config] Error loading config: ")));
    EXPECT_TRUE(log.lines().last().contains(QStringLiteral("larger than 16 MiB")));
}

TEST_F(ConfigServiceTest, AnErrorLineNeverQuotesTheFile) {
    const QByteArray secret("SECRETKEY-0123456789abcdef");
    const QByteArray files[] = {
        // a comma missing after the key
        R"({"api_key": ")" + secret + R"(" "my_extension": "101"})",
        // the key's text never ends
        "{\n  \"api_key\": \"" + secret,
        // a control character inside the key
        R"({"api_key": ")" + secret + "\t\"}",
        // a wrong value beside it
        R"({"api_key": ")" + secret + R"(", "accent_color": ")" + secret + R"("})",
    };
    for (const QByteArray& file : files) {
        SCOPED_TRACE(file.toStdString());
        log.clear();
        putConfigFile(file);
        EXPECT_EQ(store.load(), AppConfig());
        EXPECT_TRUE(
            log.lines().last().startsWith(QStringLiteral("[Config] Error loading config: ")));
        for (const QString& line : log.lines()) {
            EXPECT_FALSE(line.contains(QString::fromLatin1(secret))) << line.toStdString();
        }
    }
    // What it says instead: where, and what kind of fault.
    putConfigFile("{\n  \"api_key\": \"" + secret + "\" 1}");
    store.load();
    EXPECT_TRUE(log.lines().last().startsWith(
        QStringLiteral("[Config] Error loading config: JSON text at line 2, column ")))
        << log.lines().last().toStdString();
    EXPECT_TRUE(log.lines().last().contains(QStringLiteral("syntax error")));
}

TEST_F(ConfigServiceTest, ASymbolicLinkToAnUnreadableFileKeepsPointingAtTheSavedSettings) {
    const QString target = directories.root() + QStringLiteral("/dotfiles/config.json");
    putFile(target, "not json");
    ASSERT_TRUE(QDir().mkpath(directories.supportPath));
    ASSERT_TRUE(QFile::link(target, configPath()));

    EXPECT_EQ(store.load(), AppConfig());
    store.save(savedConfig);

    EXPECT_TRUE(QFileInfo(configPath()).isSymLink());
    EXPECT_EQ(contentOf(target), savedConfig.toJsonString().toUtf8());
    EXPECT_EQ(contentOf(configPath() + QStringLiteral(".bad")), QByteArray("not json"));
    ConfigService nextStart(directories);
    EXPECT_EQ(nextStart.load(), savedConfig);
}

// A configuration file the user may not read, as itself or as the target of a symbolic
// link: there is nothing to keep aside, so the save replaces it without a copy instead of
// failing for good.
class UnreadableConfigFile : public ConfigServiceTest, public UnreadableFileCases {};

TEST_P(UnreadableConfigFile, IsReplacedWithoutACopyAndTheNextStartReadsTheSavedSettings) {
    const QString target = unreadableTarget(directories.root(), configPath());
    ASSERT_NO_FATAL_FAILURE(
        putUnreadableFile(directories.root(), configPath(), R"({"api_key": "old"})"));

    const UnprivilegedRun run = runUnprivileged(target, [this] {
        LogCapture childLog;
        ConfigService store(directories);
        store.load();
        store.save(savedConfig);
        const bool nextStartReadsIt = ConfigService(directories).load() == savedConfig;
        QStringList lines = childLog.lines();
        lines << QStringLiteral("next start reads the saved settings: %1")
                     .arg(nextStartReadsIt ? "yes" : "no");
        return lines.join(QLatin1Char('\n'));
    });
    if (run.cannotTest) {
        GTEST_SKIP() << "No user here is kept from reading a file of mode 000: "
                     << run.failure.toStdString();
    }
    ASSERT_TRUE(run.output) << run.failure.toStdString();

    const QString path = configPath();
    EXPECT_EQ(run.output->split(QLatin1Char('\n')),
              QStringList({
                  QStringLiteral("[Config] Looking for config at: ") + path,
                  QStringLiteral("[Config] Config file found!"),
                  QStringLiteral("[Config] Error loading config: Cannot read ") + path +
                      QStringLiteral(": Permission denied"),
                  QStringLiteral("[Config] The unreadable file ") + path +
                      QStringLiteral(" is replaced without a copy: Permission denied"),
                  QStringLiteral("[Config] Looking for config at: ") + path,
                  QStringLiteral("[Config] Config file found!"),
                  QStringLiteral("next start reads the saved settings: yes"),
              }));
    EXPECT_EQ(QFileInfo(path).isSymLink(), throughLink());
    EXPECT_EQ(contentOf(target), savedConfig.toJsonString().toUtf8());
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".bad")));
}

INSTANTIATE_TEST_SUITE_P(PlainFileAndLink, UnreadableConfigFile, ::testing::Bool(),
                         unreadableFileCaseName);

TEST_F(ConfigServiceTest, TemporariesOfAnInterruptedSaveAreRemovedAtStart) {
    putConfigFile(savedConfig.toJsonString().toUtf8());
    putFile(configPath() + QStringLiteral(".Qx7fT2"), "half a configuration");
    EXPECT_EQ(store.load(), savedConfig);
    EXPECT_EQ(QDir(directories.supportPath).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("config.json")});
}

TEST_F(ConfigServiceTest, ErrorLineCarriesTheFailureText) {
    putConfigFile(R"({"auto_popup": "false"})");
    store.load();
    EXPECT_EQ(log.lines().last(),
              QStringLiteral(
                  "[Config] Error loading config: Member \"auto_popup\" must be a boolean, got "
                  "string"));
}

TEST_F(ConfigServiceTest, SaveCreatesAPrivateDirectoryAndFile) {
    store.save(savedConfig);
    EXPECT_EQ(modeOf(directories.supportPath), 0700u);
    EXPECT_EQ(modeOf(configPath()), 0600u);
    EXPECT_EQ(contentOf(configPath()), savedConfig.toJsonString().toUtf8());
    EXPECT_EQ(store.load(), savedConfig);
}

TEST_F(ConfigServiceTest, SaveAfterLoadUsesThePathLookedUpThen) {
    store.load();
    const QString loggedPath =
        log.lines().first().mid(QStringLiteral("[Config] Looking for config at: ").size());
    directories.supportPath = directories.root() + QStringLiteral("/elsewhere");

    store.save(savedConfig);
    EXPECT_EQ(directories.applicationSupportRequests, 1);
    EXPECT_EQ(contentOf(loggedPath), savedConfig.toJsonString().toUtf8());
}

TEST_F(ConfigServiceTest, FailedLookupIsLoggedByLoadThrownBySaveAndTriedAgain) {
    directories.failWith = QStringLiteral("no home directory");
    EXPECT_EQ(store.load(), AppConfig());
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("[Config] Error loading config: no home directory")});
    EXPECT_THROW(store.save(savedConfig), std::runtime_error);

    directories.failWith.reset();
    store.save(savedConfig);
    EXPECT_EQ(directories.applicationSupportRequests, 3);
    EXPECT_EQ(contentOf(configPath()), savedConfig.toJsonString().toUtf8());
}

TEST_F(ConfigServiceTest, FailedWriteReachesTheCaller) {
    QFile blocker(directories.root() + QStringLiteral("/support"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the directory belongs
    blocker.close();
    EXPECT_THROW(store.save(savedConfig), std::runtime_error);
}

}  // namespace
