#pragma once

#include "app/shell/dorvane_app_state.h"
#include "app/shell/root_pages.h"
#include "app/shell/shell_platform.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AppConfig;
class QStackedLayout;

// The root widget: one page at a time, the main page or the settings page as the root
// state asks, in the light or dark colours of the desktop's appearance.
class DorvaneApp : public QWidget {
    Q_OBJECT
public:
    explicit DorvaneApp(ShellPlatform platform, RootPages pages = RootPages(),
                        QWidget* parent = nullptr);
    ~DorvaneApp() override;

    // Starts the start-up sequence (tray, hotkey, window placement) without waiting.
    void start();

    DorvaneAppState& state() { return *_state; }
    // The page shown now.
    QWidget* currentPage() const;

private:
    // Shows the page that the root state asks for.
    void _build();
    // Stores the edited configuration, then goes back to the main page. Throws when the
    // save failed; the settings page then stays.
    void _saveSettings(const AppConfig& config);
    // Goes back to the main page without saving.
    void _closeSettings();
    void _applyTheme();

    ShellPlatform _platform;
    RootPages _pages;
    std::unique_ptr<DorvaneAppState> _state;
    QStackedLayout* _stack;
    QPointer<QWidget> _mainPage;
    QPointer<QWidget> _settingsPage;
};
