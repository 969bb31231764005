// The main screen's states: the idle view, the caller popup in each of its views, and the
// add-name dialog over the popup, each at the window's size. Times are taken against the
// stopped clock of the scene's world, so the pictures do not change.
#include "app/main_screen/add_name_dialog.h"
#include "app/main_screen/caller_popup.h"
#include "app/main_screen/idle_view.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/main_screen_scene.h"
#include "tests/support/file_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/widget_lookup.h"

#include <QShowEvent>

namespace {

constexpr int kWindowWidth = 380;
constexpr int kWindowHeight = 640;

// What a popup scene shows, given the scene for its times.
using PopupStateOf = std::function<PopupState(const MainScreenScene&)>;

IncomingCall call(std::optional<QString> tagName = std::nullopt,
                  std::optional<QString> tagColor = std::nullopt) {
    return IncomingCall("0298765432", DateTime(), std::nullopt, std::nullopt, std::move(tagName),
                        std::move(tagColor));
}

CallerContext fullContext(const MainScreenScene& scene) {
    const QList<Order> orders{
        Order("100234", 1234.5, "Shipped", scene.hoursAgo(30),
              {OrderItem("Espresso machine Deluxe with a very long product name", 1, 899.0),
               OrderItem("Milk jug", 2, 24.5), OrderItem("Descaler", 3, 9.9)},
              "https://shop.example/o/100234"),
        Order("100198", 59.0, "complete", std::nullopt, {}, std::nullopt),
        Order("100101", 12.0, "pending", scene.hoursAgo(24 * 40), {}, std::nullopt),
    };
    const QList<CallSummary> calls{
        CallSummary(1, scene.hoursAgo(3), "Asked about the delivery date of the machine.",
                    "Inbound", 0.6, "Mia"),
        CallSummary(2, scene.hoursAgo(24 * 3), "Complained that the milk jug arrived dented.",
                    std::nullopt, -0.5, "Tom"),
        CallSummary(3, scene.hoursAgo(24 * 9), "Order question.", "Outbound", 0.0, std::nullopt),
        CallSummary(4, scene.hoursAgo(24 * 20), "Not shown: only three calls are.", std::nullopt,
                    0.0, std::nullopt),
    };
    return CallerContext(
        "0298765432",
        Customer("Ada Lovelace", "ada@example.com", "https://shop.example/c/7", 2450.0, 12), orders,
        calls, CallStats(7, scene.hoursAgo(3), "Mia", 0.35));
}

CallerContext unknownCaller() {
    return CallerContext("0298765432", std::nullopt, {}, {}, CallStats::empty());
}

CallerPopup* addPopup(MainScreenScene* scene, const PopupState& state, const AppTheme& theme) {
    const MainScreen& screen = scene->screen;
    auto* popup = new CallerPopup({[&screen](const Order& order, const AppTheme& t) {
                                       return screen._buildOrderCard(order, t);
                                   },
                                   [&screen](const CallSummary& call, const AppTheme& t) {
                                       return screen._buildCallCard(call, t);
                                   }});
    popup->present(popupViewOf(state), theme);
    scene->column->addWidget(popup);
    scene->setFixedSize(kWindowWidth, kWindowHeight);
    return popup;
}

GalleryScene popupScene(const char* name, PopupStateOf stateOf) {
    return {QString::fromLatin1(name),
            [stateOf](const AppTheme& theme) -> QWidget* {
                auto* scene = new MainScreenScene;
                addPopup(scene, stateOf(*scene), theme);
                return scene;
            },
            kWindowWidth};
}

GalleryScene idleScene(const char* name, ConnectionStatus status, bool withHistory) {
    return {
        QString::fromLatin1(name),
        [status, withHistory](const AppTheme& theme) -> QWidget* {
            auto* scene = new MainScreenScene;
            QList<CallHistoryEntry> history;
            if (withHistory) {
                const auto minutesAgo = [&](double minutes) {
                    return scene->hoursAgo(minutes / 60);
                };
                history = {
                    CallHistoryEntry("0298765432", "Ada", minutesAgo(3), QString("Ada Lovelace")),
                    CallHistoryEntry("+61 3 9000 1234", "Reception Desk", minutesAgo(90)),
                    CallHistoryEntry("0311111111", std::nullopt, minutesAgo(60 * 26), QString("")),
                    CallHistoryEntry("0400000000", std::nullopt, minutesAgo(60 * 24 * 12),
                                     QString("zoë Quinn")),
                };
            }
            auto* idle = new IdleView(scene->world.clock);
            idle->present(statusViewOf(status, "101"), history, theme);
            scene->column->addWidget(idle);
            scene->setFixedSize(kWindowWidth, kWindowHeight);
            return scene;
        },
        kWindowWidth};
}

// The real main screen once the window has shown its history: two calls come, the popup
// hides the idle view meanwhile, and Dismiss shows the rows that were rebuilt while it was
// hidden. They must still span the window, whatever the width their texts would want.
class HistoryAfterCallsScene : public MainScreenScene {
public:
    explicit HistoryAfterCallsScene(const AppTheme& theme) {
        const LogCapture quiet;
        world.appearance.dark = theme.isDark();
        putFile(world.directories.supportPath + "/call_history.json",
                R"([{"phone_number": "0298765432", "caller_name": "Ada",
                     "customer_name": "Ada Lovelace", "timestamp": "2024-03-12T09:57:00.000"},
                    {"phone_number": "0311111111", "timestamp": "2024-03-11T08:00:00.000",
                     "caller_name": "Bartholomew Wolfeschlegelsteinhausen of Accounts"}])");
        world.state.initialize();
        _screen = new MainScreen(world.state, world.platform(), this);
        column->addWidget(_screen);
        setFixedSize(kWindowWidth, kWindowHeight);
    }
    // The screen reads the state of the world: it goes first.
    ~HistoryAfterCallsScene() override { delete _screen; }

protected:
    void showEvent(QShowEvent* event) override {
        MainScreenScene::showEvent(event);
        if (_called) {
            return;
        }
        _called = true;
        const LogCapture quiet;
        world.state.simulateIncomingCall("0400000000");
        world.state.simulateIncomingCall("+61390001234");
        world.state.dismissPopup();
    }

private:
    MainScreen* _screen;
    bool _called = false;
};

QWidget* dialogOverPopup(const AppTheme& theme) {
    AddNameDialog::fadeMilliseconds = 0;
    auto* scene = new MainScreenScene;
    const CallerPopup* popup = addPopup(scene, {call(), unknownCaller(), false, {}}, theme);
    AddNameDialog::open(child(popup, "addNameButton"), "0298765432", theme, {});
    return scene;
}

}  // namespace

const GalleryScenes mainScreenScenes{
    idleScene("idle_connected_history", ConnectionStatus::connected, true),
    idleScene("idle_disconnected_empty", ConnectionStatus::disconnected, false),
    idleScene("idle_reconnecting", ConnectionStatus::reconnecting, true),
    {QStringLiteral("idle_history_after_calls_while_hidden"),
     [](const AppTheme& theme) -> QWidget* { return new HistoryAfterCallsScene(theme); },
     kWindowWidth},
    popupScene("popup_loading",
               [](const MainScreenScene&) -> PopupState {
                   return {call(), {}, true, {}};
               }),
    popupScene("popup_error_with_context",
               [](const MainScreenScene& scene) -> PopupState {
                   return {call(), fullContext(scene), false,
                           QString("ContextApiException: Request timed out (status: null)")};
               }),
    popupScene(
        "popup_error_without_context",
        [](const MainScreenScene&) -> PopupState {
            return {
                call(), {}, false, QString("API service not configured. Check your config.json.")};
        }),
    popupScene("popup_no_context",
               [](const MainScreenScene&) -> PopupState {
                   return {call(), {}, false, {}};
               }),
    popupScene("popup_unknown_caller",
               [](const MainScreenScene&) -> PopupState {
                   return {call(), unknownCaller(), false, {}};
               }),
    popupScene("popup_customer",
               [](const MainScreenScene& scene) -> PopupState {
                   return {call(QString("vip"), QString("#22c55e")), fullContext(scene), false, {}};
               }),
    popupScene("popup_tag_default_colour",
               [](const MainScreenScene&) -> PopupState {
                   return {call(QString("Stammkunde")), unknownCaller(), false, {}};
               }),
    popupScene("popup_tag_transparent",
               [](const MainScreenScene&) -> PopupState {
                   return {call(QString("abc colour"), QString("abc")), unknownCaller(), false, {}};
               }),
    popupScene("popup_tag_empty",
               [](const MainScreenScene&) -> PopupState {
                   return {call(QString(""), QString("#8022c55e")), unknownCaller(), false, {}};
               }),
    {QStringLiteral("add_name_dialog"), dialogOverPopup, kWindowWidth},
};
