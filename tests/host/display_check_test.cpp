#include "host/display_check.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

namespace {

// Whether the program looks for X11 at all follows the Qt platform the user chose: another
// one, such as offscreen for a run without a desktop, needs no display.
TEST(X11DisplayProblem, IsLookedForOnlyWhenQtIsToUseX11) {
    const struct {
        const char* platform;
        const char* expected;
    } cases[] = {
        {"", "no X11 display (DISPLAY is not set)"},
        {"xcb", "no X11 display (DISPLAY is not set)"},
        {"offscreen", ""},
        {"wayland", ""},
    };
    ScopedEnvironment noDisplay("DISPLAY", "");
    for (const auto& c : cases) {
        ScopedEnvironment platform("QT_QPA_PLATFORM", c.platform);
        EXPECT_EQ(x11DisplayProblem(), QString::fromLatin1(c.expected))
            << "QT_QPA_PLATFORM=" << c.platform;
    }
}

}  // namespace
