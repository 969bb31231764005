#pragma once

#include "engine/platform_appearance.h"

// A desktop appearance that tests switch by hand.
class FakePlatformAppearance final : public PlatformAppearance {
public:
    bool isDark() const override { return dark; }
    bool dark = false;
};
