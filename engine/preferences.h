#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Small per-user key-value settings that outlive the process.
class Preferences {
public:
    virtual ~Preferences();

    // An invalid QVariant when the key is not set.
    virtual QVariant value(const QString& key) = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual QStringList keys() = 0;
};
