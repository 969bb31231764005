#include "app/services/config_service.h"

#include "app/core/json_text.h"
#include "app/core/log.h"
#include "engine/standard_directories.h"

#include <exception>
#include <optional>
#include <string_view>

namespace {

// Far beyond any real configuration; a larger file is refused unread.
constexpr qsizetype kMaxConfigFileBytes = 16 * 1024 * 1024;

}  // namespace

ConfigService::ConfigService(StandardDirectories& directories) : _directories(directories) {}

PrivateFile& ConfigService::_file() {
    if (!_configFile) {
        const QString directory = _directories.applicationSupportDirectory();
        _configFile.emplace(directory + QStringLiteral("/config.json"));
    }
    return *_configFile;
}

AppConfig ConfigService::load() {
    PrivateFile* file = nullptr;
    try {
        file = &_file();
        logLine(QStringLiteral("[Config] Looking for config at: ") + file->path());
        file->removeLeftoverTemporaries();
        if (!file->exists()) {
            logLine(QStringLiteral("[Config] Config file NOT found at this path"));
            return AppConfig();
        }
        logLine(QStringLiteral("[Config] Config file found!"));

        // The bytes go to the JSON reader as they are: it refuses text that is not UTF-8,
        // a character cut off at the end included.
        const QByteArray content = file->readAll(kMaxConfigFileBytes);
        return AppConfig::fromJson(
            parseJsonText(std::string_view(content.constData(), content.size())));
    } catch (const std::exception& error) {
        // The file holds the API key: the line names where and what, never the text.
        logLine(QStringLiteral("[Config] Error loading config: ") + describeWithoutContent(error));
    } catch (...) {
        logLine(QStringLiteral("[Config] Error loading config: unknown error"));
    }
    // A file that exists but could not be used is kept aside at the next save instead of
    // being overwritten with the defaults.
    if (file && file->exists()) {
        file->markUnusable();
    }
    return AppConfig();
}

void ConfigService::save(const AppConfig& config) {
    for (const QString& note : _file().write(config.toJsonString().toUtf8())) {
        logLine(QStringLiteral("[Config] ") + note);
    }
}
