#pragma once

#include "engine/standard_directories.h"

#include <QTemporaryDir>

#include <optional>

// Standard directories inside a fresh temporary directory that is removed with the fake.
// The application-support directory does not exist until something creates it.
class FakeStandardDirectories final : public StandardDirectories {
public:
    FakeStandardDirectories();

    QString applicationSupportDirectory() override;
    QString temporaryDirectory() override;

    // The temporary directory everything lies in.
    QString root() const { return _root.path(); }
    // Where applicationSupportDirectory() points; by default root()/"support/app".
    QString supportPath;

    // How often each directory was asked for, failed requests included.
    int applicationSupportRequests = 0;
    int temporaryRequests = 0;

    // While set, both requests throw std::runtime_error with this text.
    std::optional<QString> failWith;

private:
    QTemporaryDir _root;
};
