/*
 * Preferences held in a QMap, so keys() comes back sorted and a missing key reads as an invalid
 * QVariant.
 */
#pragma once

#include "engine/preferences.h"

#include <QMap>

// Preferences kept in memory.
class FakePreferences final : public Preferences {
public:
    QVariant value(const QString& key) override { return values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { values.insert(key, value); }
    void remove(const QString& key) override { values.remove(key); }
    QStringList keys() override { return values.keys(); }

    QMap<QString, QVariant> values;
};
