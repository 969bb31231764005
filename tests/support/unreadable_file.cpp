#include "tests/support/unreadable_file.h"

#include "tests/support/file_helpers.h"
#include "tests/support/unprivileged_child.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString UnreadableFileCases::unreadableTarget(const QString& root, const QString& storePath) const {
    return throughLink() ? root + QStringLiteral("/dotfiles/") + QFileInfo(storePath).fileName()
                         : storePath;
}

void UnreadableFileCases::putUnreadableFile(const QString& root, const QString& storePath,
                                            const QByteArray& content) const {
    const QString target = unreadableTarget(root, storePath);
    ASSERT_NO_FATAL_FAILURE(putFile(target, content));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(storePath).absolutePath()));
    if (throughLink()) {
        ASSERT_TRUE(QFile::link(target, storePath));
    }
    handToUnprivilegedUser(root);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0), 0);
}

std::string unreadableFileCaseName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "ThroughASymbolicLink" : "PlainFile";
}
