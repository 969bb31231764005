#include "app/main_screen/standins.h"

#include "app/widgets/text_label.h"

#include <QLabel>

CallerPopup::CardBuilders standInCards() {
    return {[](const Order& order, const AppTheme& theme) -> QWidget* {
                return new TextLabel(QStringLiteral("#") + order.incrementId(),
                                     theme.secondaryText());
            },
            [](const CallSummary& call, const AppTheme& theme) -> QWidget* {
                return new TextLabel(call.summary(), theme.secondaryText());
            }};
}

SentimentIndicator::SentimentIndicator(double sentiment, bool, bool showLabel, QWidget* parent)
    : QWidget(parent) {
    auto* label = new QLabel(showLabel ? (sentiment > 0.2    ? QStringLiteral("Positive")
                                          : sentiment < -0.2 ? QStringLiteral("Negative")
                                                             : QStringLiteral("Neutral"))
                                       : QString(),
                             this);
    label->adjustSize();
    setFixedSize(label->size());
}
