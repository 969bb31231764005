// The sentiment indicator in its four forms for each class, and the status chip for each
// colour pair.
#include "app/widgets/sentiment_indicator.h"
#include "app/widgets/status_badge.h"
#include "app/widgets/text_label.h"
#include "tests/gallery/gallery.h"

#include <QGridLayout>

namespace {

QWidget* sentimentIndicators(const AppTheme& theme) {
    auto* sheet = new QWidget;
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    const QStringList headers{QStringLiteral("score"), QStringLiteral("dot"),
                              QStringLiteral("dot + word"), QStringLiteral("icon"),
                              QStringLiteral("icon + word")};
    for (int column = 0; column < headers.size(); ++column) {
        grid->addWidget(new TextLabel(headers[column], restyled(theme.tertiaryText(), 11)), 0,
                        column);
    }
    int row = 1;
    for (const double sentiment : {0.8, 0.21, 0.2, 0.0, -0.2, -0.21, -0.8}) {
        grid->addWidget(new TextLabel(QString::number(sentiment), theme.secondaryText()), row, 0);
        grid->addWidget(new SentimentIndicator(sentiment, true, false), row, 1);
        grid->addWidget(new SentimentIndicator(sentiment, true, true), row, 2);
        grid->addWidget(new SentimentIndicator(sentiment, false, false), row, 3);
        grid->addWidget(new SentimentIndicator(sentiment, false, true), row, 4);
        ++row;
    }
    grid->setColumnStretch(4, 1);
    return sheet;
}

QWidget* statusBadges(const AppTheme&) {
    auto* sheet = new QWidget;
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const QStringList statuses{
        QStringLiteral("complete"),  QStringLiteral("Completed"),  QStringLiteral("shipped"),
        QStringLiteral("Delivered"), QStringLiteral("processing"), QStringLiteral("PENDING"),
        QStringLiteral("cancelled"), QStringLiteral("Canceled"),   QStringLiteral("refunded"),
        QStringLiteral(" complete"), QStringLiteral("on-hold"),    QString(),
    };
    for (int i = 0; i < statuses.size(); ++i) {
        grid->addWidget(new StatusBadge(statuses[i]), i / 3, i % 3, Qt::AlignLeft);
    }
    return sheet;
}

}  // namespace

const GalleryScenes indicatorScenes{
    {QStringLiteral("sentiment_indicators"), sentimentIndicators},
    {QStringLiteral("status_badges"), statusBadges},
};
