#pragma once

#include "app/core/private_file.h"
#include "app/models/app_config.h"

#include <optional>

class StandardDirectories;

// Keeps the AppConfig in "config.json" in the user's application-support directory.
// Both operations are synchronous: the directory lookup and the file operations do not
// wait on anything.
class ConfigService {
public:
    explicit ConfigService(StandardDirectories& directories);

    // The stored configuration, or the default configuration when there is no file or
    // anything fails (the failure is logged). Never throws and never writes.
    AppConfig load();

    // Writes the configuration, replacing the file. Throws std::exception on any failure.
    void save(const AppConfig& config);

private:
    // The configuration file, looked up once; a failed lookup is tried again next time.
    PrivateFile& _file();

    StandardDirectories& _directories;
    std::optional<PrivateFile> _configFile;
};
