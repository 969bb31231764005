#include "app/services/config_service.h"

#include "app/core/json_text.h"
#include "app/core/log.h"
#include "engine/standard_directories.h"

#include <QStringDecoder>

#include <exception>
#include <stdexcept>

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

        const QByteArray content = file->readAll(kMaxConfigFileBytes);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(content);
        if (utf8.hasError()) {
            throw std::runtime_error("Config file is not valid UTF-8");
        }
        return AppConfig::fromJson(parseJsonText(toStdString(text)));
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
    _file().write(config.toJsonString().toUtf8());
}
