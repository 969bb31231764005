/*
 * Builds the root's two pages, each created with `parent`: the main screen from the app state and
 * platform facilities, and a settings screen given the object name "settingsPage".
 */
#include "app/shell/root_pages.h"

#include "app/main_screen/main_screen.h"
#include "app/widgets/settings_screen.h"

#include <QWidget>

QWidget* createMainPage(AppState& state, WindowControl& window, UrlOpener& urlOpener,
                        PlatformAppearance& appearance, QWidget* parent) {
    // The facility lives for the whole run: the screen shares it without owning it.
    const std::shared_ptr<UrlOpener> opener(std::shared_ptr<UrlOpener>(), &urlOpener);
    // opener comes from the aliasing constructor with an empty owner, so it and every copy point
    // at urlOpener without ever deleting it.
    return new MainScreen(state, MainScreen::Platform{opener, window, appearance}, parent);
}

QWidget* createSettingsPage(const AppConfig& config, std::function<void(const AppConfig&)> onSave,
                            std::function<void()> onClose, PlatformAppearance& appearance,
                            QWidget* parent) {
    auto* screen =
        new SettingsScreen(config, std::move(onSave), std::move(onClose), appearance, parent);
    screen->setObjectName(QStringLiteral("settingsPage"));
    return screen;
}
