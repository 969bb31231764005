#pragma once

#include "engine/platform_appearance.h"

// A desktop appearance that tests switch by hand.
class FakePlatformAppearance final : public PlatformAppearance {
public:
    bool isDark() const override { return dark; }
    // Switches the appearance and tells the listeners, as the desktop would.
    void setDark(bool value) {
        if (dark == value)
            return;
        dark = value;
        emit changed();
    }
    bool dark = false;
};
