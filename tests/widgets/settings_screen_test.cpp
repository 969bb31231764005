/*
 * Drives the settings screen the way a user would: it types into fields, picks dropdown items and
 * clicks controls found by object name. It then checks what reaches the save callback, the close
 * callback and the two status lines. The fixture builds each screen from a configuration, records
 * every AppConfig passed to save, counts closes, and can make save throw to act as a failed write.
 * A fake platform appearance lets tests switch the desktop between dark and light. Quick setup
 * codes are built by base64-encoding JSON.
 */
#include "app/widgets/settings_screen.h"

#include "app/core/json_read.h"
#include "app/widgets/text_label.h"
#include "app/widgets/toggle_switch.h"
#include "tests/support/fake_platform_appearance.h"
#include "tests/support/qt_printers.h"
#include "tests/support/widget_lookup.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// The configuration each test starts from unless it passes its own. The light theme, auto-popup
// off and the 15-second duration give the form known values to check and to change.
const AppConfig stored = AppConfig::fromJson(Json::parse(R"({
    "threecx_ws_url": "wss://pbx.example/ws/calls", "my_extension": "204",
    "api_base_url": "https://crm.example", "api_key": "sk-secret-key",
    "accent_color": "#123456", "theme": "light", "auto_popup": false,
    "popup_duration_seconds": 15, "start_minimized": false, "launch_at_login": false,
    "call_alert_mode": "both"})"));

// Builds a quick setup code: the JSON bytes are base64-encoded and read back as Latin-1 text,
// which is the form the config code field applies successfully.
QString code(const QByteArray& json) {
    return QString::fromLatin1(json.toBase64());
}

class SettingsScreenTest : public ::testing::Test {
protected:
    // Each call replaces the screen and destroys any earlier one, so a test can reopen it to see
    // what a fresh screen shows. The save lambda records the config before it may throw, so a
    // failed save still appears in saved. The fixed 380 by 640 size gives layout and pixel checks
    // a known geometry.
    void open(const AppConfig& config = stored) {
        screen = std::make_unique<SettingsScreen>(
            config,
            [this](const AppConfig& edited) {
                saved.push_back(edited);
                if (saveFailure) {
                    throw std::runtime_error(saveFailure);
                }
            },
            [this] { ++closed; }, appearance);
        screen->resize(380, 640);
    }

    template <typename T>
    T* child(const char* name) {
        // The leading :: selects the free child helper; without it, name lookup would find this
        // member template first.
        return ::child<T>(screen.get(), name);
    }
    QLineEdit* field(const char* name) { return child<QLineEdit>(name); }
    QComboBox* dropdown(const char* name) { return child<QComboBox>(name); }
    void click(const char* name) {
        QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
    }

    // Picks an item as the user does: the dropdown reports it as activated.
    void choose(const char* name, const QString& label) {
        QComboBox* box = dropdown(name);
        const int index = box->findText(label);
        // An ASSERT in a void helper returns only from the helper, not from the test. Streaming
        // the label makes the failure name the missing item.
        ASSERT_GE(index, 0) << label.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to match what
        // a user's pick sends.
        emit box->activated(index);
    }

    void type(const char* name, const QString& text) {
        QLineEdit* target = field(name);
        // Clearing first makes the typed text replace the stored value rather than add to it.
        // keyClicks sends real key events, so the field's editing signals fire as they would for a
        // user.
        target->clear();
        QTest::keyClicks(target, text);
    }

    void applyCode(const QString& text) {
        // The code is applied only through the Apply button; setting the text alone changes
        // nothing else on the form.
        field("configCodeField")->setText(text);
        click("applyButton");
    }

    TextLabel* configStatus() { return child<TextLabel>("configStatus"); }
    // isVisibleTo judges visibility relative to the screen, so it works whether or not the screen
    // itself has been shown.
    bool shown(QWidget* widget) { return widget->isVisibleTo(screen.get()); }

    FakePlatformAppearance appearance;
    std::unique_ptr<SettingsScreen> screen;
    std::vector<AppConfig> saved;
    int closed = 0;
    // When not null, the save callback throws a runtime_error with this message after it has
    // recorded the config.
    const char* saveFailure = nullptr;
};

TEST_F(SettingsScreenTest, OpensWithTheStoredValues) {
    open();
    EXPECT_EQ(field("serverUrlField")->text(), QStringLiteral("https://crm.example"));
    EXPECT_EQ(field("apiKeyField")->text(), QStringLiteral("sk-secret-key"));
    EXPECT_EQ(field("apiKeyField")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field("wsUrlField")->text(), QStringLiteral("wss://pbx.example/ws/calls"));
    EXPECT_EQ(field("extensionField")->text(), QStringLiteral("204"));
    EXPECT_EQ(field("configCodeField")->text(), QString());
    EXPECT_EQ(dropdown("themeDropdown")->currentText(), QStringLiteral("Light"));
    EXPECT_EQ(dropdown("durationDropdown")->currentText(), QStringLiteral("15 seconds"));
    EXPECT_EQ(dropdown("alertModeDropdown")->currentText(), QStringLiteral("Both"));
    EXPECT_FALSE(child<ToggleSwitch>("autoPopupSwitch")->isChecked());
    EXPECT_FALSE(shown(configStatus()));
    EXPECT_FALSE(shown(child<QLabel>("saveError")));
}

TEST_F(SettingsScreenTest, SaveTrimsTheTextsAndCarriesOverWhatTheFormDoesNotEdit) {
    open();
    // Trimming removes only the outer whitespace, so the inner space in "a b" must survive.
    type("serverUrlField", QStringLiteral("  https://new.example/a b \t"));
    type("apiKeyField", QStringLiteral(" new key "));
    // Pasted texts may carry a zero-width no-break space at an end.
    field("wsUrlField")->setText(QStringLiteral("\n ws://new.example/ws/calls ") + QChar(0xFEFF));
    type("extensionField", QStringLiteral(" 101"));
    choose("themeDropdown", QStringLiteral("Dark"));
    // A real click on the switch turns auto-popup from false to true.
    QTest::mouseClick(child<ToggleSwitch>("autoPopupSwitch"), Qt::LeftButton);
    choose("durationDropdown", QStringLiteral("1 minute"));
    choose("alertModeDropdown", QStringLiteral("Open window"));
    click("saveButton");

    ASSERT_EQ(saved.size(), 1u);
    const AppConfig& edited = saved.front();
    EXPECT_EQ(edited.apiBaseUrl(), QStringLiteral("https://new.example/a b"));
    EXPECT_EQ(edited.apiKey(), QStringLiteral("new key"));
    EXPECT_EQ(edited.threecxWsUrl(), QStringLiteral("ws://new.example/ws/calls"));
    EXPECT_EQ(edited.myExtension(), QStringLiteral("101"));
    EXPECT_EQ(edited.theme(), QStringLiteral("dark"));
    EXPECT_TRUE(edited.autoPopup());
    EXPECT_EQ(edited.popupDurationSeconds(), 60);
    EXPECT_EQ(edited.callAlertMode(), CallAlertMode::window);
    // Accent colour, start minimized and launch at login have no control on the form, so their
    // stored values must be carried into the saved config unchanged. Saving must not close the
    // screen either.
    EXPECT_EQ(edited.accentColor(), stored.accentColor());
    EXPECT_FALSE(edited.startMinimized());
    EXPECT_FALSE(edited.launchAtLogin());
    EXPECT_EQ(closed, 0);
}

TEST_F(SettingsScreenTest, NeverSavesZero) {
    open();
    // The Never item must save a duration of 0.
    choose("durationDropdown", QStringLiteral("Never"));
    click("saveButton");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().popupDurationSeconds(), 0);
}

TEST_F(SettingsScreenTest, StoredValuesOutsideTheDropdownsShowNothingAndAreSavedBack) {
    // A stored theme or duration that matches no item leaves that dropdown with nothing selected
    // (index -1), yet Save writes the stored value back as is, even the capitalised "Dark". The
    // alert mode "window" does match an item, so Open window is selected.
    open(AppConfig::fromJson(Json::parse(
        R"({"theme": "Dark", "popup_duration_seconds": 45, "call_alert_mode": "window"})")));
    EXPECT_EQ(dropdown("themeDropdown")->currentIndex(), -1);
    EXPECT_EQ(dropdown("durationDropdown")->currentIndex(), -1);
    EXPECT_EQ(dropdown("alertModeDropdown")->currentText(), QStringLiteral("Open window"));
    click("saveButton");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().theme(), QStringLiteral("Dark"));
    EXPECT_EQ(saved.front().popupDurationSeconds(), 45);
}

TEST_F(SettingsScreenTest, UnchangedFormSavesTheStoredConfiguration) {
    open();
    click("saveButton");
    ASSERT_EQ(saved.size(), 1u);
    // Saving an untouched form must produce a config equal to the stored one in every field.
    EXPECT_EQ(saved.front(), stored);
}

TEST_F(SettingsScreenTest, QuickSetupFillsTheFieldsAndShowsItsMessage) {
    open();
    applyCode(code(R"({"url": "https://dash.example:8443/x", "key": "k2", "ext": "7"})"));
    EXPECT_EQ(field("serverUrlField")->text(), QStringLiteral("https://dash.example:8443/x"));
    EXPECT_EQ(field("apiKeyField")->text(), QStringLiteral("k2"));
    EXPECT_EQ(field("wsUrlField")->text(), QStringLiteral("wss://dash.example:8443/ws/calls"));
    EXPECT_EQ(field("extensionField")->text(), QStringLiteral("7"));
    EXPECT_TRUE(shown(configStatus()));
    EXPECT_EQ(configStatus()->text(), QStringLiteral("Config applied successfully!"));
    EXPECT_EQ(configStatus()->textColor().rgba(), 0xFF66BB6Au);
    // Applying a code only fills the form; it never triggers a save.
    EXPECT_TRUE(saved.empty());

    // A bad code afterwards: the error replaces the success, the filled fields stay, and
    // the code stays for correcting.
    applyCode(QStringLiteral("not a code"));
    EXPECT_EQ(configStatus()->text(), QStringLiteral("Invalid config code format"));
    EXPECT_EQ(configStatus()->textColor().rgba(), 0xFFEF5350u);
    EXPECT_EQ(field("serverUrlField")->text(), QStringLiteral("https://dash.example:8443/x"));
    EXPECT_EQ(field("configCodeField")->text(), QStringLiteral("not a code"));

    applyCode(QString());
    // An empty code gets its own message, separate from the one for a malformed code.
    EXPECT_EQ(configStatus()->text(), QStringLiteral("Please paste a config code"));
}

TEST_F(SettingsScreenTest, CancelAfterQuickSetupSavesNothingAndReopeningShowsTheStoredValues) {
    open();
    applyCode(code(R"({"url": "https://dash.example", "key": "k2"})"));
    // Cancel calls the close callback without saving. The quick setup values lived only in the
    // form, so a newly opened screen shows the stored values again with an empty code field and no
    // status.
    click("cancelButton");
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(saved.empty());

    open();
    EXPECT_EQ(field("serverUrlField")->text(), stored.apiBaseUrl());
    EXPECT_EQ(field("apiKeyField")->text(), stored.apiKey());
    EXPECT_EQ(field("configCodeField")->text(), QString());
    EXPECT_FALSE(shown(configStatus()));

    click("closeButton");
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(saved.empty());
}

TEST_F(SettingsScreenTest, EnterInAnyFieldNeitherSavesNorApplies) {
    open();
    field("configCodeField")->setText(code(R"({"url": "https://dash.example"})"));
    for (const char* name :
         {"configCodeField", "serverUrlField", "apiKeyField", "wsUrlField", "extensionField"}) {
        // Return and Enter are both sent in each field; neither may save, close, or apply the
        // valid code already in the code field.
        QTest::keyClick(field(name), Qt::Key_Return);
        QTest::keyClick(field(name), Qt::Key_Enter);
    }
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(shown(configStatus()));
    EXPECT_EQ(field("serverUrlField")->text(), stored.apiBaseUrl());
}

TEST_F(SettingsScreenTest, AFailedSaveShowsTheReasonAndKeepsTheEdits) {
    open();
    type("extensionField", QStringLiteral("555"));
    saveFailure = "Cannot write config.json: disk full";
    // The save callback records the config and then throws. The screen must show the exception's
    // message after the "Settings could not be saved: " prefix, keep the edited field, and stay
    // open.
    click("saveButton");
    ASSERT_EQ(saved.size(), 1u);
    TextLabel* error = child<TextLabel>("saveError");
    EXPECT_TRUE(shown(error));
    EXPECT_EQ(error->text(),
              QStringLiteral("Settings could not be saved: Cannot write config.json: disk full"));
    EXPECT_EQ(error->textColor().rgba(), 0xFFEF5350u);
    EXPECT_EQ(field("extensionField")->text(), QStringLiteral("555"));
    EXPECT_EQ(closed, 0);

    // The next Save clears the line; this one succeeds.
    saveFailure = nullptr;
    click("saveButton");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.back().myExtension(), QStringLiteral("555"));
    EXPECT_FALSE(shown(error));
}

TEST_F(SettingsScreenTest, SaveMayDestroyTheScreen) {
    open();
    // The owner destroys the screen inside onSave's aftermath, as the root does later.
    screen = std::make_unique<SettingsScreen>(
        stored, [this](const AppConfig&) { screen.release()->deleteLater(); }, [] {}, appearance);
    QPointer<SettingsScreen> watched = screen.get();
    click("saveButton");
    // Deferred deletes run only when the event loop reaches them, so they are flushed here. The
    // QPointer turning null proves the screen was really deleted after the save click returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

QColor pixel(QWidget* widget, QPoint at) {
    // grab renders the widget into a pixmap, and one pixel of that image is read.
    return widget->grab().toImage().pixelColor(at);
}

TEST_F(SettingsScreenTest, FollowsTheDesktopAppearanceNotTheConfiguredTheme) {
    appearance.dark = true;
    // The stored theme is light, but the dark fake appearance must win. After setDark(false) the
    // same widgets must repaint in the light colours without the screen being reopened.
    open();  // the stored theme is "light"
    screen->show();
    QWidget* body = child<QWidget>("body");
    QWidget* footer = child<QWidget>("footer");
    EXPECT_TRUE(screen->theme().isDark());
    EXPECT_EQ(pixel(body, QPoint(2, 2)).rgba(), 0xFF0F0F12u);
    EXPECT_EQ(pixel(footer, QPoint(4, footer->height() - 4)).rgba(), 0xFF1A1A1Fu);

    appearance.setDark(false);
    EXPECT_EQ(pixel(body, QPoint(2, 2)).rgba(), 0xFFFAFAFCu);
    EXPECT_EQ(pixel(footer, QPoint(4, footer->height() - 4)).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(child<ToggleSwitch>("autoPopupSwitch")->accentColor().rgba(), 0xFF00B8D4u);
}

// The name a screen reader gets. On Linux Qt names a dropdown by its current item and
// gives its label through the "labelled by" relation, which screen readers announce
// together; so for a dropdown that relation's text is its name.
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible) {
        return QString();
    }
    // Only a single label relation counts; with none or several the name comes back empty, so the
    // check fails.
    if (accessible->role() == QAccessible::ComboBox) {
        const auto labels = accessible->relations(QAccessible::Label);
        return labels.size() == 1 ? labels.front().first->text(QAccessible::Name) : QString();
    }
    return accessible->text(QAccessible::Name);
}

TEST_F(SettingsScreenTest, EveryControlHasItsLabelAsNameAndTabFollowsTheForm) {
    open();
    // The table gives each control's expected accessible name, and its order is also the expected
    // tab order.
    const std::pair<const char*, const char*> controls[] = {
        {"closeButton", "Close"},
        {"configCodeField", "Config code"},
        {"applyButton", "Apply"},
        {"serverUrlField", "Server URL"},
        {"apiKeyField", "API Key"},
        {"wsUrlField", "WebSocket URL"},
        {"extensionField", "Your Extension"},
        {"themeDropdown", "Theme"},
        {"autoPopupSwitch", "Auto-popup on incoming call"},
        {"durationDropdown", "Auto-dismiss after"},
        {"alertModeDropdown", "Call Alert Mode"},
        {"cancelButton", "Cancel"},
        {"saveButton", "Save"},
    };
    for (const auto& [name, label] : controls) {
        EXPECT_EQ(accessibleName(child<QWidget>(name)), QString::fromUtf8(label)) << name;
    }

    // The key is never read out in clear.
    QAccessibleInterface* key = QAccessible::queryAccessibleInterface(field("apiKeyField"));
    ASSERT_NE(key, nullptr);
    // The Value text of the password field must not contain the stored key's text.
    EXPECT_FALSE(key->text(QAccessible::Value).contains(QStringLiteral("secret")));

    screen->show();
    // The window is made active so that setFocus and the key clicks reach its widgets. Starting at
    // closeButton, each Tab must move focus to the next control in the table.
    QApplication::setActiveWindow(screen.get());
    child<QWidget>("closeButton")->setFocus();
    for (const auto& [name, label] : controls) {
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(name)) << name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

}  // namespace
