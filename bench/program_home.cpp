/*
 * Builds a throwaway home for one run of the program and writes its configuration file there
 * before the program starts. homeTemplate picks a parent on disk, and the constructor creates the
 * folder and the config. environment() then points HOME and the XDG variables into that folder,
 * with XDG_DATA_HOME at the data path that holds the config. QTemporaryDir removes the folder when
 * the ProgramHome is destroyed, so the home must outlive the run.
 */
#include "bench/program_home.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_ws_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/vfs.h>

#include <stdexcept>

namespace {

constexpr long kTmpfsMagic = 0x01021994;
constexpr long kRamfsMagic = 0x858458f6;

long fileSystemType(const QString& path) {
    struct statfs info {};
    // A failed statfs gives 0, which matches neither in-memory type, so such a path is treated as
    // on disk.
    return statfs(QFile::encodeName(path).constData(), &info) == 0 ? long(info.f_type) : 0;
}

bool inMemory(const QString& path) {
    const long type = fileSystemType(path);
    return type == kTmpfsMagic || type == kRamfsMagic;
}

QString homeTemplate() {
    const QString temporary = QDir::tempPath();
    // The fallback parent is the folder of the harness executable.
    const QString parent = inMemory(temporary) ? QCoreApplication::applicationDirPath() : temporary;
    return parent + QStringLiteral("/brevlok-bench-XXXXXX");
}

}  // namespace

ProgramHome::ProgramHome(const LoopbackWsServer& ws, const LoopbackHttpServer& http)
    : _dir(homeTemplate()) {
    if (!_dir.isValid()) {
        throw std::runtime_error("cannot make a home for the program: " +
                                 _dir.errorString().toStdString());
    }
    // This lies under dataPath, the folder that environment() passes as XDG_DATA_HOME.
    const QString support = dataPath() + QStringLiteral("/Tesmarin/Brevlok");
    QDir().mkpath(support);
    QFile config(support + QStringLiteral("/config.json"));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral(R"({"threecx_ws_url": "%1", "my_extension": "101",
        "api_base_url": "%2", "api_key": "bench-key-0123456789", "start_minimized": true})")
                     .arg(ws.url().toString(), http.url().toString())
                     .toUtf8());
}

QProcessEnvironment ProgramHome::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), _dir.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataPath());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _dir.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), _dir.path() + QStringLiteral("/cache"));
    return environment;
}

QString ProgramHome::dataPath() const {
    return _dir.path() + QStringLiteral("/data");
}

QString ProgramHome::dataFileSystem() const {
    switch (fileSystemType(dataPath())) {
        case 0xEF53:
            return QStringLiteral("ext4");
        case 0x58465342:
            return QStringLiteral("xfs");
        case 0x9123683E:
            return QStringLiteral("btrfs");
        case 0x2FC12FC1:
            return QStringLiteral("zfs");
        case 0x794C7630:
            return QStringLiteral("overlayfs");
        case kTmpfsMagic:
            return QStringLiteral("tmpfs");
        case kRamfsMagic:
            return QStringLiteral("ramfs");
        default:
            // Other types print in lowercase hex, for example "file system 0x1234".
            return QStringLiteral("file system 0x%1").arg(fileSystemType(dataPath()), 0, 16);
    }
}
