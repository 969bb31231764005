#include "app/shell/root_pages.h"

#include "app/main_screen/main_screen.h"

#include <QWidget>

namespace {

// Stands in for a screen that is not built yet: an empty page of the window's colour.
QWidget* emptyPage(const QString& objectName, const QString& accessibleName, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(objectName);
    page->setAccessibleName(accessibleName);
    return page;
}

}  // namespace

QWidget* createMainPage(AppState& state, WindowControl& window, UrlOpener& urlOpener,
                        PlatformAppearance& appearance, QWidget* parent) {
    // The facility lives for the whole run: the screen shares it without owning it.
    const std::shared_ptr<UrlOpener> opener(std::shared_ptr<UrlOpener>(), &urlOpener);
    return new MainScreen(state, MainScreen::Platform{opener, window, appearance}, parent);
}

QWidget* createSettingsPage(const AppConfig& config, std::function<void(const AppConfig&)> onSave,
                            std::function<void()> onClose, PlatformAppearance& appearance,
                            QWidget* parent) {
    Q_UNUSED(config);
    Q_UNUSED(onSave);
    Q_UNUSED(onClose);
    Q_UNUSED(appearance);
    return emptyPage(QStringLiteral("settingsPage"), QStringLiteral("Settings"), parent);
}
