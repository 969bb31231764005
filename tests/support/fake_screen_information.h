#pragma once

#include "engine/screen_information.h"

#include <optional>

// One display of a size the test chooses; full HD by default.
class FakeScreenInformation final : public ScreenInformation {
public:
    // The size of most desktops' displays, for tests that do not care about the size.
    static constexpr QRectF kFullHd{0, 0, 1920, 1080};

    DisplayInfo primaryDisplay() override;
    QList<DisplayInfo> allDisplays() override;
    QPointF cursorPosition() override { return cursor; }

    DisplayInfo display{QStringLiteral("fake"), kFullHd, kFullHd, 1.0};
    QPointF cursor;
    // While set, primaryDisplay() throws std::runtime_error with this text.
    std::optional<QString> failWith;
};
