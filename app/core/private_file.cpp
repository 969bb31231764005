#include "app/core/private_file.h"

#include "app/core/byte_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

QByteArray PrivateFile::readAll(qsizetype maxBytes) const {
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read"), _path, file.errorString());
    }
    const QString tooLarge =
        QStringLiteral("the file is larger than ") + describeByteLimit(maxBytes);
    if (file.size() > maxBytes) {
        fail(QStringLiteral("Cannot read"), _path, tooLarge);
    }
    // Read what the file holds and one byte more, in pieces: a single read of the limit
    // would first reserve a buffer of the limit's size (16 MiB for a config file of a few
    // hundred bytes), and the content would keep it. Reading on up to one byte beyond the
    // limit refuses a file that grows meanwhile too.
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray content;
    qint64 piece = file.size() + 1;
    while (content.size() <= maxBytes) {
        const QByteArray more = file.read(std::min<qint64>(piece, maxBytes + 1 - content.size()));
        if (file.error() != QFileDevice::NoError) {
            fail(QStringLiteral("Cannot read"), _path, file.errorString());
        }
        if (more.isEmpty()) {
            break;
        }
        content += more;
        piece = kPiece;
    }
    if (content.size() > maxBytes) {
        fail(QStringLiteral("Cannot read"), _path, tooLarge);
    }
    return content;
}

std::optional<QString> PrivateFile::write(const QByteArray& content) {
    ensurePrivateDirectory(QFileInfo(_path).absolutePath());

    // The unusable content is copied, not moved: moving would take a symbolic link away
    // from its place and leave the next start without a file.
    std::optional<QString> replacedUnread;
    if (_keepBeforeWrite) {
        replacedUnread = _copyAside();
        _keepBeforeWrite = false;
    }
    if (replacedUnread) {
        _removeUnwritable();
    }

    // QSaveFile writes to a temporary file beside the target (beside the link's target for
    // a symbolic link) and renames it over the target at commit, so a failure at any
    // point leaves the old file whole.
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
    if (!file.commit()) {
        fail(QStringLiteral("Cannot write"), _path, file.errorString());
    }
    return replacedUnread;
}

std::optional<QString> PrivateFile::_copyAside() const {
    // Opened here rather than by QFile, whose error does not tell a file that may not be
    // read from one that failed to open for a passing cause (too many open files): only
    // the first is replaced without a copy.
    const int descriptor = ::open(QFile::encodeName(_path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        const int cause = errno;
        if (cause == ENOENT) {
            return std::nullopt;  // nothing left to keep
        }
        const QString reason = reasonOf(std::error_code(cause, std::generic_category()));
        if (cause == EACCES || cause == EPERM) {
            return QStringLiteral("The unreadable file ") + _path +
                   QStringLiteral(" is replaced without a copy: ") + reason;
        }
        fail(QStringLiteral("Cannot keep the unusable file as"), asidePath(), reason);
    }
    QFile source;
    if (!source.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        fail(QStringLiteral("Cannot keep the unusable file as"), asidePath(), source.errorString());
    }
    // An older copy goes first, so that a link in its place is not followed.
    std::error_code error;
    fs::remove(toFsPath(asidePath()), error);

    QSaveFile aside(asidePath());
    if (!aside.open(QIODevice::WriteOnly) ||
        !aside.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        fail(QStringLiteral("Cannot keep the unusable file as"), asidePath(), aside.errorString());
    }
    // In pieces: the unusable file may be one refused for its size.
    constexpr qint64 kChunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        if (source.error() != QFileDevice::NoError) {
            fail(QStringLiteral("Cannot keep the unusable file as"), asidePath(),
                 source.errorString());
        }
        if (aside.write(chunk) != chunk.size()) {
            fail(QStringLiteral("Cannot keep the unusable file as"), asidePath(),
                 aside.errorString());
        }
    }
    if (!aside.commit()) {
        fail(QStringLiteral("Cannot keep the unusable file as"), asidePath(), aside.errorString());
    }
    return std::nullopt;
}

void PrivateFile::_removeUnwritable() const {
    // QSaveFile refuses to replace a file it may not write, although the rename that
    // replaces it needs only the directory. A file that could not even be read would then
    // block every save for good, so it goes first (where a symbolic link points; the link
    // stays). A crash before the new file is in place leaves no file, which the next
    // start reads as it read the unreadable one: as the defaults.
    const QFileInfo file(_path);
    if (file.isWritable()) {
        return;
    }
    const QString target = file.canonicalFilePath();
    if (target.isEmpty()) {
        return;  // gone meanwhile
    }
    std::error_code error;
    fs::remove(toFsPath(target), error);
    if (error) {
        fail(QStringLiteral("Cannot replace"), _path, reasonOf(error));
    }
}

void PrivateFile::removeLeftoverTemporaries() const {
    // QSaveFile names its temporary file "<name>.XXXXXX" (six random letters and digits)
    // beside the file it replaces, which for a symbolic link is the link's target. A
    // suffix of lower-case letters alone is left: it is far more likely a copy the user
    // made ("config.json.backup") than a leftover.
    static const QRegularExpression suffix(QStringLiteral("^\\.(?![a-z]{6}$)[A-Za-z0-9]{6}$"));
    QList<QFileInfo> places{QFileInfo(_path)};
    if (places.first().isSymLink()) {
        places.append(QFileInfo(places.first().canonicalFilePath()));
    }
    for (const QFileInfo& place : places) {
        const QString name = place.fileName();
        if (name.isEmpty()) {
            continue;
        }
        const QDir directory = place.absoluteDir();
        const QStringList candidates =
            directory.entryList({name + QStringLiteral(".??????")},
                                QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QString& candidate : candidates) {
            if (suffix.match(QStringView(candidate).mid(name.size())).hasMatch()) {
                QFile::remove(directory.filePath(candidate));
            }
        }
    }
}
