#pragma once

#include "engine/asset_bundle.h"

#include <QHash>

#include <stdexcept>

// Assets held in memory by key; a key it does not hold fails as a missing file would.
class FakeAssetBundle final : public AssetBundle {
public:
    FakeAssetBundle() { assets.insert(QStringLiteral("assets/tray_icon.png"), "\x89PNG icon"); }

    QCoro::Task<QByteArray> load(QString key) override {
        if (!assets.contains(key)) {
            throw std::runtime_error("No asset " + key.toStdString());
        }
        co_return assets.value(key);
    }

    QHash<QString, QByteArray> assets;
};
