// The arithmetic of the window's place at the right edge and of the slide steps.
#include "app/shell/window_placement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace WindowPlacement;

TEST(WindowPlacement, RestingPositionAndOffScreenEdge) {
    struct Case {
        double screenWidth;
        QSizeF window;
        QPointF resting;
        double offScreen;
    };
    const Case cases[] = {
        {1440, {380, 640}, {1040, 60}, 1450},
        {1920, {380, 640}, {1520, 60}, 1930},
        {1920, {380.5, 640}, {1519.5, 60}, 1930},
        {1280, {360, 520}, {900, 60}, 1290},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(restingPosition(c.screenWidth, c.window), c.resting) << c.screenWidth;
        EXPECT_EQ(offScreenX(c.screenWidth), c.offScreen) << c.screenWidth;
    }
}

TEST(WindowPlacement, SlideInEasesOutAndEndsExactlyOnTarget) {
    // An awkward target that a plain from + (to - from) * 1.0 could miss by a rounding.
    const double from = 1930.0;
    const double to = 1519.3000000000002;
    EXPECT_EQ(slideInX(from, to, kSlideInSteps), to);
    // Eased out: the first step covers far more than a fifteenth of the way.
    const double firstShare = (from - slideInX(from, to, 1)) / (from - to);
    EXPECT_NEAR(firstShare, 1.0 - std::pow(14.0 / 15.0, 3), 1e-12);
    double previous = from;
    for (int step = 1; step <= kSlideInSteps; ++step) {
        const double x = slideInX(from, to, step);
        EXPECT_LT(x, previous) << "step " << step;
        previous = x;
    }
}

TEST(WindowPlacement, SlideOutEasesInAndEndsExactlyBeyondTheEdge) {
    const double from = 300.0;
    const double to = 1930.0;
    EXPECT_EQ(slideOutX(from, to, kSlideOutSteps), to);
    EXPECT_NEAR(slideOutX(from, to, 1), from + (to - from) / (12.0 * 12.0 * 12.0), 1e-9);
    EXPECT_NEAR(slideOutX(from, to, 6), from + (to - from) / 8.0, 1e-9);
}

TEST(WindowPlacement, PositionsPrintAsTheLogLinesShowThem) {
    EXPECT_EQ(describe(QPointF(1519.5, 60)), QStringLiteral("(1519.5, 60.0)"));
    EXPECT_EQ(describe(QPointF(-12, 400)), QStringLiteral("(-12.0, 400.0)"));
}

}  // namespace
