#include "app/core/private_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path toFsPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason) {
    throw std::runtime_error(
        (what + QStringLiteral(" ") + path + QStringLiteral(": ") + reason).toStdString());
}

QString reasonOf(const std::error_code& error) {
    return QString::fromStdString(error.message());
}

}  // namespace

void ensurePrivateDirectory(const QString& path) {
    fs::path target = toFsPath(path);
    if (!target.has_filename()) {
        target = target.parent_path();  // "dir/" names the same directory as "dir"
    }

    // Find the missing directories from the target upwards, then create them top down.
    std::vector<fs::path> missing;
    for (fs::path current = target; !current.empty(); current = current.parent_path()) {
        std::error_code error;
        const fs::file_status status = fs::status(current, error);
        if (fs::exists(status)) {
            if (!fs::is_directory(status)) {
                fail(QStringLiteral("Cannot create directory"), path,
                     QFile::decodeName(current.c_str()) + QStringLiteral(" is not a directory"));
            }
            break;
        }
        missing.push_back(current);
        if (current == current.parent_path()) {
            break;
        }
    }

    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        std::error_code error;
        if (!fs::create_directory(*it, error)) {
            if (error) {
                fail(QStringLiteral("Cannot create directory"), QFile::decodeName(it->c_str()),
                     reasonOf(error));
            }
            continue;  // someone else made it meanwhile: theirs to keep as it is
        }
        // Set the mode explicitly: mkdir's mode is narrowed by the umask.
        fs::permissions(*it, fs::perms::owner_all, fs::perm_options::replace, error);
        if (error) {
            fail(QStringLiteral("Cannot restrict directory"), QFile::decodeName(it->c_str()),
                 reasonOf(error));
        }
    }
}

PrivateFile::PrivateFile(QString path) : _path(std::move(path)) {}

bool PrivateFile::exists() const {
    return QFileInfo::exists(_path);
}

QByteArray PrivateFile::readAll() const {
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read"), _path, file.errorString());
    }
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        fail(QStringLiteral("Cannot read"), _path, file.errorString());
    }
    return content;
}

void PrivateFile::write(const QByteArray& content) {
    ensurePrivateDirectory(QFileInfo(_path).absolutePath());

    // QSaveFile writes to a temporary file beside the target and renames it over the
    // target at commit, so a failure at any point leaves the old file whole.
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("Cannot write"), _path, file.errorString());
    }
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        fail(QStringLiteral("Cannot restrict"), _path, file.errorString());
    }
    if (file.write(content) != content.size()) {
        fail(QStringLiteral("Cannot write"), _path, file.errorString());
    }
    if (_keepBeforeWrite) {
        _moveAside();
        _keepBeforeWrite = false;
    }
    if (!file.commit()) {
        fail(QStringLiteral("Cannot write"), _path, file.errorString());
    }
}

void PrivateFile::_moveAside() {
    std::error_code error;
    // rename() replaces an older aside copy: the latest unusable content is the one kept.
    fs::rename(toFsPath(_path), toFsPath(asidePath()), error);
    if (error && error != std::errc::no_such_file_or_directory) {
        fail(QStringLiteral("Cannot keep the unusable file as"), asidePath(), reasonOf(error));
    }
}
