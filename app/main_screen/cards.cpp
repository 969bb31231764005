// The caller popup's order and call cards, and the link opening they share with the
// customer block.
#include "app/core/detached_task.h"
#include "app/core/log.h"
#include "app/main_screen/card_texts.h"
#include "app/main_screen/main_screen.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/material_icon.h"
#include "app/widgets/rounded_box.h"
#include "app/widgets/sentiment_indicator.h"
#include "app/widgets/status_badge.h"
#include "app/widgets/tap_area.h"
#include "app/widgets/text_label.h"
#include "engine/url_opener.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// How many of an order's items its card lists.
constexpr qsizetype kShownItems = 2;

// Both arguments are taken by value so the coroutine frame owns its own copies, which stay valid
// across each co_await.
QCoro::Task<> openLink(std::shared_ptr<UrlOpener> opener, QString text) {
    // Strict parsing turns malformed text into an invalid URL instead of repairing it; the log
    // line leaves the text out.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        logLine(QStringLiteral("[MainScreen] Link not opened: not a valid URL"));
        co_return;
    }
    // The page opens only when the opener says it can; a refusal ends the task quietly.
    if (co_await opener->canOpen(url)) {
        co_await opener->open(url);
    }
}

// Every card label gets an object name so it can be found by name.
TextLabel* label(const QString& objectName, const QString& text, const TextStyle& style) {
    auto* label = new TextLabel(text, style);
    label->setObjectName(objectName);
    return label;
}

QWidget* itemRow(const OrderItem& item, const AppTheme& theme) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("itemRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(0);
    // The quantity and the price stay whole; the name gives way and is cut.
    auto* quantity = label(QStringLiteral("itemQuantity"), CardTexts::itemQuantity(item.qty()),
                           theme.secondaryText());
    // Fixed policies keep the quantity and price at their text width, and the name's stretch of 1
    // takes the remaining room.
    quantity->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* name = label(QStringLiteral("itemName"), item.name(), restyled(theme.bodyText(), 13));
    auto* price = label(QStringLiteral("itemPrice"), CardTexts::itemPrice(item.price()),
                        theme.secondaryText());
    price->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(quantity, 0, Qt::AlignVCenter);
    layout->addSpacing(6);
    layout->addWidget(name, 1, Qt::AlignVCenter);
    layout->addSpacing(8);
    layout->addWidget(price, 0, Qt::AlignVCenter);
    return row;
}

// The total and, for an order with a link, the link icon: the footer's right end.
QLayout* totalGroup(const Order& order, const AppTheme& theme) {
    auto* group = new QHBoxLayout;
    group->setSpacing(0);
    group->addWidget(label(QStringLiteral("orderTotal"), CardTexts::orderTotal(order.total()),
                           restyled(theme.bodyText(), 15, 600)),
                     0, Qt::AlignVCenter);
    // The icon appears only for an order with a link, which makes the order card tappable.
    if (order.url()) {
        group->addSpacing(6);
        auto* icon = new MaterialIcon(MaterialIcons::openInNew, 14, theme.textTertiary(),
                                      MaterialIcon::Mirroring::inRightToLeft);
        icon->setObjectName(QStringLiteral("orderLinkIcon"));
        group->addWidget(icon, 0, Qt::AlignVCenter);
    }
    return group;
}

}  // namespace

// Reads the current time from the screen's _clock on each call, so a card's date is relative to
// when it was built.
QString MainScreen::_formatDate(const DateTime& date) const {
    return CardTexts::formatDate(date, DateTime::now(_clock));
}

QString MainScreen::_formatCallMeta(const CallSummary& call) const {
    return CardTexts::formatCallMeta(call, DateTime::now(_clock));
}

QCoro::Task<> MainScreen::_openUrl(QString url) {
    // The opening holds the opener itself, never the screen.
    return openLink(_urlOpener, std::move(url));
}

// Returns the card without a parent; whoever places it owns it.
QWidget* MainScreen::_buildOrderCard(const Order& order, const AppTheme& theme) const {
    auto* box = new RoundedBox(theme.surface(), theme.border(), 10);
    box->setObjectName(QStringLiteral("orderBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(
        label(QStringLiteral("orderNumber"), CardTexts::orderNumber(order.incrementId()),
              restyled(theme.monoText(), 12)),
        0, Qt::AlignVCenter);
    header->addStretch(1);
    auto* badge = new StatusBadge(order.status());
    badge->setObjectName(QStringLiteral("orderStatus"));
    header->addWidget(badge, 0, Qt::AlignVCenter);
    column->addLayout(header);

    const QList<OrderItem>& items = order.items();
    if (!items.isEmpty()) {
        column->addSpacing(10);
        // With 5 items this lists items 0 and 1 and then adds "+3 more"; with exactly 2 it lists
        // both and adds no extra line.
        for (qsizetype i = 0; i < std::min(items.size(), kShownItems); ++i) {
            column->addWidget(itemRow(items[i], theme));
        }
        if (items.size() > kShownItems) {
            column->addSpacing(2);
            column->addWidget(label(QStringLiteral("moreItems"), CardTexts::moreItems(items.size()),
                                    restyled(theme.tertiaryText(), 12)));
        }
    }
    column->addSpacing(10);

    // The date and the total stand at the two ends; without a date the total stands left.
    auto* footer = new QHBoxLayout;
    footer->setSpacing(0);
    // With a date, the stretch sits between date and total; without one, the stretch comes after
    // the total and pushes it left.
    if (order.date()) {
        footer->addWidget(label(QStringLiteral("orderDate"), _formatDate(*order.date()),
                                restyled(theme.tertiaryText(), 12)),
                          0, Qt::AlignVCenter);
        footer->addStretch(1);
        footer->addLayout(totalGroup(order, theme));
    } else {
        footer->addLayout(totalGroup(order, theme));
        footer->addStretch(1);
    }
    column->addLayout(footer);

    // The card reacts to taps only when it has somewhere to go: then the box and the
    // 10 px below it are one ink area that opens the order's page.
    QWidget* card = nullptr;
    // The reference binds to the order's own optional, so the lambda below has to copy the string
    // out of it.
    if (const std::optional<QString>& url = order.url()) {
        auto* area = new TapArea(theme.textPrimary(), 10);
        setToolTipAndName(
            area, QStringLiteral("Open order ") + CardTexts::orderNumber(order.incrementId()));
        // The opener and url are captured by value, so a click still works after the Order passed
        // in here is gone.
        QObject::connect(area, &QAbstractButton::clicked, area, [opener = _urlOpener, url = *url] {
            // The task is started without waiting for it, and the message labels what is logged
            // about this task.
            startDetached(openLink(opener, url), QStringLiteral("[MainScreen] Opening a link"));
        });
        card = area;
    } else {
        card = new QWidget;
    }
    card->setObjectName(QStringLiteral("orderCard"));
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 10);
    outer->addWidget(box);
    return card;
}

// Call cards never react to taps; like order cards they keep their spacing as a bottom margin (8
// px here) inside the returned widget.
QWidget* MainScreen::_buildCallCard(const CallSummary& call, const AppTheme& theme) const {
    auto* box = new RoundedBox(theme.surface(), theme.border(), 8);
    box->setObjectName(QStringLiteral("callBox"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(0);
    auto* sentiment = new SentimentIndicator(call.sentiment(), true, false);
    sentiment->setObjectName(QStringLiteral("callSentiment"));
    row->addWidget(sentiment, 0, Qt::AlignTop);
    row->addSpacing(8);

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    auto* summary =
        label(QStringLiteral("callSummary"), call.summary(), restyled(theme.bodyText(), 13));
    // Summaries longer than two lines are cut.
    summary->setMaxLines(2);
    column->addWidget(summary);
    column->addSpacing(4);
    auto* meta = label(QStringLiteral("callMeta"), _formatCallMeta(call),
                       restyled(theme.tertiaryText(), 12));
    meta->setMaxLines(0);
    column->addWidget(meta);
    row->addLayout(column, 1);

    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("callCard"));
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->addWidget(box);
    return card;
}
