#include "app/services/config_service.h"

#include "tests/support/fake_standard_directories.h"
#include "tests/support/log_capture.h"

#include <QDir>
#include <QFile>

#include "tests/support/file_helpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <stdexcept>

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
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(UnusableConfigFile, GivesTheWholeDefaultAndIsKeptAsideAtTheNextSave) {
    const QByteArray broken(GetParam());
    putConfigFile(broken);

    EXPECT_EQ(store.load(), AppConfig());
    ASSERT_EQ(log.lines().size(), 3) << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.lines().mid(0, 2), foundLines());
    EXPECT_TRUE(log.lines().at(2).startsWith(QStringLiteral("[Config] Error loading config: ")));
    EXPECT_EQ(contentOf(configPath()), broken);  // loading never writes

    store.save(savedConfig);
    EXPECT_EQ(contentOf(configPath()), savedConfig.toJsonString().toUtf8());
    EXPECT_EQ(contentOf(configPath() + QStringLiteral(".bad")), broken);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableConfigFile,
                         ::testing::Values("", "not json", "[]", R"("text")",
                                           "{\"theme\": \"\xff\"}",
                                           // One bad value loses the good ones beside it.
                                           R"({"api_key": "k", "popup_duration_seconds": 30.0})",
                                           R"({"accent_color": "#00D9FX"})"));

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
