#pragma once

#include <functional>

class AppConfig;
class AppState;
class PlatformAppearance;
class QWidget;
class UrlOpener;
class WindowControl;

// ---- The root's two pages -------------------------------------------------------------
// The one place that names the screens: the main screen and the settings screen plug in
// by replacing the body of their function.

// The main page, created once for the whole run.
QWidget* createMainPage(AppState& state, WindowControl& window, UrlOpener& urlOpener,
                        PlatformAppearance& appearance, QWidget* parent);

// The settings page, created anew at each opening with the configuration of that moment.
// `onSave` stores the edited configuration and switches back; it throws when the save
// failed, and then the page stays. `onClose` switches back without saving.
QWidget* createSettingsPage(const AppConfig& config, std::function<void(const AppConfig&)> onSave,
                            std::function<void()> onClose, PlatformAppearance& appearance,
                            QWidget* parent);

// The page functions the root uses; tests put recording ones in their place.
struct RootPages {
    std::function<decltype(createMainPage)> createMain = createMainPage;
    std::function<decltype(createSettingsPage)> createSettings = createSettingsPage;
};
