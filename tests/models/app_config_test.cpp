/*
 * Tests AppConfig's reading from JSON, writing back, validity and copyWith. Reading treats a
 * missing or null member as its default, drops unknown members, keeps texts untrimmed and numbers
 * unclamped, and throws JsonReadError for a value of the wrong kind. The accent colour is read
 * from hex text and written as "#" plus six digits, or eight when its alpha is not FF.
 * toJsonString writes the members in a fixed order with a two-space indent, and what it writes
 * reads back equal.
 */
#include "app/models/app_config.h"

#include "app/core/json_read.h"

#include <gtest/gtest.h>

namespace {

// Every failing case below is valid JSON, so what throws comes from fromJson and not from
// Json::parse.
AppConfig read(const char* json) {
    return AppConfig::fromJson(Json::parse(json));
}

TEST(AppConfigReading, EmptyOrAllNullObjectGivesTheDefault) {
    EXPECT_EQ(read("{}"), AppConfig());
    EXPECT_EQ(read(R"({"threecx_ws_url": null, "my_extension": null, "api_base_url": null,
                       "api_key": null, "accent_color": null, "theme": null, "auto_popup": null,
                       "popup_duration_seconds": null, "start_minimized": null,
                       "launch_at_login": null, "call_alert_mode": null})"),
              AppConfig());
}

TEST(AppConfigReading, TakesEveryMemberAndDropsUnknownOnes) {
    const AppConfig config = read(R"({
        "threecx_ws_url": "wss://pbx.example/ws", "my_extension": " 101 ",
        "api_base_url": "https://api.example", "api_key": "", "accent_color": "#123456",
        "theme": "Dark", "auto_popup": false, "popup_duration_seconds": -5,
        "start_minimized": false, "launch_at_login": false, "call_alert_mode": "both",
        "window_width": 500})");
    EXPECT_EQ(config.threecxWsUrl(), QStringLiteral("wss://pbx.example/ws"));
    EXPECT_EQ(config.myExtension(), QStringLiteral(" 101 "));  // texts are not trimmed
    EXPECT_EQ(config.apiBaseUrl(), QStringLiteral("https://api.example"));
    EXPECT_EQ(config.apiKey(), QString());
    EXPECT_EQ(config.accentColor().rgba(), 0xFF123456u);
    EXPECT_EQ(config.theme(), QStringLiteral("Dark"));  // kept as written
    EXPECT_FALSE(config.autoPopup());
    // A negative duration is kept as given; reading does no range check.
    EXPECT_EQ(config.popupDurationSeconds(), -5);
    EXPECT_FALSE(config.startMinimized());
    EXPECT_FALSE(config.launchAtLogin());
    EXPECT_EQ(config.callAlertMode(), CallAlertMode::both);

    // An unknown member is dropped on reading, so writing never brings it back.
    EXPECT_FALSE(config.toJson().contains("window_width"));
    EXPECT_EQ(AppConfig::fromJson(config.toJson()), config);
    EXPECT_EQ(read(R"({"popup_duration_seconds": 0})").popupDurationSeconds(), 0);
}

class AppConfigReadingFails : public ::testing::TestWithParam<const char*> {};

// A value must have the exact JSON kind: 30.0 and 3e1 are floats and fail although they equal 30,
// "false" and 0 are no booleans, and an array or a bare string at the top level is no object.
TEST_P(AppConfigReadingFails, OnAValueOfTheWrongKind) {
    EXPECT_THROW(read(GetParam()), JsonReadError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppConfigReadingFails,
    ::testing::Values(R"({"popup_duration_seconds": 30.0})", R"({"popup_duration_seconds": 3e1})",
                      R"({"popup_duration_seconds": "30"})", R"({"auto_popup": "false"})",
                      R"({"auto_popup": 0})", R"({"start_minimized": 1})",
                      R"({"launch_at_login": "true"})", R"({"api_key": 12345})",
                      R"({"theme": true})", R"({"call_alert_mode": 1})",
                      R"({"accent_color": 16777215})", R"({"accent_color": "#00D9FG"})",
                      R"({"accent_color": " 00D9FF"})", R"({"accent_color": "0x00D9FF"})",
                      // A bad value late in the object loses the good ones before it.
                      R"({"threecx_ws_url": "wss://x", "call_alert_mode": []})", "[]",
                      R"("text")"));

// One case: the accent text read, the rgba it must give, and the text it must be written back as.
struct AccentCase {
    const char* text;
    QRgb expected;
    const char* written;
};

class AccentColor : public ::testing::TestWithParam<AccentCase> {};

// The third check rereads what was written, so the written form must give the same colour again.
TEST_P(AccentColor, IsReadByTheColourRuleAndWrittenBackExactly) {
    const Json object{{"accent_color", GetParam().text}};
    const AppConfig config = AppConfig::fromJson(object);
    EXPECT_EQ(config.accentColor().rgba(), GetParam().expected);
    EXPECT_EQ(config.toJson()["accent_color"], GetParam().written);
    EXPECT_EQ(AppConfig::fromJson(config.toJson()).accentColor().rgba(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccentColor,
    ::testing::Values(AccentCase{"", 0xFF00D9FF, "#00D9FF"},
                      AccentCase{"00d9ff", 0xFF00D9FF, "#00D9FF"},
                      AccentCase{"#00D9FF", 0xFF00D9FF, "#00D9FF"},
                      AccentCase{"##00D9FF", 0xFF00D9FF, "#00D9FF"},
                      AccentCase{"#00D9FF \t", 0xFF00D9FF, "#00D9FF"},
                      // Eight digits keep their alpha; translucent colours keep it on writing.
                      AccentCase{"#8000D9FF", 0x8000D9FF, "#8000D9FF"},
                      AccentCase{"#FF00D9FF", 0xFF00D9FF, "#00D9FF"},
                      // Fewer than six digits leave the FF inside the 32 bits.
                      AccentCase{"#F00", 0x000FFF00, "#000FFF00"},
                      AccentCase{"#00000001", 0x00000001, "#00000001"},
                      // Longer texts keep their lowest 32 bits.
                      AccentCase{"#AB8000D9FF", 0x8000D9FF, "#8000D9FF"}));

TEST(AppConfigReading, AccentColourMissingOrNullIsTheDefault) {
    // Null and missing both give the default accent 0xFF00D9FF.
    EXPECT_EQ(read(R"({"accent_color": null})").accentColor().rgba(), 0xFF00D9FFu);
    EXPECT_EQ(read("{}").accentColor().rgba(), 0xFF00D9FFu);
}

// Matching is exact and case-sensitive with no trimming; any other text, the empty text or null
// gives notification.
TEST(AppConfigReading, AlertModeTextsMatchExactlyOrFallBackToNotification) {
    const struct {
        const char* json;
        CallAlertMode expected;
    } cases[] = {
        {R"({"call_alert_mode": "window"})", CallAlertMode::window},
        {R"({"call_alert_mode": "notification"})", CallAlertMode::notification},
        {R"({"call_alert_mode": "both"})", CallAlertMode::both},
        {R"({"call_alert_mode": "Window"})", CallAlertMode::notification},
        {R"({"call_alert_mode": " both"})", CallAlertMode::notification},
        {R"({"call_alert_mode": ""})", CallAlertMode::notification},
        {R"({"call_alert_mode": null})", CallAlertMode::notification},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.json).callAlertMode(), c.expected) << c.json;
    }
    // toString gives the enum-qualified name, while callAlertModeName gives the bare text used in
    // the JSON.
    EXPECT_EQ(toString(CallAlertMode::both), QStringLiteral("CallAlertMode.both"));
    EXPECT_EQ(callAlertModeName(CallAlertMode::window), QStringLiteral("window"));
}

TEST(AppConfigWriting, DefaultConfigurationIsThirteenLinesWithoutFinalLineBreak) {
    // Thirteen lines are the two braces plus the eleven members, each indented by two spaces, with
    // no comma after the last member and no line break at the end.
    EXPECT_EQ(AppConfig().toJsonString(), QStringLiteral("{\n"
                                                         "  \"threecx_ws_url\": \"\",\n"
                                                         "  \"my_extension\": \"\",\n"
                                                         "  \"api_base_url\": \"\",\n"
                                                         "  \"api_key\": \"\",\n"
                                                         "  \"accent_color\": \"#00D9FF\",\n"
                                                         "  \"theme\": \"system\",\n"
                                                         "  \"auto_popup\": true,\n"
                                                         "  \"popup_duration_seconds\": 30,\n"
                                                         "  \"start_minimized\": true,\n"
                                                         "  \"launch_at_login\": true,\n"
                                                         "  \"call_alert_mode\": \"notification\"\n"
                                                         "}"));
}

TEST(AppConfigWriting, TextsAreWrittenAsJsonStrings) {
    const AppConfig config = AppConfig().copyWith(
        {.apiKey = QStringLiteral("k\"ey\\ü"), .callAlertMode = CallAlertMode::window});
    // The quote and backslash are escaped, while "ü" is written as the character itself and not as
    // an escape.
    EXPECT_TRUE(config.toJsonString().contains(QStringLiteral("\"api_key\": \"k\\\"ey\\\\ü\",")));
    EXPECT_EQ(AppConfig::fromJson(Json::parse(config.toJsonString().toStdString())), config);
}

TEST(AppConfig, IsValidNeedsAllFourConnectionTexts) {
    const AppConfig full = AppConfig().copyWith({.threecxWsUrl = QStringLiteral("wss://x"),
                                                 .myExtension = QStringLiteral("101"),
                                                 .apiBaseUrl = QStringLiteral("https://x"),
                                                 .apiKey = QStringLiteral("key")});
    EXPECT_TRUE(full.isValid());
    EXPECT_FALSE(AppConfig().isValid());
    // An empty QString counts as a replacement, not as leaving the field unchanged.
    EXPECT_FALSE(full.copyWith({.threecxWsUrl = QString()}).isValid());
    EXPECT_FALSE(full.copyWith({.myExtension = QString()}).isValid());
    EXPECT_FALSE(full.copyWith({.apiBaseUrl = QString()}).isValid());
    EXPECT_FALSE(full.copyWith({.apiKey = QString()}).isValid());
    // Whitespace counts as present: isValid does not trim.
    EXPECT_TRUE(full.copyWith({.apiKey = QStringLiteral("   ")}).isValid());
}

TEST(AppConfig, CopyWithReplacesTheEightEditedFieldsAndKeepsTheOtherThree) {
    const AppConfig original = read(R"({"accent_color": "#123456", "start_minimized": false,
                                        "launch_at_login": false, "theme": "light"})");
    const AppConfig copy = original.copyWith({.threecxWsUrl = QStringLiteral("wss://x"),
                                              .myExtension = QStringLiteral("101"),
                                              .apiBaseUrl = QStringLiteral("https://x"),
                                              .apiKey = QStringLiteral("key"),
                                              .theme = QStringLiteral("dark"),
                                              .autoPopup = false,
                                              .popupDurationSeconds = 0,
                                              .callAlertMode = CallAlertMode::both});
    EXPECT_EQ(copy.threecxWsUrl(), QStringLiteral("wss://x"));
    EXPECT_EQ(copy.myExtension(), QStringLiteral("101"));
    EXPECT_EQ(copy.apiBaseUrl(), QStringLiteral("https://x"));
    EXPECT_EQ(copy.apiKey(), QStringLiteral("key"));
    EXPECT_EQ(copy.theme(), QStringLiteral("dark"));
    EXPECT_FALSE(copy.autoPopup());
    EXPECT_EQ(copy.popupDurationSeconds(), 0);
    EXPECT_EQ(copy.callAlertMode(), CallAlertMode::both);
    EXPECT_EQ(copy.accentColor().rgba(), 0xFF123456u);
    EXPECT_FALSE(copy.startMinimized());
    EXPECT_FALSE(copy.launchAtLogin());

    EXPECT_NE(copy, original);
    // An empty edit changes nothing, so the copy equals the original.
    EXPECT_EQ(original.copyWith({}), original);
}

}  // namespace
