#include "app/core/private_file.h"

#include "app/core/byte_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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

QString reasonOf(int cause) {
    return reasonOf(std::error_code(cause, std::generic_category()));
}

// The mark in the names of temporary files: the clean-up removes every "<name>.saving-XXXXXX"
// and so can never take a user's own copy ("config.json.backup") for one.
constexpr char kTemporaryMark[] = ".saving-";

// A new file that takes the place of `target` as a whole. The content goes to a temporary
// file "<name>.saving-XXXXXX" beside the target and reaches the disk before the rename puts it in
// the target's place, so that a power cut leaves either file whole. Every step is checked
// on its own: a disk may take a write it has no room for and report it only at the flush
// or the close (a network filesystem, a quota), and a full one may take part of a write
// and refuse the rest. On any failure the temporary file goes and the target stays as it
// was.
class Replacement {
public:
    // Failures throw with texts "<what> <shownPath>: <reason>", and "<restrictWhat> ..."
    // when the file cannot be made private.
    Replacement(const QString& target, QString what, QString restrictWhat, QString shownPath)
        : _target(QFile::encodeName(target)),
          _what(std::move(what)),
          _shownPath(std::move(shownPath)) {
        QByteArray name = _target + kTemporaryMark + "XXXXXX";
        _descriptor = ::mkostemp(name.data(), O_CLOEXEC);
        if (_descriptor < 0) {
            _fail(_what, errno);
        }
        _temporary = name;
        // Set explicitly: the mode mkostemp gives is narrowed by the umask.
        if (::fchmod(_descriptor, S_IRUSR | S_IWUSR) != 0) {
            _fail(restrictWhat, errno);
        }
    }
    ~Replacement() { _discard(); }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    void append(const char* data, qint64 size) {
        while (size > 0) {
            const ssize_t written = ::write(_descriptor, data, static_cast<size_t>(size));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written < 0) {
                _fail(_what, errno);
            }
            // A full disk takes what fits and refuses the rest at the next write.
            data += written;
            size -= written;
        }
    }

    // Returns, when the new file is in place but its directory could not be synced, a
    // note that says so for the caller to log.
    std::optional<QString> commit() {
        if (::fsync(_descriptor) != 0) {
            _fail(_what, errno);
        }
        const int descriptor = std::exchange(_descriptor, -1);
        if (::close(descriptor) != 0) {
            _fail(_what, errno);
        }
        if (::rename(_temporary.constData(), _target.constData()) != 0) {
            _fail(_what, errno);
        }
        _temporary.clear();
        // The rename is on the disk only once the directory is. Should that fail, the new
        // file is in place all the same, and is what the program goes on with: the save
        // is done, but might not outlast a power cut.
        const QString directory = QFileInfo(QFile::decodeName(_target)).absolutePath();
        const int directoryDescriptor =
            ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (directoryDescriptor < 0 || ::fsync(directoryDescriptor) != 0) {
            const int cause = errno;
            if (directoryDescriptor >= 0) {
                ::close(directoryDescriptor);
            }
            return QStringLiteral("Cannot sync directory ") + directory +
                   QStringLiteral(" after saving ") + _shownPath + QStringLiteral(": ") +
                   reasonOf(cause);
        }
        ::close(directoryDescriptor);
        return std::nullopt;
    }

private:
    [[noreturn]] void _fail(const QString& what, int cause) {
        _discard();
        fail(what, _shownPath, reasonOf(cause));
    }

    void _discard() {
        if (_descriptor >= 0) {
            ::close(std::exchange(_descriptor, -1));
        }
        if (!_temporary.isEmpty()) {
            ::unlink(_temporary.constData());
            _temporary.clear();
        }
    }

    QByteArray _target;
    QString _what;
    QString _shownPath;
    QByteArray _temporary;
    int _descriptor = -1;
};

// Where a write of `path` puts the content: for a symbolic link, the file it points at,
// followed link by link, so that a link to a file not made yet names where to make it.
QString writtenPath(const QString& path) {
    QFileInfo file(path);
    if (!file.isSymLink()) {
        return path;
    }
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth) {
        file.setFile(file.symLinkTarget());
    }
    // A loop of links leads to no file: the link itself is replaced.
    return file.isSymLink() ? path : file.filePath();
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

QStringList PrivateFile::write(const QByteArray& content) {
    ensurePrivateDirectory(QFileInfo(_path).absolutePath());

    // The unusable content is copied, not moved: moving would take a symbolic link away
    // from its place and leave the next start without a file.
    QStringList notes;
    if (_keepBeforeWrite) {
        // Kept marked until the copy is made: a write that fails first tries again.
        const bool unreadable = _copyAside(notes);
        _keepBeforeWrite = false;
        if (unreadable) {
            _removeUnwritable();
        }
    }

    const QString target = writtenPath(_path);
    // A file the user made read-only is not replaced behind their back, although the
    // directory would allow the rename.
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isWritable()) {
        fail(QStringLiteral("Cannot write"), _path,
             QStringLiteral("Existing file ") + target + QStringLiteral(" is not writable"));
    }
    Replacement file(target, QStringLiteral("Cannot write"), QStringLiteral("Cannot restrict"),
                     _path);
    file.append(content.constData(), content.size());
    if (std::optional<QString> note = file.commit()) {
        notes.append(*note);
    }
    return notes;
}

bool PrivateFile::_copyAside(QStringList& notes) const {
    // Opened here rather than by QFile, whose error does not tell a file that may not be
    // read from one that failed to open for a passing cause (too many open files): only
    // the first is replaced without a copy.
    const int descriptor = ::open(QFile::encodeName(_path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        const int cause = errno;
        if (cause == ENOENT) {
            return false;  // nothing left to keep
        }
        const QString reason = reasonOf(std::error_code(cause, std::generic_category()));
        if (cause == EACCES || cause == EPERM) {
            notes.append(QStringLiteral("The unreadable file ") + _path +
                         QStringLiteral(" is replaced without a copy: ") + reason);
            return true;
        }
        fail(QStringLiteral("Cannot keep the unusable file as"), asidePath(), reason);
    }
    QFile source;
    if (!source.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        fail(QStringLiteral("Cannot keep the unusable file as"), asidePath(), source.errorString());
    }
    // An older copy goes first, whatever it is (a link, an empty directory), so that the
    // new copy takes its name.
    std::error_code error;
    fs::remove(toFsPath(asidePath()), error);

    const QString failure = QStringLiteral("Cannot keep the unusable file as");
    Replacement aside(asidePath(), failure, failure, asidePath());
    // In pieces: the unusable file may be one refused for its size.
    constexpr qint64 kChunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        if (source.error() != QFileDevice::NoError) {
            fail(failure, asidePath(), source.errorString());
        }
        aside.append(chunk.constData(), chunk.size());
    }
    if (std::optional<QString> note = aside.commit()) {
        notes.append(*note);
    }
    return false;
}

void PrivateFile::_removeUnwritable() const {
    // A write refuses to replace a file the user may not write, although the rename that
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
    // A write names its temporary file "<name>.saving-XXXXXX" (six random letters and
    // digits) beside the file it replaces, which for a symbolic link is the link's target,
    // and so does the copy "<name>.bad". Earlier versions named it "<name>.XXXXXX"; of
    // those, a suffix of lower-case letters alone is left: it is far more likely a copy
    // the user made ("config.json.backup") than a leftover.
    static const QRegularExpression marked(QStringLiteral("^\\.saving-[A-Za-z0-9]{6}$"));
    static const QRegularExpression unmarked(QStringLiteral("^\\.(?![a-z]{6}$)[A-Za-z0-9]{6}$"));
    const auto removeMatching = [](const QDir& directory, const QString& name,
                                   const QString& pattern, const QRegularExpression& suffix) {
        const QStringList candidates = directory.entryList(
            {name + pattern}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QString& candidate : candidates) {
            if (suffix.match(QStringView(candidate).mid(name.size())).hasMatch()) {
                QFile::remove(directory.filePath(candidate));
            }
        }
    };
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
        for (const QString& written : {name, name + QStringLiteral(".bad")}) {
            removeMatching(directory, written, QStringLiteral(".saving-??????"), marked);
        }
        removeMatching(directory, name, QStringLiteral(".??????"), unmarked);
    }
}
