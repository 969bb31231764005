#pragma once

#include <QObject>

// Whether the desktop currently asks for a dark or a light appearance, and a signal when
// that changes, so that screens can recolour while they are shown.
class PlatformAppearance : public QObject {
    Q_OBJECT
public:
    ~PlatformAppearance() override;
    virtual bool isDark() const = 0;

signals:
    // Emitted after isDark() has started answering differently.
    void changed();
};
