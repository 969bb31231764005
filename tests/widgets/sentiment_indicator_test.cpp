/*
 * Tests the sentiment indicator. sentimentClassOf maps a score to a class, and sentimentLook turns
 * that class into a colour, a word and an icon. The widget is then checked against that look in
 * its compact, full and labelled forms. The drawing tests take their expected values from the same
 * two functions, so they check that the widget follows the mapping. The class table is the only
 * place that pins the actual boundaries and values.
 */
#include "app/widgets/sentiment_indicator.h"
#include "app/widgets/material_icon.h"
#include "app/widgets/text_label.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <limits>

namespace {

const QColor kGreen = QColor::fromRgba(0xFF22C55E);
const QColor kAmber = QColor::fromRgba(0xFFF59E0B);
const QColor kGrey = QColor::fromRgba(0xFF6B7280);

}  // namespace

// Both edges are pinned: exactly 0.2 and -0.2 stay Neutral, and only values strictly beyond them
// (0.21, -0.21) switch class, so the thresholds are exclusive. NaN must also come out Neutral
// rather than either extreme.
TEST(SentimentIndicatorTest, ClassesSplitAtPlusAndMinusPointTwo) {
    struct Case {
        double sentiment;
        QColor color;
        QString word;
        char32_t icon;
    };
    const QList<Case> cases{
        {0.21, kGreen, QStringLiteral("Positive"), MaterialIcons::sentimentSatisfiedAlt},
        {1.0, kGreen, QStringLiteral("Positive"), MaterialIcons::sentimentSatisfiedAlt},
        {0.2, kGrey, QStringLiteral("Neutral"), MaterialIcons::sentimentNeutral},
        {0.0, kGrey, QStringLiteral("Neutral"), MaterialIcons::sentimentNeutral},
        {-0.2, kGrey, QStringLiteral("Neutral"), MaterialIcons::sentimentNeutral},
        {std::numeric_limits<double>::quiet_NaN(), kGrey, QStringLiteral("Neutral"),
         MaterialIcons::sentimentNeutral},
        {-0.21, kAmber, QStringLiteral("Negative"), MaterialIcons::sentimentDissatisfied},
        {-1.0, kAmber, QStringLiteral("Negative"), MaterialIcons::sentimentDissatisfied},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the sentiment to any failure message, so a mismatch inside the loop
        // names its case.
        SCOPED_TRACE(c.sentiment);
        const SentimentLook look = sentimentLook(sentimentClassOf(c.sentiment));
        EXPECT_EQ(look.color, c.color);
        EXPECT_EQ(look.word, c.word);
        EXPECT_EQ(look.icon, c.icon);
    }
}

TEST(SentimentIndicatorTest, TheCompactFormIsFourteenPixelsWideAndTheFullFormTwenty) {
    // With the second argument true the widget takes its compact form. After adjustSize the
    // compact form is 14 by 8 and the full form 20 by 16.
    SentimentIndicator compact(0.5, true, false);
    compact.adjustSize();
    EXPECT_EQ(compact.width(), 14);
    EXPECT_EQ(compact.height(), 8);

    SentimentIndicator full(0.5, false, false);
    full.adjustSize();
    EXPECT_EQ(full.width(), 20);
    EXPECT_EQ(full.height(), 16);
}

TEST(SentimentIndicatorTest, DrawsTheClassColourAndNamesTheClass) {
    for (const double sentiment : {0.5, 0.0, -0.5}) {
        SCOPED_TRACE(sentiment);
        const SentimentLook look = sentimentLook(sentimentClassOf(sentiment));

        // The compact form must paint the class colour at (4, 4), and its accessible name must be
        // the class word, so a screen reader hears Positive, Neutral or Negative.
        SentimentIndicator compact(sentiment, true, false);
        compact.adjustSize();
        EXPECT_EQ(compact.grab().toImage().pixelColor(4, 4), look.color);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&compact)->text(QAccessible::Name),
                  look.word);

        // With the third argument true the widget holds a MaterialIcon child and a TextLabel named
        // sentimentWord. The null checks are EXPECT rather than ASSERT, so a missing child skips
        // only this sentiment and the loop goes on.
        SentimentIndicator labelled(sentiment, false, true);
        const auto* icon = labelled.findChild<MaterialIcon*>();
        const auto* word = labelled.findChild<TextLabel*>(QStringLiteral("sentimentWord"));
        EXPECT_NE(icon, nullptr);
        EXPECT_NE(word, nullptr);
        if (icon == nullptr || word == nullptr) {
            continue;
        }
        EXPECT_EQ(icon->color(), look.color);
        EXPECT_EQ(icon->codePoint(), look.icon);
        EXPECT_EQ(word->text(), look.word);
        EXPECT_EQ(word->textColor(), look.color);
        EXPECT_EQ(word->font().pixelSize(), 12);
        EXPECT_EQ(word->font().weight(), QFont::Medium);
        labelled.adjustSize();
        // The labelled width is exactly the 20 px icon form plus the word's size hint, so nothing
        // else is added between or around them.
        EXPECT_EQ(labelled.width(), 20 + word->sizeHint().width());
    }
}
