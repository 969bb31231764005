#pragma once

// Whether the desktop currently asks for a dark or a light appearance.
class PlatformAppearance {
public:
    virtual ~PlatformAppearance() = default;
    virtual bool isDark() const = 0;
};
