/*
 * Checks that a directory-backed asset bundle serves files by a key relative to its directory,
 * reports a missing file as std::runtime_error, and refuses keys that would reach outside that
 * directory as std::invalid_argument. Each load is asynchronous, so a helper waits for it and
 * rethrows its failure.
 */
#include "engine/asset_bundle.h"
#include "tests/support/task_outcome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Waits for the load to finish and rethrows its exception, so EXPECT_THROW sees the bundle's own
// exception type; a load without a value yields an empty array.
QByteArray loadNow(AssetBundle& bundle, const QString& key) {
    const auto outcome = follow(bundle.load(key));
    EXPECT_TRUE(outcome->wait());
    outcome->rethrow();
    return outcome->value.value_or(QByteArray());
}

TEST(DirectoryAssetBundle, LoadsAssetsBelowItsDirectoryOnly) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bundle/assets")));
    QFile asset(root.filePath(QStringLiteral("bundle/assets/icon.png")));
    ASSERT_TRUE(asset.open(QIODevice::WriteOnly));
    asset.write("png");
    asset.close();
    QFile outside(root.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();

    DirectoryAssetBundle bundle(root.filePath(QStringLiteral("bundle")));
    EXPECT_EQ(loadNow(bundle, QStringLiteral("assets/icon.png")), QByteArray("png"));
    EXPECT_THROW(loadNow(bundle, QStringLiteral("assets/missing.png")), std::runtime_error);
    // A parent step, a descent followed by two parent steps, and an absolute path all point at a
    // file that exists, so the invalid_argument can only come from the key check and not from a
    // failed read.
    EXPECT_THROW(loadNow(bundle, QStringLiteral("../secret.txt")), std::invalid_argument);
    EXPECT_THROW(loadNow(bundle, QStringLiteral("assets/../../secret.txt")), std::invalid_argument);
    EXPECT_THROW(loadNow(bundle, root.filePath(QStringLiteral("secret.txt"))),
                 std::invalid_argument);
}

}  // namespace
