/*
 * Classifies a sentiment score into positive, negative or neutral, and maps that class to a
 * colour, a word and an icon code point. SentimentIndicator turns a score into a class and then a
 * look. It lays out a coloured dot or a face icon, then a gap, then the class's word when a label
 * is asked for. Without the word, the widget's accessible name carries it instead.
 */
#include "app/widgets/sentiment_indicator.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icon.h"
#include "app/widgets/rounded_box.h"
#include "app/widgets/text_label.h"

#include <QHBoxLayout>

namespace {

constexpr double kThreshold = 0.2;

}  // namespace

// Both comparisons are strict. So 0.35 gives positive, -0.5 gives negative, and exactly 0.2 or
// -0.2 falls through to neutral.
SentimentClass sentimentClassOf(double sentiment) {
    if (sentiment > kThreshold) {
        return SentimentClass::positive;
    }
    if (sentiment < -kThreshold) {
        return SentimentClass::negative;
    }
    return SentimentClass::neutral;
}

// Neutral leaves the switch with break. Any value outside the three cases also reaches the final
// return, so it gets the neutral look too.
SentimentLook sentimentLook(SentimentClass sentimentClass) {
    switch (sentimentClass) {
        case SentimentClass::positive:
            return {AppTheme::green(), QStringLiteral("Positive"),
                    MaterialIcons::sentimentSatisfiedAlt};
        case SentimentClass::negative:
            return {AppTheme::amber(), QStringLiteral("Negative"),
                    MaterialIcons::sentimentDissatisfied};
        case SentimentClass::neutral:
            break;
    }
    return {AppTheme::neutral(), QStringLiteral("Neutral"), MaterialIcons::sentimentNeutral};
}

SentimentIndicator::SentimentIndicator(double sentiment, bool compact, bool showLabel,
                                       QWidget* parent)
    : QWidget(parent), _sentiment(sentiment), _compact(compact), _showLabel(showLabel) {
    const SentimentLook look = sentimentLook(sentimentClassOf(sentiment));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QWidget* mark = nullptr;
    // Compact mode uses a plain dot. The full mode uses the class's face icon at 16 px.
    if (compact) {
        mark = new RoundedBox(look.color, std::nullopt, 4);  // an 8 px circle
        mark->setFixedSize(8, 8);
    } else {
        mark = new MaterialIcon(look.icon, 16, look.color);
    }
    mark->setObjectName(QStringLiteral("sentimentMark"));
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addSpacing(compact ? 6 : 4);
    if (showLabel) {
        // The word takes the class's colour at 12 px and weight 500, on top of a default font.
        auto* word = new TextLabel(look.word, restyled({QFont(), look.color, 0}, 12, 500));
        word->setObjectName(QStringLiteral("sentimentWord"));
        row->addWidget(word, 0, Qt::AlignVCenter);
    } else {
        // Without its word the mark still means something to a screen reader.
        setAccessibleName(look.word);
    }
    // A fixed policy holds the widget at its size hint, so a layout never stretches it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
