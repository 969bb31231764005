#pragma once

#include <QString>

// Where the application keeps its files. Implementations throw std::exception
// when a directory cannot be determined.
class StandardDirectories {
public:
    virtual ~StandardDirectories();

    // Per-user directory for the application's own files (configuration, history).
    // It need not exist yet.
    virtual QString applicationSupportDirectory() = 0;

    // Per-user directory for short-lived files, private to the user.
    virtual QString temporaryDirectory() = 0;
};
