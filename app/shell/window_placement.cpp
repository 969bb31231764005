/*
 * Plain arithmetic for the window's resting place and its slide curves in logical pixels. Both
 * slide functions return the exact target on their last step, so the curve cannot leave the window
 * short.
 */
#include "app/shell/window_placement.h"

#include "app/core/log.h"

namespace WindowPlacement {

QPointF restingPosition(double screenWidth, QSizeF windowSize) {
    return QPointF(screenWidth - windowSize.width() - kRightMargin, kTopMargin);
}

double offScreenX(double screenWidth) {
    return screenWidth + kOffScreenGap;
}

double slideInX(double fromX, double toX, int step) {
    if (step >= kSlideInSteps) {
        return toX;
    }
    const double t = double(step) / kSlideInSteps;
    const double remaining = 1.0 - t;
    // This is a cubic ease-out. From 1930 to 1500, step 5 of 15 gives t = 1/3 and eased = 1 −
    // (2/3)³ ≈ 0.704, so x ≈ 1930 − 430 × 0.704 ≈ 1627.
    const double eased = 1.0 - remaining * remaining * remaining;
    return fromX + (toX - fromX) * eased;
}

double slideOutX(double fromX, double toX, int step) {
    if (step >= kSlideOutSteps) {
        return toX;
    }
    const double t = double(step) / kSlideOutSteps;
    // This is a cubic ease-in: step 6 of 12 gives t = 0.5, which covers only 0.125 of the
    // distance.
    return fromX + (toX - fromX) * t * t * t;
}

QString describe(QPointF position) {
    return QStringLiteral("(%1, %2)")
        .arg(formatLogNumber(position.x()), formatLogNumber(position.y()));
}

}  // namespace WindowPlacement
