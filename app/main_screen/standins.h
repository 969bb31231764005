#pragma once

// Stand-ins for the sentiment indicator and the order and call cards that are being built
// beside this work: the same constructor, plain text. They go once the real ones are in.

#include "app/main_screen/caller_popup.h"

#include <QWidget>

CallerPopup::CardBuilders standInCards();

class SentimentIndicator : public QWidget {
    Q_OBJECT
public:
    SentimentIndicator(double sentiment, bool compact, bool showLabel, QWidget* parent = nullptr);
};
