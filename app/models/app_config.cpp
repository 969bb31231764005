#include "app/models/app_config.h"

#include "app/core/json_read.h"

#include <string>

QString toString(CallAlertMode mode) {
    return QStringLiteral("CallAlertMode.") + callAlertModeName(mode);
}

QString callAlertModeName(CallAlertMode mode) {
    switch (mode) {
        case CallAlertMode::window:
            return QStringLiteral("window");
        case CallAlertMode::both:
            return QStringLiteral("both");
        case CallAlertMode::notification:
            break;
    }
    return QStringLiteral("notification");
}

namespace {

int hexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

// "#RRGGBB" for an opaque colour, "#AARRGGBB" otherwise, so that every colour reads back
// exactly by the colour rule (which puts FF in front of six digits).
QString colorText(QRgb argb) {
    if (qAlpha(argb) == 0xFF) {
        return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
    }
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QRgb AppConfig::_parseColor(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return defaultAccentColor;
    }
    // "FF" goes in front of whatever is left, so six digits give an opaque colour and
    // eight digits keep their own alpha (the FF falls outside the 32 bits).
    QString digits = QStringLiteral("FF") + QString(*text).remove(QLatin1Char('#'));
    qsizetype end = digits.size();
    while (end > 0 && digits.at(end - 1).isSpace()) {
        --end;
    }
    quint32 value = 0;  // only the lowest 32 bits of the number are kept
    for (qsizetype i = 0; i < end; ++i) {
        const int digit = hexDigitValue(digits.at(i));
        if (digit < 0) {
            // The value is not quoted: the configuration file also holds the API key.
            throw JsonReadError("Member \"accent_color\" is not a hexadecimal colour");
        }
        value = (value << 4) | static_cast<quint32>(digit);
    }
    return value;
}

CallAlertMode AppConfig::_parseCallAlertMode(const std::optional<QString>& text) {
    if (text == QStringLiteral("window")) {
        return CallAlertMode::window;
    }
    if (text == QStringLiteral("both")) {
        return CallAlertMode::both;
    }
    return CallAlertMode::notification;
}

AppConfig AppConfig::fromJson(const Json& object) {
    requireObject(object, "Configuration");
    AppConfig config;
    // Read in the file's order, so the first bad member is the one reported.
    config._threecxWsUrl = optionalText(object, "threecx_ws_url").value_or(QString());
    config._myExtension = optionalText(object, "my_extension").value_or(QString());
    config._apiBaseUrl = optionalText(object, "api_base_url").value_or(QString());
    config._apiKey = optionalText(object, "api_key").value_or(QString());
    config._accentColor = _parseColor(optionalText(object, "accent_color"));
    config._theme = optionalText(object, "theme").value_or(config._theme);
    config._autoPopup = optionalBool(object, "auto_popup").value_or(config._autoPopup);
    config._popupDurationSeconds =
        optionalInteger(object, "popup_duration_seconds").value_or(config._popupDurationSeconds);
    config._startMinimized =
        optionalBool(object, "start_minimized").value_or(config._startMinimized);
    config._launchAtLogin = optionalBool(object, "launch_at_login").value_or(config._launchAtLogin);
    config._callAlertMode = _parseCallAlertMode(optionalText(object, "call_alert_mode"));
    return config;
}

Json AppConfig::toJson() const {
    Json object = Json::object();
    object["threecx_ws_url"] = toStdString(_threecxWsUrl);
    object["my_extension"] = toStdString(_myExtension);
    object["api_base_url"] = toStdString(_apiBaseUrl);
    object["api_key"] = toStdString(_apiKey);
    object["accent_color"] = toStdString(colorText(_accentColor));
    object["theme"] = toStdString(_theme);
    object["auto_popup"] = _autoPopup;
    object["popup_duration_seconds"] = _popupDurationSeconds;
    object["start_minimized"] = _startMinimized;
    object["launch_at_login"] = _launchAtLogin;
    object["call_alert_mode"] = toStdString(callAlertModeName(_callAlertMode));
    return object;
}

QString AppConfig::toJsonString() const {
    return toQString(toJson().dump(2, ' ', false, Json::error_handler_t::replace));
}

AppConfig AppConfig::copyWith(const Changes& changes) const {
    AppConfig copy = *this;
    copy._threecxWsUrl = changes.threecxWsUrl.value_or(_threecxWsUrl);
    copy._myExtension = changes.myExtension.value_or(_myExtension);
    copy._apiBaseUrl = changes.apiBaseUrl.value_or(_apiBaseUrl);
    copy._apiKey = changes.apiKey.value_or(_apiKey);
    copy._theme = changes.theme.value_or(_theme);
    copy._autoPopup = changes.autoPopup.value_or(_autoPopup);
    copy._popupDurationSeconds = changes.popupDurationSeconds.value_or(_popupDurationSeconds);
    copy._callAlertMode = changes.callAlertMode.value_or(_callAlertMode);
    return copy;
}

bool AppConfig::isValid() const {
    return !_threecxWsUrl.isEmpty() && !_myExtension.isEmpty() && !_apiBaseUrl.isEmpty() &&
           !_apiKey.isEmpty();
}
