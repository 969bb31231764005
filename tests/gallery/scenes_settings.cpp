// The settings screen: empty, filled, each Quick Setup message and the save error.
#include "app/core/json_read.h"
#include "app/widgets/settings_screen.h"
#include "tests/gallery/gallery.h"
#include "tests/support/fake_platform_appearance.h"
#include "tests/support/widget_lookup.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <stdexcept>

namespace {

constexpr int windowWidth = 380;
constexpr int windowHeight = 640;

const AppConfig filledConfig = AppConfig::fromJson(Json::parse(R"({
    "threecx_ws_url": "wss://crm.example.com/ws/calls", "my_extension": "204",
    "api_base_url": "https://crm.example.com", "api_key": "sk-live-4f9a2c",
    "theme": "dark", "auto_popup": true, "popup_duration_seconds": 60,
    "call_alert_mode": "both"})"));

// A settings screen in the scene's appearance, `act` run on it as the user would; its
// save fails with a full disk.
QWidget* settingsScreen(const AppTheme& theme, const AppConfig& config,
                        const std::function<void(SettingsScreen&)>& act = {},
                        int height = windowHeight) {
    auto* appearance = new FakePlatformAppearance;
    appearance->dark = theme.isDark();
    auto* screen = new SettingsScreen(
        config,
        [](const AppConfig&) {
            throw std::runtime_error("Cannot write config.json: No space left on device");
        },
        [] {}, *appearance);
    appearance->setParent(screen);
    screen->setFixedSize(windowWidth, height);
    if (act) {
        act(*screen);
    }
    return screen;
}

// Pastes `code` into the Quick Setup field and presses "Apply".
std::function<void(SettingsScreen&)> applying(const QString& code) {
    return [code](SettingsScreen& screen) {
        child<QLineEdit>(&screen, "configCodeField")->setText(code);
        child<QAbstractButton>(&screen, "applyButton")->click();
    };
}

QString encoded(const char* json) {
    return QString::fromLatin1(QByteArray(json).toBase64());
}

}  // namespace

const GalleryScenes settingsScenes{
    {QStringLiteral("settings_empty"),
     [](const AppTheme& theme) { return settingsScreen(theme, AppConfig()); }, windowWidth},
    {QStringLiteral("settings_filled"),
     [](const AppTheme& theme) { return settingsScreen(theme, filledConfig); }, windowWidth},
    {QStringLiteral("settings_filled_whole_form"),
     [](const AppTheme& theme) { return settingsScreen(theme, filledConfig, {}, 1120); },
     windowWidth},
    {QStringLiteral("settings_stored_values_outside_the_dropdowns"),
     [](const AppTheme& theme) {
         return settingsScreen(
             theme,
             AppConfig::fromJson(Json::parse(R"({"theme": "Dark", "popup_duration_seconds": 45,
                                                 "auto_popup": false})")),
             {}, 1120);
     },
     windowWidth},
    {QStringLiteral("settings_quick_setup_applied"),
     [](const AppTheme& theme) {
         return settingsScreen(
             theme, AppConfig(),
             applying(encoded(
                 R"({"url": "https://crm.example.com:8443", "key": "sk-1", "ext": "101"})")));
     },
     windowWidth},
    {QStringLiteral("settings_quick_setup_no_code"),
     [](const AppTheme& theme) { return settingsScreen(theme, filledConfig, applying("  ")); },
     windowWidth},
    {QStringLiteral("settings_quick_setup_missing_url"),
     [](const AppTheme& theme) {
         return settingsScreen(theme, filledConfig, applying(encoded(R"({"key": "sk-1"})")));
     },
     windowWidth},
    {QStringLiteral("settings_quick_setup_bad_format"),
     [](const AppTheme& theme) {
         return settingsScreen(theme, filledConfig, applying(QStringLiteral("eyJ1cmwiOi")));
     },
     windowWidth},
    {QStringLiteral("settings_quick_setup_error"),
     [](const AppTheme& theme) {
         return settingsScreen(theme, filledConfig,
                               applying(encoded(R"({"url": "https://h", "ext": 101})")));
     },
     windowWidth},
    {QStringLiteral("settings_save_failed"),
     [](const AppTheme& theme) {
         return settingsScreen(theme, filledConfig, [](SettingsScreen& screen) {
             child<QAbstractButton>(&screen, "saveButton")->click();
         });
     },
     windowWidth},
};
