#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <string>

// For tests of a store whose file the user may not read, each run twice: with the store's
// own file unreadable, and with the store's file a symbolic link to an unreadable file
// elsewhere (as dotfile managers set it up). The test's parameter says which; the test
// drives its store in runUnprivileged() (unprivileged_child.h).
class UnreadableFileCases : public ::testing::WithParamInterface<bool> {
protected:
    bool throughLink() const { return GetParam(); }

    // The file that holds the content: `storePath` itself, or a file of the same name in
    // "dotfiles" below `root`, which a link at `storePath` points to.
    QString unreadableTarget(const QString& root, const QString& storePath) const;

    // Writes `content` to the target, links it from `storePath` where the case asks for it,
    // hands everything below `root` to the unprivileged user and takes every permission off
    // the target. Fails the test where it cannot (call it in ASSERT_NO_FATAL_FAILURE).
    void putUnreadableFile(const QString& root, const QString& storePath,
                           const QByteArray& content) const;
};

// The two cases' names: "PlainFile" and "ThroughASymbolicLink".
std::string unreadableFileCaseName(const ::testing::TestParamInfo<bool>& info);
