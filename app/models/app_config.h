#pragma once

#include "app/core/json.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>

// How an incoming call is announced.
enum class CallAlertMode {
    window,        // slide the window in, no desktop notification
    notification,  // desktop notification only
    both,          // desktop notification first, then the window slides in
};

// Text form, e.g. "CallAlertMode.both".
QString toString(CallAlertMode mode);
// JSON form: the bare name ("window", "notification", "both").
QString callAlertModeName(CallAlertMode mode);

// The settings of the system, as kept in "config.json". An immutable value compared over
// all of its fields. A default-constructed AppConfig is the default configuration, which
// the system runs on until a file has been loaded and whenever there is none.
class AppConfig {
public:
    // New values for the fields the settings screen edits; fields left empty keep the
    // receiver's value. The accent colour and the two start-up flags are not among them.
    struct Changes {
        std::optional<QString> threecxWsUrl = std::nullopt;
        std::optional<QString> myExtension = std::nullopt;
        std::optional<QString> apiBaseUrl = std::nullopt;
        std::optional<QString> apiKey = std::nullopt;
        std::optional<QString> theme = std::nullopt;
        std::optional<bool> autoPopup = std::nullopt;
        std::optional<qint64> popupDurationSeconds = std::nullopt;
        std::optional<CallAlertMode> callAlertMode = std::nullopt;
    };

    static constexpr QRgb defaultAccentColor = 0xFF00D9FF;

    AppConfig() = default;

    // Reads the configuration file's object. Missing and null members take their defaults;
    // a member of the wrong kind or an accent colour that is not hexadecimal throws
    // (JsonReadError), so one bad value loses the whole configuration. Unknown members
    // are ignored.
    static AppConfig fromJson(const Json& object);

    // All eleven members, in the file's order.
    Json toJson() const;
    // toJson() indented by two spaces per level, without a final line break.
    QString toJsonString() const;

    AppConfig copyWith(const Changes& changes) const;

    // True when all four connection settings are non-empty (blanks count as content).
    bool isValid() const;

    const QString& threecxWsUrl() const { return _threecxWsUrl; }
    const QString& myExtension() const { return _myExtension; }
    const QString& apiBaseUrl() const { return _apiBaseUrl; }
    const QString& apiKey() const { return _apiKey; }
    QColor accentColor() const { return QColor::fromRgba(_accentColor); }
    // "dark", "light", or any other text for: follow the system appearance.
    const QString& theme() const { return _theme; }
    bool autoPopup() const { return _autoPopup; }
    // 0 or less: the popup is never dismissed on its own.
    qint64 popupDurationSeconds() const { return _popupDurationSeconds; }
    bool startMinimized() const { return _startMinimized; }
    // Stored and written back; nothing acts on it.
    bool launchAtLogin() const { return _launchAtLogin; }
    CallAlertMode callAlertMode() const { return _callAlertMode; }

    bool operator==(const AppConfig&) const = default;

private:
    static QRgb _parseColor(const std::optional<QString>& text);
    static CallAlertMode _parseCallAlertMode(const std::optional<QString>& text);

    QString _threecxWsUrl;
    QString _myExtension;
    QString _apiBaseUrl;
    QString _apiKey;
    QRgb _accentColor = defaultAccentColor;
    QString _theme = QStringLiteral("system");
    bool _autoPopup = true;
    qint64 _popupDurationSeconds = 30;
    bool _startMinimized = true;
    bool _launchAtLogin = true;
    CallAlertMode _callAlertMode = CallAlertMode::notification;
};
