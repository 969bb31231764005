#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// How a sentiment score reads: above 0.2 positive, below -0.2 negative, anything else
// (the two limits and a score that is not a number included) neutral.
enum class SentimentClass { positive, negative, neutral };
SentimentClass sentimentClassOf(double sentiment);

// What a class looks like; the same in the light and the dark appearance.
struct SentimentLook {
    QColor color;
    QString word;
    char32_t icon;  // a design code point of MaterialIcons
};
SentimentLook sentimentLook(SentimentClass sentimentClass);

// A sentiment score as a coloured mark: an 8 px dot and a 6 px gap (compact), or a 16 px
// face icon and a 4 px gap; optionally followed by the class's word. Only as wide as its
// content.
class SentimentIndicator : public QWidget {
    Q_OBJECT
public:
    SentimentIndicator(double sentiment, bool compact, bool showLabel, QWidget* parent = nullptr);

    double sentiment() const { return _sentiment; }
    bool isCompact() const { return _compact; }
    bool showsLabel() const { return _showLabel; }

private:
    double _sentiment;
    bool _compact;
    bool _showLabel;
};
