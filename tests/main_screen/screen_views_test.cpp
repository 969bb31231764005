/*
 * Tests the pure view functions behind the main screen with no widgets shown: parseHexColor for
 * tag colours, popupViewOf for each PopupState, initialOf, statusViewOf and historyRowViewOf. Most
 * tests are tables of cases run in a loop, with each failure labelled by its case through a
 * streamed message or SCOPED_TRACE. Inputs come from the shared builders, so the phone number,
 * call time and default statistics are the same throughout.
 */
#include "app/main_screen/screen_views.h"

#include "app/theme/app_theme.h"
#include "tests/main_screen/screen_test_helpers.h"
#include "tests/support/fake_clock.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// ---- Tag colours ----------------------------------------------------------------------------

TEST(TagColour, FollowsTheHashAndDigitRules) {
    // clang-format off
    const struct {
        const char* text;
        QRgb colour;
    } cases[] = {
        {"#6b7280", 0xFF6B7280},      // the default text itself
        {"22c55e", 0xFF22C55E},       // six digits without hash: opaque
        {"#22C55E", 0xFF22C55E},      // either case
        {"FF22C55E", 0xFF22C55E},     // eight digits carry their alpha
        {"#8022c55e", 0x8022C55E},
        {"abc", 0x00000ABC},          // three digits: fully transparent
        {"22#c55e", 0xFF22C55E},      // the first hash goes wherever it stands
        {"##22c55e", kDefaultTagColor},  // only the first: the second stays, unreadable
        {"1122334455", 0x22334455},   // more than 32 bits: the lowest 32 remain
        {"", kDefaultTagColor},       // not a number: the default banner
        {"#", kDefaultTagColor},
        {"red", kDefaultTagColor},
        {"#gggggg", kDefaultTagColor},
        {"0x22c55e", kDefaultTagColor},
        {"-22c55e", kDefaultTagColor},
        {" 22c55e", kDefaultTagColor},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Comparing rgba() checks the alpha byte too, which is where the six-digit, three-digit
        // and eight-digit cases differ.
        EXPECT_EQ(parseHexColor(QString::fromUtf8(c.text)).rgba(), c.colour) << c.text;
    }
}

// ---- The popup's views ------------------------------------------------------------------------

TEST(PopupView, ShowsWhatTheStateHolds) {
    using Content = PopupView::Content;
    const auto call = callFrom("0298765432");
    // clang-format off
    const struct {
        const char* name;
        PopupState state;
        Content content;
        const char* initial;
        const char* title;
        // Every flag and count defaults to false or zero, so each case lists only what its view
        // shows.
        bool addName = false;
        bool stats = false;
        bool link = false;
        bool email = false;
        bool spend = false;
        // Counts of rows the view keeps: with five orders and four calls it keeps 2 orders and 3
        // calls.
        int orders = 0;
        int calls = 0;
    } cases[] = {
        {.name = "loading without context", .state = {call, {}, true, {}},
         .content = Content::loading, .initial = "U", .title = "Unknown Caller",
         .addName = true},
        {.name = "loading with context hides the stats",
         .state = {call, contextWith(kFullCustomer), true, {}}, .content = Content::loading,
         .initial = "A", .title = "ada Lovelace", .link = true, .email = true, .spend = true},
        {.name = "error with context keeps its stats",
         .state = {call, contextWith(std::nullopt), false, QString("boom")},
         .content = Content::error, .initial = "U", .title = "Unknown", .addName = true,
         .stats = true},
        {.name = "error without context", .state = {call, {}, false, QString("boom")},
         .content = Content::error, .initial = "U", .title = "Unknown Caller",
         .addName = true},
        {.name = "no context", .state = {call, {}, false, {}}, .content = Content::context,
         .initial = "U", .title = "Unknown Caller", .addName = true},
        {.name = "context without customer", .state = {call, contextWith(std::nullopt), false, {}},
         .content = Content::context, .initial = "U", .title = "Unknown", .addName = true,
         .stats = true},
        {.name = "customer with url, e-mail and spend",
         .state = {call, contextWith(kFullCustomer), false, {}}, .content = Content::context,
         .initial = "A", .title = "ada Lovelace", .stats = true, .link = true, .email = true,
         .spend = true},
        {.name = "customer with name only", .state = {call, contextWith(Customer("Bo")), false, {}},
         .content = Content::context, .initial = "B", .title = "Bo", .stats = true},
        {.name = "customer with an empty name",
         .state = {call, contextWith(Customer("")), false, {}}, .content = Content::context,
         .initial = "U", .title = "Unknown", .stats = true},
        {.name = "five orders and four calls",
         .state = {call, contextWith(kFullCustomer, 5, 4), false, {}},
         .content = Content::context, .initial = "A", .title = "ada Lovelace", .stats = true,
         .link = true, .email = true, .spend = true, .orders = 2, .calls = 3},
        {.name = "no call offers no name", .state = {{}, {}, false, {}},
         .content = Content::context, .initial = "U", .title = "Unknown Caller"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PopupView view = popupViewOf(c.state);
        EXPECT_EQ(view.content, c.content);
        EXPECT_EQ(view.initial, c.initial);
        EXPECT_EQ(view.name, c.title);
        EXPECT_EQ(view.offerAddName, c.addName);
        EXPECT_EQ(view.stats.has_value(), c.stats);
        EXPECT_EQ(view.customerUrl.has_value(), c.link);
        EXPECT_EQ(view.email.has_value(), c.email);
        EXPECT_EQ(view.spendSummary.has_value(), c.spend);
        // While loading, the order and call lists are not asserted; only the header parts are.
        if (c.content != Content::loading) {
            EXPECT_EQ(view.orders.size(), c.orders);
            EXPECT_EQ(view.calls.size(), c.calls);
        }
        // errorText carries the state's message only for error content and is empty in every other
        // case.
        EXPECT_EQ(view.errorText, c.content == Content::error ? "boom" : "");
    }
}

TEST(PopupView, ShowsTheFormattedNumberButKeepsTheRawOneForCopying) {
    const PopupView view = popupViewOf({callFrom("0298765432"), {}, false, {}});
    EXPECT_EQ(view.formattedPhone, "0298 765 432");
    EXPECT_EQ(view.phoneNumber, "0298765432");
}

TEST(PopupView, CustomerDetailsAndStatisticsTexts) {
    const PopupView full = popupViewOf({callFrom("1"), contextWith(kFullCustomer), false, {}});
    EXPECT_EQ(full.customerUrl, "https://shop.example/c/7");
    EXPECT_EQ(full.email, "ada@example.com");
    // Built from the customer's 12 orders and 1250.0 total; the amount is shown without decimals.
    EXPECT_EQ(full.spendSummary, "12 orders · $1250 total");
    EXPECT_EQ(full.stats, (PopupView::Stats{"3", "Mia", 0.5}));

    const PopupView quiet = popupViewOf(
        {callFrom("1"), contextWith(std::nullopt, 0, 0, CallStats::empty()), false, {}});
    // CallStats::empty() gives a count of "0", "-" for the missing name and a zero value.
    EXPECT_EQ(quiet.stats, (PopupView::Stats{"0", "-", 0.0}));
}

TEST(PopupView, TagBanner) {
    // clang-format off
    const struct {
        std::optional<QString> name;
        std::optional<QString> colour;
        std::optional<QString> text;
        QRgb banner;
    } cases[] = {
        {std::nullopt, QString("#22c55e"), std::nullopt, 0},  // no tag name: no banner
        {QString("vip"), std::nullopt, QString("VIP"), kDefaultTagColor},
        {QString(""), QString("22c55e"), QString(""), 0xFF22C55E},  // an empty bar
        {QString("Stammkunde ß"), QString("#8022c55e"), QString("STAMMKUNDE SS"), 0x8022C55E},
        {QString("x"), QString("teal"), QString("X"), kDefaultTagColor},
    };
    // clang-format on
    for (const auto& c : cases) {
        const PopupView view = popupViewOf({callFrom("1", c.name, c.colour), {}, false, {}});
        EXPECT_EQ(view.tagText, c.text);
        // The colour is checked only when there is a banner; with no tag text its value is not
        // asserted.
        if (c.text) {
            EXPECT_EQ(view.tagColor.rgba(), c.banner);
        }
    }
}

TEST(Initial, IsTheWholeFirstCharacterInUpperCase) {
    EXPECT_EQ(initialOf("ada"), "A");
    EXPECT_EQ(initialOf("élise"), "É");
    // The character outside the BMP is two UTF-16 units, and both are kept so the initial is never
    // half a character.
    EXPECT_EQ(initialOf("\U0001D49Cbc"), "\U0001D49C");  // outside the BMP: both halves
    EXPECT_EQ(initialOf(""), std::nullopt);
}

// ---- The idle view ------------------------------------------------------------------------

TEST(StatusView, FollowsTheConnection) {
    // clang-format off
    const struct {
        ConnectionStatus status;
        QColor dot;
        const char* text;
        bool reconnects;
    } cases[] = {
        {ConnectionStatus::connected, AppTheme::green(), "Connected to #101", false},
        {ConnectionStatus::reconnecting, AppTheme::amber(), "Reconnecting...", true},
        {ConnectionStatus::connecting, AppTheme::red(), "Disconnected", true},
        {ConnectionStatus::disconnected, AppTheme::red(), "Disconnected", true},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Only a connected status leaves the click without a reconnect; connecting looks exactly
        // like disconnected. The extension "101" appears in the connected text.
        EXPECT_EQ(statusViewOf(c.status, "101"), (StatusView{c.dot, c.text, c.reconnects}))
            << c.text;
    }
}

TEST(HistoryRowView, AvatarFormsAndTexts) {
    FakeClock clock;
    const DateTime fiveMinutesAgo =
        DateTime::fromMicrosSinceEpoch(clock.nowMicros() - 5 * 60'000'000LL, false);
    // clang-format off
    const struct {
        std::optional<QString> customer;
        std::optional<QString> caller;
        std::optional<QString> initial;
        const char* name;
    } cases[] = {
        {QString("zoë"), QString("Z"), QString("Z"), "zoë"},
        {QString(""), QString("Caller"), std::nullopt, "Caller"},
        {std::nullopt, QString("Caller"), std::nullopt, "Caller"},
        {std::nullopt, std::nullopt, std::nullopt, "Unknown"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const CallHistoryEntry entry("0298765432", c.caller, fiveMinutesAgo, c.customer);
        EXPECT_EQ(historyRowViewOf(entry, clock),
                  (HistoryRowView{c.initial, c.name, "0298 765 432", "5m ago"}))
            << c.name;
    }
}

}  // namespace
