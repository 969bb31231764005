#pragma once

// A stand-in for the sentiment indicator that is being built beside this work: the same
// constructor, the word alone. It goes once the real one is in.

#include <QWidget>

class SentimentIndicator : public QWidget {
    Q_OBJECT
public:
    SentimentIndicator(double sentiment, bool compact, bool showLabel, QWidget* parent = nullptr);
};
