#include "app/widgets/sentiment_indicator.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icon.h"
#include "app/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr double kThreshold = 0.2;

// The compact form's mark: a filled circle.
class Dot : public QWidget {
public:
    Dot(const QColor& color, int diameter) : _color(color) { setFixedSize(diameter, diameter); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor _color;
};

}  // namespace

SentimentClass sentimentClassOf(double sentiment) {
    if (sentiment > kThreshold) {
        return SentimentClass::positive;
    }
    if (sentiment < -kThreshold) {
        return SentimentClass::negative;
    }
    return SentimentClass::neutral;
}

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
    // Neutral grey is a colour of its own, though it equals the dark tertiary text.
    return {QColor::fromRgba(0xFF6B7280), QStringLiteral("Neutral"),
            MaterialIcons::sentimentNeutral};
}

SentimentIndicator::SentimentIndicator(double sentiment, bool compact, bool showLabel,
                                       QWidget* parent)
    : QWidget(parent), _sentiment(sentiment), _compact(compact), _showLabel(showLabel) {
    const SentimentLook look = sentimentLook(sentimentClassOf(sentiment));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QWidget* mark = compact ? static_cast<QWidget*>(new Dot(look.color, 8))
                            : new MaterialIcon(look.icon, 16, look.color);
    mark->setObjectName(QStringLiteral("sentimentMark"));
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addSpacing(compact ? 6 : 4);
    if (showLabel) {
        QFont font;
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);
        auto* word = new TextLabel(look.word, TextStyle{font, look.color, 0});
        word->setObjectName(QStringLiteral("sentimentWord"));
        row->addWidget(word, 0, Qt::AlignVCenter);
    } else {
        // Without its word the mark still means something to a screen reader.
        setAccessibleName(look.word);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
