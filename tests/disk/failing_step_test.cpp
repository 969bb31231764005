// Each step of a save that can fail is checked on its own: a failure the disk reports
// only when the content is flushed or the file closed (a network filesystem, a quota)
// fails the save as surely as a full disk does.

#include "app/core/private_file.h"
#include "tests/disk/failing_steps.h"
#include "tests/support/file_helpers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

namespace {

TEST(FailingSaveStep, FailsTheWriteWithItsReasonAndLeavesNoTemporaryFile) {
    const struct {
        const char* name;
        SaveStep step;
        int error;
        const char* failure;
        // Whether the new content is in place all the same.
        bool replaced;
    } cases[] = {
        {"restricting", SaveStep::restrictFile, EPERM,
         "Cannot restrict %1: Operation not permitted", false},
        {"syncing the file", SaveStep::syncFile, EIO, "Cannot write %1: Input/output error", false},
        {"closing the file", SaveStep::closeFile, EDQUOT, "Cannot write %1: Disk quota exceeded",
         false},
        // The new file has taken the old one's place, but whether that outlasts a power cut
        // is not known: the caller hears of it.
        {"syncing the directory", SaveStep::syncDirectory, EIO,
         "Cannot write %1: Input/output error", true},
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
        EXPECT_EQ(contentOf(path), QByteArray(c.replaced ? "new" : "old"));
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"data.json"});

        file.write("newer");
        EXPECT_EQ(contentOf(path), QByteArray("newer"));
        EXPECT_EQ(modeOf(path), 0600u);
    }
}

}  // namespace
