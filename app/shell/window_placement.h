#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

// Where the window goes at the right edge of the screen and how a slide moves it there and
// back: plain arithmetic on logical pixels, so it is tested without a window.
namespace WindowPlacement {

// The window's right edge this far left of the screen's right edge, its top this far down.
inline constexpr double kRightMargin = 20.0;
inline constexpr double kTopMargin = 60.0;
// A slide starts (and a slide-out ends) with the window's left edge this far beyond the
// screen's right edge.
inline constexpr double kOffScreenGap = 10.0;

// The screen size assumed until the start-up placement has read the display, and kept
// when it cannot: full HD, the most common desktop size and so the likeliest guess of
// where the right edge is.
inline constexpr double kDefaultScreenWidth = 1920.0;
inline constexpr double kDefaultScreenHeight = 1080.0;

inline constexpr int kSlideInSteps = 15;
inline constexpr int kSlideOutSteps = 12;

// The window's place at the right edge of a screen `screenWidth` wide.
QPointF restingPosition(double screenWidth, QSizeF windowSize);

// The x just beyond the right edge where slides start and end.
double offScreenX(double screenWidth);

// The x of step `step` (1..kSlideInSteps) of a slide-in from `fromX` to `toX`, eased out
// (fast first, slow at the end); the last step is exactly `toX`.
double slideInX(double fromX, double toX, int step);

// The x of step `step` (1..kSlideOutSteps) of a slide-out from `fromX` to `toX`, eased in
// (slow first, fast at the end); the last step is exactly `toX`.
double slideOutX(double fromX, double toX, int step);

// A position as the log lines print it: "(1520.0, 60.0)".
QString describe(QPointF position);

}  // namespace WindowPlacement
