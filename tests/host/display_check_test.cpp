#include "host/display_check.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

namespace {

// The check looks at DISPLAY alone: whether X11 is wanted at all is decided before it is
// asked, so the offscreen platform these tests run on must not hide the missing display.
TEST(X11DisplayProblem, NamesAMissingDisplayWhateverQtPlatformIsAskedFor) {
    ScopedEnvironment noDisplay("DISPLAY", "");
    for (const char* platform : {"", "xcb", "offscreen"}) {
        ScopedEnvironment requested("QT_QPA_PLATFORM", platform);
        EXPECT_EQ(x11DisplayProblem(), QStringLiteral("no X11 display (DISPLAY is not set)"))
            << "QT_QPA_PLATFORM=" << platform;
    }
}

}  // namespace
