/*
 * Widget tests for the order and call cards built by MainScreen's _buildOrderCard and
 * _buildCallCard, and for its _openUrl coroutine. The CardsTest fixture holds a MainScreenWorld,
 * whose clock and recording URL opener the tests read and steer, plus a MainScreen built on it.
 * show() takes each built card into card_, deleting the previous one, sizes it to 348 px wide and
 * shows it. The child lookups and inBox geometry then work on that card. Tests check texts,
 * offsets inside the box's padding, clicks reaching the opener, theme colours in grabbed pixels
 * and accessible names.
 */
#include "app/main_screen/main_screen.h"
#include "app/widgets/material_icon.h"
#include "app/widgets/sentiment_indicator.h"
#include "app/widgets/status_badge.h"
#include "app/widgets/tap_area.h"
#include "app/widgets/text_label.h"

#include "tests/support/log_capture.h"
#include "tests/support/main_screen_world.h"
#include "tests/support/widget_lookup.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr qint64 kHour = 60LL * 60 * 1'000'000;
const QString kUrl = QStringLiteral("https://shop.example.com/orders/1001");
const QString kLongName = QStringLiteral(
    "Organic cold-pressed extra virgin olive oil from the hills of Crete, 5 litre tin");

// Item i is "Product i" with quantity i and price 10 * i, so a row's name tells its position in
// the order.
QList<OrderItem> items(int count) {
    QList<OrderItem> list;
    for (int i = 1; i <= count; ++i) {
        list.append(OrderItem(QStringLiteral("Product %1").arg(i), i, 10.0 * i));
    }
    return list;
}

class CardsTest : public ::testing::Test {
protected:
    // A local time derived from the world's clock, so formatDate gives the labels the tests expect
    // ("Yesterday" for 30 hours).
    DateTime hoursAgo(qint64 hours) const {
        return DateTime::fromMicrosSinceEpoch(world.clock.nowMicros() - hours * kHour, false);
    }

    // A default-constructed DateTime means "30 hours ago"; an explicit std::nullopt means an order
    // with no date at all.
    Order order(QList<OrderItem> lines, std::optional<QString> url = kUrl,
                std::optional<DateTime> date = DateTime()) const {
        // An optional compares equal to a value only when it holds one, so std::nullopt passes
        // through unchanged.
        if (date == DateTime()) {
            date = hoursAgo(30);
        }
        // Number "1001", total 1234.5 (shown as "$1234.50") and status "Completed" are the same
        // for every order.
        return Order(QStringLiteral("1001"), 1234.5, QStringLiteral("Completed"), date,
                     std::move(lines), std::move(url));
    }

    // The card laid out at the popup's content width and shown.
    QWidget* show(QWidget* card, int width = 348) {
        // reset() deletes the previous card, so a later lookup can never find a child of an
        // earlier case.
        card_.reset(card);
        // Cards with height-for-width get the height their wrapped and elided labels need at this
        // width.
        card->resize(width, card->hasHeightForWidth() ? card->heightForWidth(width)
                                                      : card->sizeHint().height());
        card->show();
        return card;
    }

    template <class T = TextLabel>
    T* child(const QString& name) const {
        return ::child<T>(card_.get(), name);
    }
    // The same where the card may have none: null then.
    template <class T = TextLabel>
    T* childIfAny(const QString& name) const {
        return card_->findChild<T*>(name);
    }

    QList<QWidget*> itemRows() const {
        return card_->findChildren<QWidget*>(QStringLiteral("itemRow"));
    }

    // Where a widget of the card lies inside the card's box.
    QRect inBox(const QWidget* widget) const {
        // Order cards have "orderBox", call cards "callBox". Results are in box coordinates, so a
        // left of 14 means 14 px inside the box.
        const auto* box = childIfAny<QWidget>(QStringLiteral("orderBox"));
        if (box == nullptr) {
            box = child<QWidget>(QStringLiteral("callBox"));
        }
        return {widget->mapTo(box, QPoint(0, 0)), widget->size()};
    }

    QImage grabCard() const { return card_->grab().toImage(); }

    MainScreenWorld world;
    MainScreen screen{world.state, world.platform()};
    // Both themes share the accent and differ only in the dark flag.
    const AppTheme light{false, QColor::fromRgba(0xFF00D9FF)};
    const AppTheme dark{true, QColor::fromRgba(0xFF00D9FF)};
    // Declared last, so it is destroyed before the screen and the world it was built from.
    std::unique_ptr<QWidget> card_;
};

}  // namespace

// Only the first two items get rows; the rest are counted in a "moreItems" label that is absent
// for up to two items.
TEST_F(CardsTest, AnOrderListsItsFirstTwoItemsAndCountsTheRest) {
    struct Case {
        int items;
        int rows;
        QString more;
    };
    const QList<Case> cases{{0, 0, QString()},
                            {1, 1, QString()},
                            {2, 2, QString()},
                            {3, 2, QStringLiteral("+1 more")},
                            {10, 2, QStringLiteral("+8 more")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        show(screen._buildOrderCard(order(items(c.items)), light));
        const QList<QWidget*> rows = itemRows();
        EXPECT_EQ(rows.size(), c.rows);
        // The min keeps the loop inside rows even when the row count is wrong.
        for (int i = 0; i < std::min<int>(rows.size(), c.rows); ++i) {
            EXPECT_EQ(::child<TextLabel>(rows[i], "itemName")->text(),
                      QStringLiteral("Product %1").arg(i + 1));
        }
        auto* more = childIfAny(QStringLiteral("moreItems"));
        EXPECT_EQ(more != nullptr ? more->text() : QString(), c.more);

        // The header, the items and the footer follow each other in the box's 14 px
        // padding; without items the footer comes 10 px below the header.
        const QRect number = inBox(child(QStringLiteral("orderNumber")));
        const QRect status = inBox(child<StatusBadge>(QStringLiteral("orderStatus")));
        EXPECT_EQ(number.left(), 14);
        // QRect::right() is left + width - 1, so an edge 14 px inside a 348 px box is at 348 - 14
        // - 1 = 333.
        EXPECT_EQ(status.right(), 348 - 14 - 1);
        const int headerBottom = std::max(number.bottom(), status.bottom());
        const QRect total = inBox(child(QStringLiteral("orderTotal")));
        if (c.items == 0) {
            // bottom() + 1 is the first pixel below the header; the footer comes 10 px after it.
            EXPECT_EQ(total.top(), headerBottom + 1 + 10);
        }
        // The footer's last pixel plus 1 plus the 14 px bottom padding must equal the box height.
        EXPECT_EQ(total.bottom() + 1 + 14, child<QWidget>(QStringLiteral("orderBox"))->height());
    }
}

// Only the name gives way: it stays one line high and is elided, while quantity and price keep
// their natural widths. The gaps are 6 px and 8 px.
TEST_F(CardsTest, AnItemRowCutsALongNameButKeepsQuantityAndPriceWhole) {
    show(screen._buildOrderCard(order({OrderItem(kLongName, 2, 24.5)}), light));
    auto* quantity = child(QStringLiteral("itemQuantity"));
    auto* name = child(QStringLiteral("itemName"));
    auto* price = child(QStringLiteral("itemPrice"));
    EXPECT_EQ(quantity->text(), QStringLiteral("2\u00D7"));
    EXPECT_EQ(price->text(), QStringLiteral("$25"));

    EXPECT_TRUE(name->isElided());
    EXPECT_EQ(name->height(), name->lineBoxHeight());
    EXPECT_EQ(quantity->width(), quantity->sizeHint().width());
    EXPECT_EQ(price->width(), price->sizeHint().width());
    EXPECT_EQ(inBox(quantity).left(), 14);
    EXPECT_EQ(inBox(name).left(), inBox(quantity).right() + 1 + 6);
    EXPECT_EQ(inBox(price).left(), inBox(name).right() + 1 + 8);
    EXPECT_EQ(inBox(price).right(), 348 - 14 - 1);
    // A screen reader gets the whole name.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(name)->text(QAccessible::Name), kLongName);
}

// The date sits left, with the total and the link icon right, 6 px apart. Without a date the total
// moves to the left padding.
TEST_F(CardsTest, TheFooterSpreadsDateAndTotalOrPutsTheTotalLeftWithoutADate) {
    show(screen._buildOrderCard(order(items(1)), light));
    EXPECT_EQ(child(QStringLiteral("orderDate"))->text(), QStringLiteral("Yesterday"));
    EXPECT_EQ(inBox(child(QStringLiteral("orderDate"))).left(), 14);
    EXPECT_EQ(child(QStringLiteral("orderTotal"))->text(), QStringLiteral("$1234.50"));
    const QRect icon = inBox(child<MaterialIcon>(QStringLiteral("orderLinkIcon")));
    EXPECT_EQ(icon.right(), 348 - 14 - 1);
    EXPECT_EQ(icon.left(), inBox(child(QStringLiteral("orderTotal"))).right() + 1 + 6);

    // An explicit std::nullopt here, since the default would put the 30-hour date back.
    show(screen._buildOrderCard(order(items(1), kUrl, std::nullopt), light));
    EXPECT_EQ(childIfAny(QStringLiteral("orderDate")), nullptr);
    EXPECT_EQ(inBox(child(QStringLiteral("orderTotal"))).left(), 14);
}

// With a URL the card itself is the TapArea, named after the order number.
TEST_F(CardsTest, AnOrderWithALinkOpensExactlyThatLinkWhenClicked) {
    show(screen._buildOrderCard(order(items(2)), light));
    auto* area = qobject_cast<TapArea*>(card_.get());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(area)->text(QAccessible::Name),
              QStringLiteral("Open order #1001"));
    EXPECT_NE(child<MaterialIcon>(QStringLiteral("orderLinkIcon")), nullptr);

    // A click on an item row is a click on the card.
    QTest::mouseClick(itemRows().first(), Qt::LeftButton);
    // Opening runs asynchronously, so the test waits. "asked" records requests to the opener and
    // "opened" the ones it carried out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.urlOpener->opened.isEmpty(); }));
    EXPECT_EQ(world.urlOpener->asked, QList<QUrl>{QUrl(kUrl)});
    EXPECT_EQ(world.urlOpener->opened, QList<QUrl>{QUrl(kUrl)});

    // Each click opens it again.
    QTest::mouseClick(area, Qt::LeftButton);
    // Repeated clicks are not suppressed; a second one gives a second open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.urlOpener->opened.size() == 2; }));
}

// Without a URL there is no TapArea, no icon and no pointing cursor.
TEST_F(CardsTest, AnOrderWithoutALinkHasNoIconAndIgnoresClicks) {
    show(screen._buildOrderCard(order(items(2), std::nullopt), light));
    EXPECT_EQ(qobject_cast<TapArea*>(card_.get()), nullptr);
    EXPECT_EQ(card_->findChildren<TapArea*>().size(), 0);
    EXPECT_EQ(childIfAny<MaterialIcon>(QStringLiteral("orderLinkIcon")), nullptr);
    EXPECT_NE(card_->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(card_.get(), Qt::LeftButton);
    QTest::mouseClick(itemRows().first(), Qt::LeftButton);
    // Lets queued work run once, so a late request would show in asked before the check.
    QTest::qWait(0);
    EXPECT_TRUE(world.urlOpener->asked.isEmpty());
}

// Covers three cases. An opener that declines is asked once and opens nothing. A string that is
// not a valid URL never reaches the opener and is logged. An opener error raised behind a click
// ends up in the log.
TEST_F(CardsTest, OpeningALinkOnlyWhatTheOpenerTakesAndNeverThrowing) {
    LogCapture log;
    world.urlOpener->answer = false;
    QCoro::waitFor(screen._openUrl(kUrl));
    EXPECT_EQ(world.urlOpener->asked.size(), 1);
    EXPECT_TRUE(world.urlOpener->opened.isEmpty());

    world.urlOpener->asked.clear();
    // The unescaped space is what makes this string invalid as a URL.
    QCoro::waitFor(screen._openUrl(QStringLiteral("https://shop.example.com/a b")));
    EXPECT_TRUE(world.urlOpener->asked.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("[MainScreen] Link not opened: not a valid URL")));

    // A failing opener behind a card's click is logged; nothing reaches the event loop.
    world.urlOpener->failWith = QStringLiteral("no handler");
    show(screen._buildOrderCard(order(items(0)), light));
    QTest::mouseClick(card_.get(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return log.contains(
            QStringLiteral("[MainScreen] Opening a link: Unhandled error: no handler"));
    }));
}

// Column 0 and the last column at mid-height hit the border, and column 4 hits the surface.
// Mid-height keeps rounded corners out of the samples.
TEST_F(CardsTest, CardBoxesUseTheThemesSurfaceAndBorder) {
    for (const AppTheme* theme : {&light, &dark}) {
        SCOPED_TRACE(theme->isDark());
        for (QWidget* card :
             {screen._buildOrderCard(order(items(1)), *theme),
              screen._buildCallCard(CallSummary(std::nullopt, hoursAgo(1), QStringLiteral("Asked"),
                                                std::nullopt, 0.5, std::nullopt),
                                    *theme)}) {
            show(card);
            const QImage image = grabCard();
            auto* box = card->findChild<QWidget*>(QStringLiteral("orderBox"));
            if (box == nullptr) {
                box = ::child(card, "callBox");
            }
            // Half the box height stays clear of the corners at top and bottom.
            const int middle = box->height() / 2;
            EXPECT_EQ(image.pixelColor(0, middle), theme->border());
            EXPECT_EQ(image.pixelColor(4, middle), theme->surface());
            EXPECT_EQ(image.pixelColor(box->width() - 1, middle), theme->border());
            // The space below the box belongs to the card but is not boxed.
            EXPECT_EQ(card->height() - box->height(),
                      card->objectName() == QStringLiteral("orderCard") ? 10 : 8);
        }
    }
}

// Checks a call card end to end: a compact indicator without a label at the 12 px padding, and a
// summary clipped to two lines of 13 px primary text. The meta line below it is 12 px tertiary
// text, 4 px under the summary.
TEST_F(CardsTest, ACallCardShowsSentimentSummaryAndMeta) {
    const QString longSummary = QStringLiteral(
        "The caller asked where the second parcel of the order was, then about a refund "
        "for the damaged lid, and finally whether the shop could deliver on Saturdays "
        "to the office address instead of the home address");
    show(screen._buildCallCard(CallSummary(7, hoursAgo(30), longSummary, QStringLiteral("Inbound"),
                                           -0.5, QStringLiteral("Ann")),
                               light));
    auto* sentiment = child<SentimentIndicator>(QStringLiteral("callSentiment"));
    ASSERT_NE(sentiment, nullptr);
    EXPECT_TRUE(sentiment->isCompact());
    EXPECT_FALSE(sentiment->showsLabel());
    EXPECT_EQ(inBox(sentiment).topLeft(), QPoint(12, 12));
    // Samples the indicator's centre in the grabbed image for the colour the -0.5 sentiment gets.
    EXPECT_EQ(grabCard().pixelColor(inBox(sentiment).center()), QColor::fromRgba(0xFFF59E0B));

    auto* summary = child(QStringLiteral("callSummary"));
    EXPECT_EQ(inBox(summary).topLeft(), QPoint(12 + 14 + 8, 12));
    EXPECT_EQ(summary->height(), 2 * summary->lineBoxHeight());
    EXPECT_TRUE(summary->isElided());
    EXPECT_EQ(summary->textColor(), light.textPrimary());
    EXPECT_EQ(summary->font().pixelSize(), 13);

    auto* meta = child(QStringLiteral("callMeta"));
    EXPECT_EQ(meta->text(), QStringLiteral("Inbound \u00B7 Yesterday \u00B7 Ann"));
    EXPECT_EQ(inBox(meta).top(), inBox(summary).bottom() + 1 + 4);
    EXPECT_EQ(meta->textColor(), light.textTertiary());
    EXPECT_EQ(meta->font().pixelSize(), 12);
}

// Strings from the server that look like markup stay literal text: each TextLabel is PlainText and
// its accessible name equals its text.
TEST_F(CardsTest, ServerTextsStayPlainAndEveryTextIsReadable) {
    const Order tricky(QStringLiteral("<b>7</b>"), 5, QStringLiteral("<i>done</i>"), std::nullopt,
                       {OrderItem(QStringLiteral("<img src=x>"), 1, 1)}, kUrl);
    show(screen._buildOrderCard(tricky, light));
    EXPECT_EQ(child(QStringLiteral("orderNumber"))->text(), QStringLiteral("#<b>7</b>"));
    const QList<TextLabel*> labels = card_->findChildren<TextLabel*>();
    // An order card has at least number, item name, quantity, price and total labels.
    ASSERT_GE(labels.size(), 5);
    for (TextLabel* label : labels) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name),
                  label->text());
    }
}
