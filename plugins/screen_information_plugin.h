#pragma once

#include "engine/plugin_registry.h"
#include "engine/screen_information.h"

// Display information from QScreen.
class ScreenInformationPlugin : public ScreenInformation {
public:
    static void registerWithRegistrar(PluginRegistrar& registrar);

    DisplayInfo primaryDisplay() override;
    QList<DisplayInfo> allDisplays() override;
    QPointF cursorPosition() override;
};
