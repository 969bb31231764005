#include "app/main_screen/standins.h"

#include <QLabel>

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
