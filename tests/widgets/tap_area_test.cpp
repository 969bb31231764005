/*
 * Tests TapArea, a clickable surface that behaves as a QAbstractButton. The first test checks that
 * mouse and Space clicks both emit clicked, and that the accessible role, name, tooltip and
 * pointing-hand cursor are set. The second places an opaque white child inside the area and checks
 * that a press darkens the centre over it and a release restores it.
 */
#include "app/widgets/tap_area.h"
#include "app/widgets/accessible_name.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(TapAreaTest, IsANamedButtonThatTheKeyboardAndTheMouseReach) {
    TapArea area(Qt::black, 10);
    // One call sets both the tooltip and the accessible name from the same text.
    setToolTipAndName(&area, QStringLiteral("Open order"));
    area.resize(100, 40);
    QSignalSpy clicks(&area, &QAbstractButton::clicked);

    QTest::mouseClick(&area, Qt::LeftButton);
    area.setFocus();
    // Focus is given before the key press because the Space key only clicks the focused button.
    // The mouse click and the Space press count once each, which makes 2.
    QTest::keyClick(&area, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 2);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&area);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Open order"));
    EXPECT_EQ(area.toolTip(), QStringLiteral("Open order"));
    EXPECT_EQ(area.cursor().shape(), Qt::PointingHandCursor);
}

TEST(TapAreaTest, ShowsItsInkOverTheChildrenWhilePressed) {
    TapArea area(Qt::black, 0);
    auto* layout = new QVBoxLayout(&area);
    layout->setContentsMargins(0, 0, 0, 0);
    // A child that paints an opaque face, added after the area was made.
    auto* face = new QWidget;
    face->setAutoFillBackground(true);
    QPalette palette = face->palette();
    palette.setColor(QPalette::Window, Qt::white);
    face->setPalette(palette);
    layout->addWidget(face);
    area.resize(40, 40);
    area.show();

    // Grabs a fresh image on each call so the pixel reflects the current press state.
    auto centre = [&] { return area.grab().toImage().pixelColor(20, 20); };
    // At rest the face shows, or the faint hover ink where the pointer happens to be.
    const QColor atRest = centre();
    // A loose lower bound is used rather than exact white, because hover ink may faintly tint the
    // centre when the pointer happens to be there.
    EXPECT_GE(atRest.lightness(), 235);

    QTest::mousePress(&area, Qt::LeftButton, {}, QPoint(20, 20));
    // The pressed centre must be more than 10 lightness points darker, which shows the ink is
    // painted over the opaque child. After release the colour must match the resting one exactly.
    EXPECT_LT(centre().lightness(), atRest.lightness() - 10);
    QTest::mouseRelease(&area, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(centre(), atRest);
}
