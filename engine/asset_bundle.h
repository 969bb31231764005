#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

// The application's bundled files, by key ("assets/tray_icon.png").
class AssetBundle {
public:
    virtual ~AssetBundle();
    // Throws std::exception when there is no such asset or it cannot be read.
    virtual QCoro::Task<QByteArray> load(QString key) = 0;
};

// Assets as files below one directory.
class DirectoryAssetBundle : public AssetBundle {
public:
    explicit DirectoryAssetBundle(QString directory) : _directory(std::move(directory)) {}
    QCoro::Task<QByteArray> load(QString key) override;

private:
    QString _directory;
};
