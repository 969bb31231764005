/*
 * Tests how the caller popup shows one call's state. The fixture places a CallerPopup over a
 * 380x640 window painted with the light theme's background. Its card factories build plain widgets
 * named orderCard and callCard, and each built order card adds its increment id to cardsBuilt.
 * onOpenUrl records each address in opened. present turns a PopupState into the popup's view with
 * popupViewOf, passes the current theme, and processes events. Tests find parts by object name and
 * check visibility, texts, colours, the clipboard and callbacks. They also check whether cards,
 * scroll position and style sheets survive repeated presents.
 */
#include "app/main_screen/caller_popup.h"

#include "app/widgets/accessible_name.h"
#include "app/widgets/avatar.h"
#include "app/widgets/material_icon.h"
#include "app/widgets/rounded_box.h"
#include "app/widgets/tap_area.h"
#include "app/widgets/text_label.h"
#include "tests/main_screen/screen_test_helpers.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// The popup in a window of the application's size, on the light page.
class CallerPopupTest : public ::testing::Test {
protected:
    CallerPopupTest() {
        window.resize(380, 640);
        window.setAutoFillBackground(true);
        QPalette page = window.palette();
        page.setColor(QPalette::Window, theme.background());
        window.setPalette(page);
        // The first factory builds order cards and the second call cards, each a new widget on
        // every call. Because cardsBuilt grows by one for each built order card, its size shows
        // whether the popup built cards again or kept them.
        popup = new CallerPopup({[this](const Order& order, const AppTheme&) {
                                     auto* card = new QWidget;
                                     card->setObjectName("orderCard");
                                     cardsBuilt.append(order.incrementId());
                                     return card;
                                 },
                                 [](const CallSummary&, const AppTheme&) {
                                     auto* card = new QWidget;
                                     card->setObjectName("callCard");
                                     return card;
                                 }},
                                &window);
        popup->resize(window.size());
        popup->onOpenUrl = [this](const QString& url) { opened.append(url); };
        window.show();
    }

    void present(const PopupState& state) {
        popup->present(popupViewOf(state), theme);
        QApplication::processEvents();
    }

    // isVisibleTo answers whether the part would show while the window shows, so hidden ancestors
    // inside the popup count but the window's own state does not.
    bool shown(const char* name) { return child(popup, name)->isVisibleTo(&window); }
    // Shown within the context view, whether that view is shown or not.
    bool inContext(const char* name) {
        // Measured against contextView, so fields inside it can be checked even while the loading
        // or error view is the one shown.
        return child(popup, name)->isVisibleTo(child(popup, "contextView"));
    }
    QString text(const char* name) { return child<QLabel>(popup, name)->text(); }
    // Counts only the cards that would show inside contextView, not every child that has the name.
    int visibleCount(const char* name) {
        int count = 0;
        for (QWidget* widget : popup->findChildren<QWidget*>(name)) {
            count += widget->isVisibleTo(child(popup, "contextView")) ? 1 : 0;
        }
        return count;
    }

    AppTheme theme = lightTheme();
    QWidget window;
    CallerPopup* popup;
    QStringList opened;
    QStringList cardsBuilt;
};

TEST_F(CallerPopupTest, ShowsOneContentViewAndTheStatsBarByState) {
    const auto call = callFrom("0298765432");
    // clang-format off
    const struct {
        const char* name;
        PopupState state;
        const char* view;
        bool stats = false;
        bool addName = false;
        bool email = false;
        bool spend = false;
        bool link = false;
        const char* title;
        int orders = 0;
        int calls = 0;
    } cases[] = {
        {.name = "loading without context", .state = {call, {}, true, {}},
         .view = "loadingView", .addName = true, .title = "Unknown Caller"},
        {.name = "loading with context", .state = {call, contextWith(kFullCustomer), true, {}},
         .view = "loadingView", .email = true, .spend = true, .link = true,
         .title = "ada Lovelace"},
        {.name = "error with context",
         .state = {call, contextWith(kFullCustomer, 1, 1), false, QString("x")},
         .view = "errorView", .stats = true, .email = true, .spend = true, .link = true,
         .title = "ada Lovelace", .orders = 1, .calls = 1},
        {.name = "error without context", .state = {call, {}, false, QString("x")},
         .view = "errorView", .addName = true, .title = "Unknown Caller"},
        {.name = "no context", .state = {call, {}, false, {}}, .view = "contextView",
         .addName = true, .title = "Unknown Caller"},
        {.name = "context without customer",
         .state = {call, contextWith(std::nullopt, 0, 2), false, {}}, .view = "contextView",
         .stats = true, .addName = true, .title = "Unknown", .calls = 2},
        {.name = "customer without url, e-mail or spend",
         .state = {call, contextWith(Customer("bo")), false, {}}, .view = "contextView",
         .stats = true, .title = "bo"},
        {.name = "five orders and four calls",
         .state = {call, contextWith(kFullCustomer, 5, 4), false, {}}, .view = "contextView",
         .stats = true, .email = true, .spend = true, .link = true, .title = "ada Lovelace",
         .orders = 2, .calls = 3},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        present(c.state);
        for (const char* view : {"loadingView", "errorView", "contextView"}) {
            EXPECT_EQ(shown(view), std::string(view) == c.view) << view;
        }
        // statsBar may not exist for some states, so it counts as shown only when it exists and is
        // visible.
        EXPECT_EQ(popup->findChild<QWidget*>("statsBar") != nullptr && shown("statsBar"), c.stats);
        EXPECT_EQ(inContext("addNameButton"), c.addName);
        EXPECT_EQ(inContext("emailField"), c.email);
        EXPECT_EQ(inContext("spendChip"), c.spend);
        EXPECT_EQ(inContext("customerLinkIcon"), c.link);
        EXPECT_EQ(text("customerName"), c.title);
        EXPECT_EQ(visibleCount("orderCard"), c.orders);
        EXPECT_EQ(visibleCount("callCard"), c.calls);
        EXPECT_EQ(inContext("ordersSection"), c.orders > 0);
        EXPECT_EQ(inContext("callsSection"), c.calls > 0);
    }
}

TEST_F(CallerPopupTest, ShowsTheTextsOfTheCall) {
    present({callFrom("0298765432"), contextWith(kFullCustomer), false, {}});
    EXPECT_EQ(child<Avatar>(popup, "customerAvatar")->initial(), "A");
    // The raw number "0298765432" shows grouped 4-3-3, as "0298 765 432".
    EXPECT_EQ(child<QLabel>(child(popup, "phoneField"), "text")->text(), "0298 765 432");
    EXPECT_EQ(child<QLabel>(child(popup, "emailField"), "text")->text(), "ada@example.com");
    EXPECT_EQ(child<QLabel>(child(popup, "spendChip"), nullptr)->text(), "12 orders · $1250 total");
    EXPECT_EQ(child<QLabel>(child(popup, "callsStat"), "statValue")->text(), "3");
    EXPECT_EQ(child<QLabel>(child(popup, "agentStat"), "statValue")->text(), "Mia");
    EXPECT_EQ(text("popupTitle"), "Incoming Call");

    // With empty stats the calls count reads "0" and the agent reads "-"; the error text is shown
    // exactly as given.
    present({callFrom("1"), contextWith(std::nullopt, 0, 0, CallStats::empty()), false,
             QString("ContextApiException: API error: 500 (status: 500)")});
    EXPECT_EQ(text("errorText"), "ContextApiException: API error: 500 (status: 500)");
    EXPECT_EQ(child<QLabel>(child(popup, "callsStat"), "statValue")->text(), "0");
    EXPECT_EQ(child<QLabel>(child(popup, "agentStat"), "statValue")->text(), "-");
}

// Server-supplied names and tags must show as literal text. The tag is upper-cased as a whole, so
// "<i>vip</i>" reads "<I>VIP</I>".
TEST_F(CallerPopupTest, ServerTextsAreNeverMarkup) {
    present({callFrom("<b>1</b>", QString("<i>vip</i>")),
             contextWith(Customer("<img src=x>Eve", "<a href=x>e</a>")),
             false,
             {}});
    for (const char* name : {"customerName", "tagText"}) {
        EXPECT_EQ(child<QLabel>(popup, name)->textFormat(), Qt::PlainText) << name;
    }
    EXPECT_EQ(text("customerName"), "<img src=x>Eve");
    EXPECT_EQ(text("tagText"), "<I>VIP</I>");
}

// Without a tag there is no banner, while an empty tag still gets one. A missing colour or the
// name "green" gives grey 0xFF6B7280. Six hex digits are taken with or without '#', and eight
// digits carry alpha FF. "abc" gives no fill, so the page background shows through.
TEST_F(CallerPopupTest, TagBannerColours) {
    // clang-format off
    const struct {
        std::optional<QString> tag;
        std::optional<QString> colour;
        bool banner;
        std::optional<QRgb> seen;  // none: the page shows through
    } cases[] = {
        {std::nullopt, QString("#22c55e"), false, {}},
        {QString("vip"), std::nullopt, true, 0xFF6B7280},
        {QString("vip"), QString("22c55e"), true, 0xFF22C55E},
        {QString("vip"), QString("#FF22C55E"), true, 0xFF22C55E},
        {QString("vip"), QString("abc"), true, std::nullopt},
        {QString("vip"), QString("green"), true, 0xFF6B7280},
        {QString(""), QString("#22c55e"), true, 0xFF22C55E},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour.value_or("none").toStdString());
        present({callFrom("1", c.tag, c.colour), {}, true, {}});
        EXPECT_EQ(shown("tagBanner"), c.banner);
        // When the banner should not show, or failed to show, the later checks would act on a
        // hidden banner, so they are skipped.
        if (!c.banner || !shown("tagBanner")) {
            continue;
        }
        EXPECT_EQ(text("tagText"), c.tag->toUpper());
        auto* banner = child(popup, "tagBanner");
        EXPECT_GT(banner->height(), 16);  // an empty tag keeps its line box
        // The pixel at 2,2 inside the banner must be the expected fill, or the page's own
        // background when the case expects none.
        EXPECT_EQ(pixelAt(banner, {2, 2}), c.seen.value_or(theme.background().rgba()));
    }
}

TEST_F(CallerPopupTest, AccentAndErrorColours) {
    present({callFrom("1"), contextWith(kFullCustomer), false, {}});
    auto* chip = child<RoundedBox>(popup, "spendChip");
    // The spend chip is filled with the accent colour at 10% opacity, while its text uses the
    // accent itself.
    QColor tenPercent = theme.accent();
    tenPercent.setAlphaF(0.1);
    EXPECT_EQ(chip->fill(), tenPercent);
    EXPECT_EQ(child<TextLabel>(chip, nullptr)->textColor(), theme.accent());
    EXPECT_EQ(child<Avatar>(popup, "customerAvatar")->fill(), theme.avatar());

    present({callFrom("1"), {}, false, QString("x")});
    EXPECT_EQ(child<QPushButton>(popup, "retryButton")->palette().color(QPalette::ButtonText),
              theme.accent());
}

// The copy button copies the number as received, with its punctuation, not the grouped form the
// field shows.
TEST_F(CallerPopupTest, CopyPutsTheRawNumberOnTheClipboard) {
    present({callFrom("+61 (2) 9876-5432"), contextWith(kFullCustomer), false, {}});
    QApplication::clipboard()->clear();
    QTest::mouseClick(child(child(popup, "phoneField"), "copyButton"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "+61 (2) 9876-5432");
    QTest::mouseClick(child(child(popup, "emailField"), "copyButton"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "ada@example.com");
    EXPECT_EQ(child(child(popup, "phoneField"), "copyButton")->accessibleName(), "Copy");
    EXPECT_TRUE(opened.isEmpty());  // the copy buttons belong to themselves, not the block
}

// Only kFullCustomer has a page address. Clicks on the block for a customer without one, for a
// context without a customer, and for no context at all open nothing, so opened keeps its one
// entry.
TEST_F(CallerPopupTest, TheCustomerBlockOpensThePageOnlyWhenThereIsOne) {
    present({callFrom("1"), contextWith(kFullCustomer), false, {}});
    QTest::mouseClick(child(popup, "customerBlock"), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(opened, QStringList{"https://shop.example/c/7"});

    for (const PopupState& state :
         {PopupState{callFrom("1"), contextWith(Customer("bo")), false, {}},
          PopupState{callFrom("1"), contextWith(std::nullopt), false, {}},
          PopupState{callFrom("1"), {}, false, {}}}) {
        present(state);
        QTest::mouseClick(child(popup, "customerBlock"), Qt::LeftButton, {}, QPoint(10, 10));
    }
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(CallerPopupTest, ButtonsReportTheirActions) {
    QStringList actions;
    popup->onDismiss = [&] { actions.append("dismiss"); };
    popup->onRetry = [&] { actions.append("retry"); };
    popup->onMinimize = [&] { actions.append("minimize"); };
    popup->onAddName = [&](const QString& number, QWidget*) { actions.append("add " + number); };
    present({callFrom("0298765432"), {}, false, QString("x")});
    QTest::mouseClick(child(popup, "retryButton"), Qt::LeftButton);
    QTest::mouseClick(child(popup, "addNameButton"), Qt::LeftButton);
    QTest::mouseClick(child(popup, "minimizeButton"), Qt::LeftButton);
    QTest::mouseClick(child(popup, "dismissButton"), Qt::LeftButton);
    EXPECT_EQ(actions, (QStringList{"retry", "add 0298765432", "minimize", "dismiss"}));
    EXPECT_EQ(child(popup, "dismissButton")->accessibleName(), "Dismiss");
    EXPECT_EQ(child(popup, "dismissButton")->toolTip(), "Dismiss");
    EXPECT_EQ(child(popup, "minimizeButton")->accessibleName(), "Minimize");
}

// Going from loading to loaded builds the 2 order cards. A later state with the same context and
// only an added error must keep those same widgets, so cardsBuilt stays at 2.
TEST_F(CallerPopupTest, ANotificationThatChangesNoCardKeepsTheCards) {
    present({callFrom("1"), contextWith(kFullCustomer, 2, 0), true, {}});
    present({callFrom("1"), contextWith(kFullCustomer, 2, 0), false, {}});
    QWidget* first = popup->findChildren<QWidget*>("orderCard").value(0);
    present({callFrom("1"), contextWith(kFullCustomer, 2, 0), false, QString("late error")});
    EXPECT_EQ(popup->findChildren<QWidget*>("orderCard").value(0), first);
    EXPECT_EQ(cardsBuilt.size(), 2);
}

TEST_F(CallerPopupTest, ACallersDetailsComeIntoViewFromTheirTop) {
    // Scrolls contextView to its end; this is false when there is nothing to scroll, which the
    // ASSERT reports.
    const auto scrolledDown = [&] {
        auto* bar = child<QScrollArea>(popup, "contextView")->verticalScrollBar();
        bar->setValue(bar->maximum());
        return bar->value() > 0;
    };
    const PopupState full{callFrom("1"), contextWith(kFullCustomer, 5, 4), false, {}};
    // At 300 high the details of 5 orders and 4 calls no longer fit, so the view can scroll.
    popup->resize(380, 300);
    present(full);
    ASSERT_TRUE(scrolledDown());
    present(full);  // a notification that changes nothing keeps the place
    EXPECT_GT(child<QScrollArea>(popup, "contextView")->verticalScrollBar()->value(), 0);

    // A different call that is loading counts as a new call, so its loaded details start at the
    // top.
    present({callFrom("2"), {}, true, {}});  // the next call: loading, then its details
    present(full);
    EXPECT_EQ(child<QScrollArea>(popup, "contextView")->verticalScrollBar()->value(), 0);

    ASSERT_TRUE(scrolledDown());
    // After markClosed, the same state shown again also starts at the top.
    popup->markClosed();  // dismissed, then shown again
    present(full);
    EXPECT_EQ(child<QScrollArea>(popup, "contextView")->verticalScrollBar()->value(), 0);
}

// Counts the restyles of a widget: each style sheet set on it sends one.
class StyleChanges : public QObject {
public:
    // Installs itself as the widget's event filter; the filter returns false, so every event still
    // reaches the widget.
    explicit StyleChanges(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::StyleChange ? 1 : 0;
        return false;
    }
};

// Presents that keep the same theme, even for a new call, must not set a new style sheet on the
// button. A new theme must do so, and its accent appears in the sheet as #ff112233, the ARGB name
// of 0xFF112233.
TEST_F(CallerPopupTest, TheAddNameButtonIsRestyledOnlyWhenTheAppearanceChanges) {
    auto* addName = child<QToolButton>(popup, "addNameButton");
    present({callFrom("1"), {}, true, {}});
    StyleChanges changes(addName);
    present({callFrom("1"), contextWith(std::nullopt), false, {}});
    present({callFrom("2"), {}, true, {}});
    EXPECT_EQ(changes.count, 0);

    theme = AppTheme(true, QColor::fromRgba(0xFF112233));
    present({callFrom("2"), {}, true, {}});
    EXPECT_GT(changes.count, 0);
    EXPECT_TRUE(addName->styleSheet().contains("#ff112233"));
}

}  // namespace
