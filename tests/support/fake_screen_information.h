#pragma once

#include "engine/screen_information.h"

#include <optional>

// One display of a size the test chooses; 1920 x 1080 by default.
class FakeScreenInformation final : public ScreenInformation {
public:
    DisplayInfo primaryDisplay() override;
    QList<DisplayInfo> allDisplays() override;
    QPointF cursorPosition() override { return cursor; }

    DisplayInfo display{QStringLiteral("fake"), QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080),
                        1.0};
    QPointF cursor;
    // While set, primaryDisplay() throws std::runtime_error with this text.
    std::optional<QString> failWith;
};
