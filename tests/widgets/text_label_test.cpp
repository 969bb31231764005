/*
 * Tests TextLabel. It shows its text as plain text, gives each line the line box of its style, and
 * cuts at a maximum line count with an ellipsis. Screen readers always get the whole text, elided
 * or not. All cases use one light theme, and sizes come from the label's style via restyled or the
 * theme's text styles.
 */
#include "app/widgets/text_label.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace {

const AppTheme kTheme(false, QColor::fromRgba(0xFF00D9FF));

QString accessibleName(QWidget& widget) {
    return QAccessible::queryAccessibleInterface(&widget)->text(QAccessible::Name);
}

const QString kLongText = QStringLiteral(
    "A long summary of the call that goes on about the order, the delivery date, the "
    "refund the caller asked for and the follow-up the agent promised for next week");

}  // namespace

TEST(TextLabelTest, ShowsMarkupAsPlainTextAndGivesScreenReadersTheWholeText) {
    TextLabel label(QStringLiteral("<b>Ann</b> & Co"), kTheme.bodyText());
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    // Markup is shown literally, and the accessible name keeps the tags and the ampersand as
    // written.
    EXPECT_EQ(accessibleName(label), QStringLiteral("<b>Ann</b> & Co"));

    label.setText(kLongText);
    // At 60 px wide the long text cannot fit, so it is elided, yet its accessible name must still
    // be the full text.
    label.resize(60, label.sizeHint().height());
    ASSERT_TRUE(label.isElided());
    EXPECT_EQ(accessibleName(label), kLongText);
}

TEST(TextLabelTest, EveryLineTakesTheLineBoxOfItsStyle) {
    TextLabel body(QStringLiteral("Text"), restyled(kTheme.bodyText(), 13));
    EXPECT_EQ(body.lineBoxHeight(), 18);  // 13 px x 1.4
    EXPECT_EQ(body.sizeHint().height(), 18);

    TextLabel hero(QStringLiteral("Text"), kTheme.heroText());
    EXPECT_EQ(hero.lineBoxHeight(), 29);  // 22 px x 1.3, rounded
    EXPECT_EQ(hero.font().weight(), QFont::DemiBold);

    TextLabel empty(QString(), kTheme.bodyText());
    // An empty label has no width but still takes one line of height. That height is 21 for the
    // body style at its own size, compared with 18 after restyling to 13 px.
    EXPECT_EQ(empty.sizeHint(), QSize(0, 21));
}

TEST(TextLabelTest, CutsAtTheLastAllowedLineWithAnEllipsis) {
    struct Case {
        int maxLines;
        QString text;
        int expectedLines;
        bool expectedElided;
    };
    // A maxLines of 0 means no limit. The height comes from heightForWidth at 200 px when the
    // label supports it, otherwise from sizeHint.
    const QList<Case> cases{
        {1, QStringLiteral("Short"), 1, false},
        {1, kLongText, 1, true},
        {2, QStringLiteral("Short"), 1, false},
        {2, kLongText, 2, true},
        {0, kLongText, -1, false},  // wraps freely: more than two lines, nothing cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLines);
        TextLabel label(c.text, restyled(kTheme.bodyText(), 13));
        label.setMaxLines(c.maxLines);
        const int width = 200;
        const int height =
            label.hasHeightForWidth() ? label.heightForWidth(width) : label.sizeHint().height();
        label.resize(width, height);
        if (c.expectedLines > 0) {
            // The height must be whole line boxes, for example 2 lines times 18 px gives 36.
            EXPECT_EQ(height, c.expectedLines * 18);
        } else {
            EXPECT_GT(height, 2 * 18);
        }
        EXPECT_EQ(label.isElided(), c.expectedElided);
    }
}
