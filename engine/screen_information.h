#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// One display, in logical pixels of the desktop's coordinate space.
struct DisplayInfo {
    QString name;
    QRectF geometry;
    // The part not covered by panels and docks.
    QRectF availableGeometry;
    double devicePixelRatio = 1.0;
};

class ScreenInformation {
public:
    virtual ~ScreenInformation();

    // Throws std::exception when no display is attached.
    virtual DisplayInfo primaryDisplay() = 0;
    virtual QList<DisplayInfo> allDisplays() = 0;
    virtual QPointF cursorPosition() = 0;
};
