#include "app/main_screen/main_screen.h"

#include "app/core/detached_task.h"
#include "app/main_screen/add_name_dialog.h"
#include "app/main_screen/caller_popup.h"
#include "app/main_screen/idle_view.h"
#include "app/state/app_state.h"
#include "engine/platform_appearance.h"
#include "engine/url_opener.h"
#include "engine/window_control.h"

#include <QStackedLayout>

namespace {

QCoro::Task<> quickAdd(AppState& state, QString phoneNumber, QString name, QString company) {
    co_await state.quickAddName(std::move(phoneNumber), std::move(name), std::move(company));
}

}  // namespace

MainScreen::MainScreen(AppState& state, Platform platform, QWidget* parent)
    : QWidget(parent),
      _state(state),
      _urlOpener(std::move(platform.urlOpener)),
      _window(platform.window),
      _clock(platform.clock) {
    setObjectName(QStringLiteral("mainScreen"));
    setAutoFillBackground(true);
    _pages = new QStackedLayout(this);
    _pages->addWidget(_buildIdle());
    _pages->addWidget(_buildPopup());
    // The state's listener list may outlive this screen within one round of notifications.
    _listenerId = _state.addListener([this, alive = _alive.token()] {
        if (alive.alive())
            _build();
    });
    connect(&platform.appearance, &PlatformAppearance::changed, this, &MainScreen::_build);
    _build();
}

MainScreen::~MainScreen() {
    _state.removeListener(_listenerId);
}

void MainScreen::_build() {
    const AppTheme theme = _state.getTheme();
    QPalette page = palette();
    page.setColor(QPalette::Window, theme.background());
    setPalette(page);
    // Only the view shown is brought up to date: the other one is when it is shown again.
    if (_state.showPopup()) {
        _popup->present(popupViewOf(PopupState::of(_state)), theme);
        _pages->setCurrentWidget(_popup);
    } else {
        _popup->markClosed();
        _idle->present(statusViewOf(_state.connectionStatus(), _state.config().myExtension()),
                       _state.callHistory(), theme);
        _pages->setCurrentWidget(_idle);
    }
}

IdleView* MainScreen::_buildIdle() {
    _idle = new IdleView(_clock, this);
    _idle->onReconnect = [this] { _state.reconnect(); };
    _idle->onHistoryEntry = [this](const CallHistoryEntry& entry) {
        _state.showHistoryEntry(entry);
    };
    _idle->onMinimize = [this] { startDetached(_window.minimize(), QStringLiteral("Minimize")); };
    // At once, without the slide of the shell: the program stays in the tray.
    _idle->onCloseToTray = [this] {
        startDetached(_window.hide(), QStringLiteral("Close to tray"));
    };
    _idle->onDragStarted = [this] {
        startDetached(_window.startDragging(), QStringLiteral("Window drag"));
    };
    return _idle;
}

CallerPopup* MainScreen::_buildPopup() {
    _popup = new CallerPopup({[this](const Order& order, const AppTheme& theme) {
                                  return _buildOrderCard(order, theme);
                              },
                              [this](const CallSummary& call, const AppTheme& theme) {
                                  return _buildCallCard(call, theme);
                              }},
                             this);
    _popup->onMinimize = _idle->onMinimize;
    _popup->onDragStarted = _idle->onDragStarted;
    _popup->onDismiss = [this] { _state.dismissPopup(); };
    _popup->onRetry = [this] {
        startDetached(_state.retryFetchContext(), QStringLiteral("Retry"));
    };
    _popup->onOpenUrl = [this](const QString& url) {
        startDetached(_openUrl(url), QStringLiteral("Open customer page"));
    };
    _popup->onAddName = [this](const QString& phoneNumber, QWidget* from) {
        _showAddNameDialog(from, _state, phoneNumber);
    };
    return _popup;
}

void MainScreen::_showAddNameDialog(QWidget* from, AppState& state, const QString& phoneNumber) {
    AddNameDialog::open(
        from, phoneNumber, state.getTheme(),
        [&state](const QString& number, const QString& name, const QString& company) {
            startDetached(quickAdd(state, number, name, company), QStringLiteral("Add Name"));
        });
}
