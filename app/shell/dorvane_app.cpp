#include "app/shell/dorvane_app.h"

#include "app/theme/app_theme.h"
#include "engine/platform_appearance.h"

#include <QPalette>
#include <QStackedLayout>

namespace {

// The pages' colours where they draw none of their own: the light and the dark theme.
QPalette rootPalette(const AppTheme& theme) {
    QPalette palette;
    const QColor window = theme.background();
    const QColor text = theme.widgetText();
    const QColor base = theme.widgetBase();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, base);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    return palette;
}

}  // namespace

DorvaneApp::DorvaneApp(ShellPlatform platform, RootPages pages, QWidget* parent)
    : QWidget(parent),
      _platform(platform),
      _pages(std::move(pages)),
      _state(std::make_unique<DorvaneAppState>(std::move(platform), [this] { _build(); })),
      _stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("root"));
    _stack->setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
    _applyTheme();
    connect(&_platform.appearance, &PlatformAppearance::changed, this, &DorvaneApp::_applyTheme);
    _build();
}

DorvaneApp::~DorvaneApp() {
    // The pages read the application state: they go before it.
    delete _settingsPage;
    delete _mainPage;
    _state.reset();
}

void DorvaneApp::start() {
    _state->initState();
}

QWidget* DorvaneApp::currentPage() const {
    return _stack->currentWidget();
}

void DorvaneApp::_applyTheme() {
    setPalette(rootPalette(AppTheme(_platform.appearance.isDark(), AppTheme::standardAccent())));
}

void DorvaneApp::_build() {
    if (_state->showSettings()) {
        if (!_settingsPage) {
            // The configuration of this moment; the page keeps its own edits after.
            _settingsPage = _pages.createSettings(
                _state->appState().config(),
                [this](const AppConfig& config) { _saveSettings(config); },
                [this] { _closeSettings(); }, _platform.appearance, this);
            _stack->addWidget(_settingsPage);
        }
        _stack->setCurrentWidget(_settingsPage);
        return;
    }
    if (!_mainPage) {
        _mainPage = _pages.createMain(_state->appState(), _platform.window, _platform.urlOpener,
                                      _platform.appearance, this);
        _stack->addWidget(_mainPage);
    }
    _stack->setCurrentWidget(_mainPage);
    if (_settingsPage) {
        _stack->removeWidget(_settingsPage);
        _settingsPage->hide();
        // Most likely called from the settings page's own button: it goes once that
        // handler has returned.
        _settingsPage->deleteLater();
        _settingsPage.clear();
    }
}

void DorvaneApp::_saveSettings(const AppConfig& config) {
    // A failed save throws before the switch, so the page stays with its edits.
    _state->appState().updateConfig(config);
    _closeSettings();
}

void DorvaneApp::_closeSettings() {
    _state->setShowSettings(false);
    _build();
}
