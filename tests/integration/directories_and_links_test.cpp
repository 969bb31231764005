// The directory and link plug-ins in the program's real environment.
#include "engine/engine_log.h"
#include "plugins/standard_directories_plugin.h"
#include "plugins/url_opener_plugin.h"
#include "tests/support/task_outcome.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(StandardDirectoriesOnTheDesktop, TheTemporaryDirectoryIsPrivateToTheUser) {
    StandardDirectoriesPlugin directories;
    const QString path = directories.temporaryDirectory();

    struct stat status {};
    // lstat, not stat, so a symlink at the path is seen as a link and fails the S_ISDIR check.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_uid, ::geteuid());
    // Only the permission bits are compared: full access for the owner, none for group or others.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Inside the session's runtime directory, not under a fixed name in the shared /tmp.
    EXPECT_EQ(QFileInfo(path).path(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    // A second call returns the same path.
    EXPECT_EQ(directories.temporaryDirectory(), path);
}

TEST(UrlOpenerOnTheDesktop, RefusesAFileUrlAndSaysSo) {
    QStringList log;
    // The engine log is captured to check the refusal message, and the previous sink is restored
    // before any assertion can return early.
    const EngineLogSink previous = setEngineLogSink([&](const QString& line) { log << line; });
    UrlOpenerPlugin opener;
    const QUrl url(QStringLiteral("file:///etc/passwd"));
    // follow wraps each task so its outcome can be waited on; both tasks are started before either
    // is awaited.
    const auto canOpen = follow(opener.canOpen(url));
    const auto opened = follow(opener.open(url));
    setEngineLogSink(previous);

    ASSERT_TRUE(canOpen->wait() && opened->wait());
    EXPECT_FALSE(*canOpen->value);
    EXPECT_FALSE(*opened->value);
    EXPECT_EQ(log, QStringList{QStringLiteral("[UrlOpener] Refused to open a \"file\" URL: only "
                                              "http and https URLs with a host are opened")});
}

}  // namespace
