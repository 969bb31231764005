#include "plugins/standard_directories_plugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when `path` is a real directory (not a link) that belongs to this user.
bool isOwnDirectory(const QString& path, mode_t* mode = nullptr) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return false;
    }
    if (mode != nullptr) {
        *mode = status.st_mode;
    }
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

// ... and that nobody else can enter.
bool isPrivateDirectory(const QString& path) {
    mode_t mode = 0;
    return isOwnDirectory(path, &mode) && (mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Makes `path` (its parents as needed) and checks that it ended up private.
QString makePrivateDirectory(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0 && errno != EEXIST) {
        throw std::runtime_error("Cannot create the temporary directory " + path.toStdString() +
                                 ": " + std::strerror(errno));
    }
    mode_t mode = 0;
    if (isOwnDirectory(path, &mode) && (mode & (S_IRWXG | S_IRWXO)) != 0) {
        // Our own folder, left open by an earlier program: close it.
        ::chmod(QFile::encodeName(path).constData(), S_IRWXU);
    }
    if (!isPrivateDirectory(path)) {
        throw std::runtime_error("The temporary directory " + path.toStdString() +
                                 " is not a private directory of this user");
    }
    return path;
}

QString folderName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("app") : name;
}

}  // namespace

void StandardDirectoriesPlugin::registerWithRegistrar(PluginRegistrar& registrar) {
    registrar.publish<StandardDirectories>(std::make_shared<StandardDirectoriesPlugin>());
}

QString StandardDirectoriesPlugin::applicationSupportDirectory() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty()) {
        throw std::runtime_error("No application support directory for this user");
    }
    return path;
}

QString StandardDirectoriesPlugin::temporaryDirectory() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateDirectory(runtime)) {
        return makePrivateDirectory(QDir(runtime).filePath(folderName()));
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        throw std::runtime_error("No private temporary directory for this user");
    }
    return makePrivateDirectory(QDir(cache).filePath(folderName() + QStringLiteral("/tmp")));
}
