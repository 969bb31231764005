/*
 * Exercises PrivateFile in a fresh temporary directory for each test. A write creates missing
 * parent directories with mode 0700 and puts the content in a temporary file that is renamed over
 * the target, so the file is replaced as a whole with mode 0600. When a write fails, the old
 * content stays and no temporary is left behind. markUnusable makes the next write first keep the
 * current content at asidePath, reads are capped by a byte limit, and removeLeftoverTemporaries
 * deletes temporaries that a cut-short write left. Two tests run their write in an unprivileged
 * child and skip where the modes cannot be shown to bind it.
 */
#include "app/core/private_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/file_helpers.h"
#include "tests/support/unprivileged_child.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// Each test gets its own QTemporaryDir, removed with its contents when the fixture is destroyed;
// pathIn resolves a relative path under it.
class PrivateFileTest : public ::testing::Test {
protected:
    QString pathIn(const QString& relative) const { return _root.filePath(relative); }

    QTemporaryDir _root;
};

TEST_F(PrivateFileTest, CreatesMissingDirectoriesPrivateAndLeavesExistingOnesAlone) {
    ASSERT_TRUE(QDir().mkdir(pathIn("shared")));
    // 0755 differs from the 0700 that new directories get, so the check below shows that an
    // existing directory keeps its mode.
    ASSERT_EQ(::chmod(QFile::encodeName(pathIn("shared")).constData(), 0755), 0);

    PrivateFile file(pathIn("shared/one/two/data.json"));
    file.write("{}");

    EXPECT_EQ(modeOf(pathIn("shared")), 0755u);
    EXPECT_EQ(modeOf(pathIn("shared/one")), 0700u);
    EXPECT_EQ(modeOf(pathIn("shared/one/two")), 0700u);
    EXPECT_EQ(modeOf(file.path()), 0600u);
    EXPECT_EQ(contentOf(file.path()), QByteArray("{}"));
}

TEST_F(PrivateFileTest, ReplacesAnExistingFileAsAWholeAndMakesItPrivate) {
    const QString path = pathIn("data.json");
    putFile(path, "old");
    // 0644 makes the later 0600 check prove that the mode is set on replacement, not only on
    // creation.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // A second name for the old file: a write in place would change what it shows, a
    // rename of a new file over the name leaves it as it was.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                     QFile::encodeName(pathIn("old-link")).constData()),
              0);

    PrivateFile(path).write("new");

    EXPECT_EQ(contentOf(path), QByteArray("new"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(contentOf(pathIn("old-link")), QByteArray("old"));
    EXPECT_EQ(QDir(_root.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"data.json", "old-link"}));  // no temporary file left behind
}

TEST_F(PrivateFileTest, KeepsUnusableContentAsideOnceAtTheNextWrite) {
    const QString path = pathIn("data.json");
    putFile(path, "broken\xff");
    // An older aside copy already exists, and the checks after the first write show that it is
    // overwritten by the current content.
    putFile(path + ".bad", "older broken");
    PrivateFile file(path);
    file.markUnusable();

    // This write uses up the mark. The broken content, invalid byte included, is kept at
    // asidePath, which is the path plus .bad.
    file.write("first");
    EXPECT_EQ(contentOf(path), QByteArray("first"));
    EXPECT_EQ(contentOf(file.asidePath()), QByteArray("broken\xff"));

    file.write("second");  // the good content of the first write is not moved aside
    EXPECT_EQ(contentOf(path), QByteArray("second"));
    EXPECT_EQ(contentOf(file.asidePath()), QByteArray("broken\xff"));
}

TEST_F(PrivateFileTest, UnusableFileThatWentAwayIsNoFailure) {
    PrivateFile file(pathIn("data.json"));
    file.markUnusable();
    file.write("new");
    EXPECT_EQ(contentOf(file.path()), QByteArray("new"));
    // With no file to keep, no aside file is created.
    EXPECT_FALSE(QFile::exists(file.asidePath()));
}

TEST_F(PrivateFileTest, FailureToKeepTheOldContentFailsTheWriteAndLosesNothing) {
    const QString path = pathIn("data.json");
    putFile(path, "broken");
    // The aside name is taken by a non-empty directory, which a file cannot replace, so keeping
    // the copy fails.
    putFile(path + ".bad/occupied", "x");  // a directory where the aside copy would go
    PrivateFile file(path);
    file.markUnusable();

    EXPECT_THROW(file.write("new"), std::runtime_error);
    // The failure comes before the target is touched, so the broken content is still there.
    EXPECT_EQ(contentOf(path), QByteArray("broken"));
}

TEST_F(PrivateFileTest, WriteFailsWhenTheDirectoryCannotBeMade) {
    putFile(pathIn("blocker"), "a file, not a directory");
    PrivateFile file(pathIn("blocker/app/data.json"));
    try {
        file.write("x");
        FAIL() << "write succeeded";
    } catch (const std::runtime_error& error) {
        // The message must name the path component that blocked directory creation.
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("blocker")))
            << error.what();
    }
}

TEST_F(PrivateFileTest, ReadsWhatWasWrittenAndFailsOnAMissingFile) {
    PrivateFile file(pathIn("data.json"));
    EXPECT_FALSE(file.exists());
    // A missing file is an error for readAll, not an empty result.
    EXPECT_THROW(file.readAll(100), std::runtime_error);
    file.write("content");
    EXPECT_TRUE(file.exists());
    // The limit is inclusive: seven bytes are read with a limit of seven.
    EXPECT_EQ(file.readAll(7), QByteArray("content"));
    // One byte beyond the limit is refused unread.
    try {
        file.readAll(6);
        FAIL() << "read succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("larger than")));
    }
}

TEST_F(PrivateFileTest, ReadsInPiecesOfWhatTheFileHoldsNotOfTheLimit) {
    // 16 MiB is far above both files' sizes, so the results show whether the buffer size follows
    // the file or the limit.
    constexpr qsizetype kLimit = 16 * 1024 * 1024;
    PrivateFile small(pathIn("small.json"));
    small.write("{}");
    // A buffer of the limit's size would stay with the content for as long as it lives.
    EXPECT_LT(small.readAll(kLimit).capacity(), 4096);

    PrivateFile large(pathIn("large.json"));
    QByteArray content(300 * 1024, 'x');
    // Distinct first and last bytes would expose a piece that was lost or repeated at either end
    // of the read.
    content[0] = 'a';
    content[content.size() - 1] = 'z';
    large.write(content);
    EXPECT_EQ(large.readAll(kLimit), content);
    EXPECT_EQ(large.readAll(content.size()), content);
    // The boundary again: a limit of the exact size passes, and one less throws.
    EXPECT_THROW(large.readAll(content.size() - 1), std::runtime_error);
}

TEST_F(PrivateFileTest, ASymbolicLinkKeepsPointingAtTheWrittenTargetAndTheCopyIsPrivate) {
    const QString target = pathIn("elsewhere/data.json");
    const QString link = pathIn("data.json");
    putFile(target, "broken");
    ASSERT_TRUE(QFile::link(target, link));
    // The PrivateFile is given the link's path, so a rename onto that name would turn the link
    // into a plain file. The checks show that the target is written instead.
    PrivateFile file(link);
    file.markUnusable();

    file.write("new");

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_EQ(contentOf(target), QByteArray("new"));
    EXPECT_EQ(contentOf(file.asidePath()), QByteArray("broken"));
    // The aside copy holds the target's old bytes as a plain file of mode 0600, not as another
    // link.
    EXPECT_FALSE(QFileInfo(file.asidePath()).isSymLink());
    EXPECT_EQ(modeOf(file.asidePath()), 0600u);
}

TEST_F(PrivateFileTest, AnUnreadableFileInADirectoryThatMayNotBeWrittenFailsTheWriteAndStays) {
    const QString directory = pathIn("locked");
    const QString path = directory + "/data.json";
    putFile(path, "old");
    // After this hand-over, the modes below restrict the child: mode 0 forbids reading the file,
    // and 0500 on the directory forbids creating or renaming entries in it.
    handToUnprivilegedUser(_root.path());
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(directory).constData(), 0500), 0);

    const UnprivilegedRun run = runUnprivileged(path, [&] {
        PrivateFile file(path);
        file.markUnusable();
        try {
            file.write("new");
            return QStringLiteral("written");
        } catch (const std::runtime_error& error) {
            return QString::fromUtf8(error.what());
        }
    });
    // Restored first, so that the directory can be removed whatever happens below.
    ::chmod(QFile::encodeName(directory).constData(), 0700);
    ::chmod(QFile::encodeName(path).constData(), 0600);
    // cannotTest leads to a skip rather than a failure, since without the mode holding the child
    // back the result would prove nothing.
    if (run.cannotTest) {
        GTEST_SKIP() << "No user here is kept from reading a file of mode 000: "
                     << run.failure.toStdString();
    }
    ASSERT_TRUE(run.output) << run.failure.toStdString();
    // Keeping the old content needs it to be read, so the write stops with a replace error before
    // anything changes.
    EXPECT_EQ(*run.output, "Cannot replace " + path + ": Permission denied");
    EXPECT_EQ(contentOf(path), QByteArray("old"));
}

TEST_F(PrivateFileTest, AFileTheUserMayReadButNotWriteIsNotReplaced) {
    const QString path = pathIn("data.json");
    putFile(path, "old");
    // Shows that the child is held to the files' modes at all.
    const QString unreadable = pathIn("unreadable");
    putFile(unreadable, "");
    handToUnprivilegedUser(_root.path());
    // 0400 lets the file be read but not written, which is the case under test; mode 0 on the
    // other file backs the check described above.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0400), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(unreadable).constData(), 0), 0);

    const UnprivilegedRun run = runUnprivileged(unreadable, [&] {
        try {
            PrivateFile(path).write("new");
            return QStringLiteral("written");
        } catch (const std::runtime_error& error) {
            return QString::fromUtf8(error.what());
        }
    });
    if (run.cannotTest) {
        GTEST_SKIP() << "No user here is kept from writing a file of mode 0400: "
                     << run.failure.toStdString();
    }
    ASSERT_TRUE(run.output) << run.failure.toStdString();
    // The error names the path twice, and the listing below shows that no temporary file was left.
    EXPECT_EQ(*run.output, "Cannot write " + path + ": Existing file " + path + " is not writable");
    EXPECT_EQ(contentOf(path), QByteArray("old"));
    EXPECT_EQ(QDir(_root.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"data.json", "unreadable"}));
}

TEST_F(PrivateFileTest, AFailedRenameLeavesNoTemporaryFileBehind) {
    const QString path = pathIn("data.json");
    // A file inside makes data.json a non-empty directory, so the final rename over it fails.
    putFile(path + "/inside", "a directory in the file's place");

    try {
        PrivateFile(path).write("new");
        FAIL() << "write succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), "Cannot write " + path + ": Is a directory");
    }
    // Every entry, directories included, is listed, and only data.json remains, so the temporary
    // was removed after the rename failed.
    EXPECT_EQ(QDir(_root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"data.json"}));
}

TEST_F(PrivateFileTest, LeftoverTemporariesOfACutShortWriteAreRemoved) {
    const QString path = pathIn("data.json");
    putFile(path, "kept");
    // Named as writes name them now: whatever the random part, even all lower case.
    putFile(path + ".saving-a1B2c3", "left by a crash");
    putFile(path + ".saving-abcdef", "left by a crash");
    putFile(path + ".bad.saving-Q9w8e7", "left by a crash while keeping a copy");
    // Named as earlier versions named them.
    putFile(path + ".a1B2c3", "left by a crash");
    // These must survive: the aside copy; .backup, although it has six letters like the old-style
    // suffix; a .saving- suffix not shaped like the random ones; and both kinds of suffix on
    // another file's name.
    putFile(path + ".bad", "kept aside");
    putFile(path + ".backup", "not ours");
    putFile(path + ".saving-notes", "not ours");
    putFile(pathIn("other.json.a1B2c3"), "another file's");
    putFile(pathIn("other.json.saving-a1B2c3"), "another file's");
    // Leftovers sit beside the target of the linked path, so cleanup through the link must look in
    // the target's directory.
    const QString target = pathIn("real/data.json");
    putFile(target, "target");
    putFile(target + ".Zz9Yy8", "left beside the link's target");
    putFile(target + ".saving-zz9yy8", "left beside the link's target");
    ASSERT_TRUE(QFile::link(target, pathIn("linked.json")));

    PrivateFile(path).removeLeftoverTemporaries();
    PrivateFile(pathIn("linked.json")).removeLeftoverTemporaries();

    // Of the root's files, only the temporaries of data.json are gone, and the link itself
    // remains.
    EXPECT_EQ(
        QDir(_root.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        QStringList({"data.json", "data.json.backup", "data.json.bad", "data.json.saving-notes",
                     "linked.json", "other.json.a1B2c3", "other.json.saving-a1B2c3"}));
    EXPECT_EQ(QDir(pathIn("real")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"data.json"}));
}

}  // namespace
