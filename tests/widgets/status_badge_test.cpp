/*
 * Tests the status badge. statusColors maps a status string to a pair of text and background
 * colours, and StatusBadge shows the status on a rounded chip in that pair. The first test pins
 * the mapping. The others check the chip's text, font, padding, painted corners and its behaviour
 * with an empty status.
 */
#include "app/widgets/status_badge.h"
#include "app/widgets/text_label.h"

#include <gtest/gtest.h>

// Matching ignores letter case but is otherwise exact, so a leading or trailing space, an unknown
// status or the empty string all fall to grey. Both "complete" and "Completed" give green, and
// both "cancelled" and "CANCELED" give red.
TEST(StatusBadgeTest, ColourPairsFollowTheLowerCasedStatus) {
    const StatusColors green{QColor::fromRgba(0xFF166534), QColor::fromRgba(0xFFDCFCE7)};
    const StatusColors blue{QColor::fromRgba(0xFF1E40AF), QColor::fromRgba(0xFFDBEAFE)};
    const StatusColors amber{QColor::fromRgba(0xFF92400E), QColor::fromRgba(0xFFFEF3C7)};
    const StatusColors red{QColor::fromRgba(0xFFDC2626), QColor::fromRgba(0xFFFEE2E2)};
    const StatusColors grey{QColor::fromRgba(0xFF4B5563), QColor::fromRgba(0xFFF3F4F6)};
    const QList<std::pair<QString, StatusColors>> cases{
        {QStringLiteral("complete"), green},
        {QStringLiteral("Completed"), green},
        {QStringLiteral("shipped"), blue},
        {QStringLiteral("DELIVERED"), blue},
        {QStringLiteral("processing"), amber},
        {QStringLiteral("Pending"), amber},
        {QStringLiteral("cancelled"), red},
        {QStringLiteral("CANCELED"), red},
        {QStringLiteral(" complete"), grey},
        {QStringLiteral("shipped "), grey},
        {QStringLiteral("refunded"), grey},
        {QStringLiteral("on-hold"), grey},
        {QString(), grey},
    };
    for (const auto& [status, expected] : cases) {
        SCOPED_TRACE(status.toStdString());
        const StatusColors colors = statusColors(status);
        EXPECT_EQ(colors.text, expected.text);
        EXPECT_EQ(colors.background, expected.background);
    }
}

TEST(StatusBadgeTest, ShowsTheStatusAsReceivedOnItsChip) {
    StatusBadge badge(QStringLiteral("CANCELED"));
    badge.show();
    badge.adjustSize();
    const auto* text = badge.findChild<TextLabel*>(QStringLiteral("statusText"));
    ASSERT_NE(text, nullptr);
    // The chip shows the status with its case as received, even though the colour lookup is
    // case-insensitive.
    EXPECT_EQ(text->text(), QStringLiteral("CANCELED"));
    EXPECT_EQ(text->textColor(), QColor::fromRgba(0xFFDC2626));
    EXPECT_EQ(text->font().pixelSize(), 11);
    EXPECT_EQ(text->font().weight(), QFont::DemiBold);
    // 8 px of chip left and right of the text, 4 px above and below.
    EXPECT_EQ(badge.size(), text->sizeHint() + QSize(16, 8));
    EXPECT_EQ(text->geometry().topLeft(), QPoint(8, 4));

    // Inside the rounded corners the chip shows its background; outside them it is clear.
    QImage image(badge.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    badge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(3, badge.height() / 2), QColor::fromRgba(0xFFFEE2E2));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(StatusBadgeTest, AnEmptyStatusGivesAGreyChipWithoutText) {
    StatusBadge badge{QString()};
    badge.adjustSize();
    // With no text the chip is only its 16 px of left and right padding wide, and it uses the grey
    // pair.
    EXPECT_EQ(badge.width(), 16);
    EXPECT_EQ(badge.colors().background, QColor::fromRgba(0xFFF3F4F6));
}
