// The main screen's states: the idle view, the caller popup in each of its views, and the
// add-name dialog over the popup, each at the window's size.
#include "app/main_screen/add_name_dialog.h"
#include "app/main_screen/caller_popup.h"
#include "app/main_screen/idle_view.h"
#include "app/main_screen/standins.h"
#include "tests/gallery/gallery.h"
#include "tests/support/fake_clock.h"

namespace {

constexpr int kWindowWidth = 380;
constexpr int kWindowHeight = 640;

// Times in the scenes are taken against this fixed moment, so the pictures do not change.
const FakeClock& sceneClock() {
    static const FakeClock clock;
    return clock;
}

DateTime minutesAgo(qint64 minutes) {
    return DateTime::fromMicrosSinceEpoch(sceneClock().nowMicros() - minutes * 60'000'000, false);
}

IncomingCall call(std::optional<QString> tagName = std::nullopt,
                  std::optional<QString> tagColor = std::nullopt) {
    return IncomingCall("0298765432", minutesAgo(0), std::nullopt, std::nullopt, std::move(tagName),
                        std::move(tagColor));
}

CallerContext fullContext() {
    const QList<Order> orders{
        Order("100234", 1234.5, "Shipped", minutesAgo(60 * 30),
              {OrderItem("Espresso machine Deluxe with a very long product name", 1, 899.0),
               OrderItem("Milk jug", 2, 24.5), OrderItem("Descaler", 3, 9.9)},
              "https://shop.example/o/100234"),
        Order("100198", 59.0, "complete", std::nullopt, {}, std::nullopt),
        Order("100101", 12.0, "pending", minutesAgo(60 * 24 * 40), {}, std::nullopt),
    };
    const QList<CallSummary> calls{
        CallSummary(1, minutesAgo(60 * 3), "Asked about the delivery date of the machine.",
                    "Inbound", 0.6, "Mia"),
        CallSummary(2, minutesAgo(60 * 24 * 3), "Complained that the milk jug arrived dented.",
                    std::nullopt, -0.5, "Tom"),
        CallSummary(3, minutesAgo(60 * 24 * 9), "Order question.", "Outbound", 0.0, std::nullopt),
        CallSummary(4, minutesAgo(60 * 24 * 20), "Not shown: only three calls are.", std::nullopt,
                    0.0, std::nullopt),
    };
    return CallerContext(
        "0298765432",
        Customer("Ada Lovelace", "ada@example.com", "https://shop.example/c/7", 2450.0, 12), orders,
        calls, CallStats(7, minutesAgo(60 * 3), "Mia", 0.35));
}

CallerContext unknownCaller() {
    return CallerContext("0298765432", std::nullopt, {}, {}, CallStats::empty());
}

QWidget* popup(const PopupState& state, const AppTheme& theme) {
    auto* widget = new CallerPopup(standInCards());
    widget->present(popupViewOf(state), theme);
    widget->setFixedSize(kWindowWidth, kWindowHeight);
    return widget;
}

QWidget* idle(ConnectionStatus status, const QList<CallHistoryEntry>& history,
              const AppTheme& theme) {
    auto* widget = new IdleView;
    widget->present(statusViewOf(status, "101"), history, theme, sceneClock());
    widget->setFixedSize(kWindowWidth, kWindowHeight);
    return widget;
}

QList<CallHistoryEntry> someHistory() {
    return {CallHistoryEntry("0298765432", "Ada", minutesAgo(3), QString("Ada Lovelace")),
            CallHistoryEntry("+61 3 9000 1234", "Reception Desk", minutesAgo(90)),
            CallHistoryEntry("0311111111", std::nullopt, minutesAgo(60 * 26), QString("")),
            CallHistoryEntry("0400000000", std::nullopt, minutesAgo(60 * 24 * 12),
                             QString("zoë Quinn"))};
}

QWidget* dialogOverPopup(const AppTheme& theme) {
    AddNameDialog::fadeMilliseconds = 0;
    auto* window = popup({call(), unknownCaller(), false, {}}, theme);
    AddNameDialog::open(window, "0298765432", theme, {});
    return window;
}

GalleryScene windowScene(const char* name, std::function<QWidget*(const AppTheme&)> make) {
    return {QString::fromLatin1(name), std::move(make), kWindowWidth};
}

}  // namespace

const GalleryScenes mainScreenScenes{
    windowScene(
        "idle_connected_history",
        [](const AppTheme& t) { return idle(ConnectionStatus::connected, someHistory(), t); }),
    windowScene("idle_disconnected_empty",
                [](const AppTheme& t) { return idle(ConnectionStatus::disconnected, {}, t); }),
    windowScene(
        "idle_reconnecting",
        [](const AppTheme& t) { return idle(ConnectionStatus::reconnecting, someHistory(), t); }),
    windowScene("popup_loading",
                [](const AppTheme& t) {
                    return popup({call(), std::nullopt, true, {}}, t);
                }),
    windowScene("popup_error_with_context",
                [](const AppTheme& t) {
                    return popup({call(), fullContext(), false,
                                  QString("ContextApiException: Request timed out (status: null)")},
                                 t);
                }),
    windowScene("popup_error_without_context",
                [](const AppTheme& t) {
                    return popup({call(), std::nullopt, false,
                                  QString("API service not configured. Check your config.json.")},
                                 t);
                }),
    windowScene("popup_no_context",
                [](const AppTheme& t) {
                    return popup({call(), std::nullopt, false, {}}, t);
                }),
    windowScene("popup_unknown_caller",
                [](const AppTheme& t) {
                    return popup({call(), unknownCaller(), false, {}}, t);
                }),
    windowScene(
        "popup_customer",
        [](const AppTheme& t) {
            return popup({call(QString("vip"), QString("#22c55e")), fullContext(), false, {}}, t);
        }),
    windowScene("popup_tag_default_colour",
                [](const AppTheme& t) {
                    return popup({call(QString("Stammkunde")), unknownCaller(), false, {}}, t);
                }),
    windowScene("popup_tag_transparent",
                [](const AppTheme& t) {
                    return popup(
                        {call(QString("abc colour"), QString("abc")), unknownCaller(), false, {}},
                        t);
                }),
    windowScene(
        "popup_tag_empty",
        [](const AppTheme& t) {
            return popup({call(QString(""), QString("#8022c55e")), unknownCaller(), false, {}}, t);
        }),
    windowScene("add_name_dialog", dialogOverPopup),
};
