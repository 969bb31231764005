/*
 * Loads bundled files by key from a directory and refuses keys that point outside it.
 */
#include "engine/asset_bundle.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

AssetBundle::~AssetBundle() = default;

QCoro::Task<QByteArray> DirectoryAssetBundle::load(QString key) {
    // Keys name files inside the bundle only.
    const QString relative = QDir::cleanPath(key);
    // cleanPath resolves dots first, so "a/../../b" becomes "../b" and is refused. An empty key
    // cleans to an empty string and is refused too.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative == QLatin1String("..") ||
        relative.startsWith(QLatin1String("../"))) {
        throw std::invalid_argument("Invalid asset key: " + key.toStdString());
    }
    QFile file(QDir(_directory).filePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Unable to load asset " + key.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
    co_return file.readAll();
}
