#include "host/platform_choice.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

const QString noDisplay = QStringLiteral("no X11 display (DISPLAY is not set)");

// Every request runs on xcb where a display answers, but the headless platforms; without a
// display every request but a headless one ends in the display line.
TEST(ChoosePlatform, RunsOnX11UnlessAHeadlessPlatformIsAskedFor) {
    const QString setAside = QStringLiteral(
        "[App] QT_QPA_PLATFORM=%1 set aside: this program needs X11 and runs through XWayland");
    const struct {
        const char* requested;
        const char* platform;
        bool setAside;
        bool needsDisplay;
    } cases[] = {
        {"", "xcb", false, true},
        {"xcb", "xcb", false, true},
        {"XCB", "XCB", false, true},
        {"xcb:nograb", "xcb:nograb", false, true},
        {"wayland", "xcb", true, true},
        {"wayland;xcb", "xcb", true, true},
        {"offscreen;xcb", "xcb", true, true},
        {"xcb:nograb;wayland", "xcb", true, true},
        {"offscreen", "offscreen", false, false},
        {"Offscreen:size=800x600", "Offscreen:size=800x600", false, false},
        {"minimal", "minimal", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        const PlatformChoice withDisplay = choosePlatform(c.requested, [] { return QString(); });
        EXPECT_TRUE(withDisplay.starts);
        EXPECT_EQ(withDisplay.platform.toStdString(), c.platform);
        EXPECT_EQ(withDisplay.line,
                  c.setAside ? setAside.arg(QString::fromLatin1(c.requested)) : QString());

        const PlatformChoice without = choosePlatform(c.requested, [] { return noDisplay; });
        if (c.needsDisplay) {
            EXPECT_FALSE(without.starts);
            EXPECT_EQ(without.line, QStringLiteral("[App] Cannot start: ") + noDisplay);
        } else {
            EXPECT_TRUE(without.starts);
            EXPECT_EQ(without.platform.toStdString(), c.platform);
            EXPECT_EQ(without.line, QString());
        }
    }
}

}  // namespace
