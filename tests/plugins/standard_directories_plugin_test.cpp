#include "plugins/standard_directories_plugin.h"
#include "tests/support/scoped_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path) {
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 0777;
}

TEST(StandardDirectoriesPlugin, TemporaryDirectoryIsAPrivateFolderOfTheRuntimeDirectory) {
    QTemporaryDir runtime;
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    ScopedEnvironment environment("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    const QString path = StandardDirectoriesPlugin().temporaryDirectory();
    EXPECT_EQ(QFileInfo(path).path(), runtime.path());
    EXPECT_EQ(modeOf(path), 0700u);
}

TEST(StandardDirectoriesPlugin, AnUnsafeRuntimeDirectoryIsPassedOverForThePrivateCache) {
    QTemporaryDir home;
    const QString cache = home.filePath(QStringLiteral("cache"));
    ScopedEnvironment cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache));
    QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);

    for (const QByteArray& runtime :
         {QFile::encodeName(shared.path()), QByteArray(), QByteArray("relative/run")}) {
        ScopedEnvironment environment("XDG_RUNTIME_DIR", runtime);
        const QString path = StandardDirectoriesPlugin().temporaryDirectory();
        EXPECT_TRUE(path.startsWith(cache + QLatin1Char('/'))) << path.toStdString();
        EXPECT_EQ(modeOf(path), 0700u);
    }
}

TEST(StandardDirectoriesPlugin, AnOwnFolderLeftOpenIsClosedAndALinkInItsPlaceRefused) {
    QTemporaryDir runtime;
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    ScopedEnvironment environment("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString folder = QDir(runtime.path()).filePath(QCoreApplication::applicationName());

    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(StandardDirectoriesPlugin().temporaryDirectory(), folder);
    EXPECT_EQ(modeOf(folder), 0700u);

    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    EXPECT_THROW(StandardDirectoriesPlugin().temporaryDirectory(), std::runtime_error);
}

TEST(StandardDirectoriesPlugin, ApplicationSupportIsThePerUserDataLocation) {
    QTemporaryDir home;
    ScopedEnvironment dataHome("XDG_DATA_HOME", QFile::encodeName(home.path()));
    EXPECT_TRUE(StandardDirectoriesPlugin().applicationSupportDirectory().startsWith(home.path()));
}

}  // namespace
