#include "plugins/screen_information_plugin.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <stdexcept>

namespace {

DisplayInfo describe(const QScreen& screen) {
    return DisplayInfo{screen.name(), QRectF(screen.geometry()), QRectF(screen.availableGeometry()),
                       screen.devicePixelRatio()};
}

}  // namespace

void ScreenInformationPlugin::registerWithRegistrar(PluginRegistrar& registrar) {
    registrar.publish<ScreenInformation>(std::make_shared<ScreenInformationPlugin>());
}

DisplayInfo ScreenInformationPlugin::primaryDisplay() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        throw std::runtime_error("No display attached");
    }
    return describe(*screen);
}

QList<DisplayInfo> ScreenInformationPlugin::allDisplays() {
    QList<DisplayInfo> displays;
    for (const QScreen* screen : QGuiApplication::screens()) {
        displays.append(describe(*screen));
    }
    return displays;
}

QPointF ScreenInformationPlugin::cursorPosition() {
    return QPointF(QCursor::pos());
}
