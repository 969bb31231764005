#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class LoopbackHttpServer;
class LoopbackWsServer;

// A home of its own for one run of the program, its configuration pointing at the
// harness's loopback servers, so that it starts connected and idle in the tray. The
// program writes its history as every call comes in, so the home lies on a disk: where the
// temporary folder is in memory (tmpfs), the home goes beside the harness in the build
// tree instead.
class ProgramHome {
public:
    ProgramHome(const LoopbackWsServer& ws, const LoopbackHttpServer& http);

    QProcessEnvironment environment() const;
    // Where the program's files are, and the kind of file system that holds them
    // ("ext4", "tmpfs", ...).
    QString dataPath() const;
    QString dataFileSystem() const;

private:
    QTemporaryDir _dir;
};
