#include "tests/disk/small_disk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::optional<QString> unavailable = QStringLiteral("the test's main() entered no mount namespace");

QString errnoText(const QString& what) {
    return what + QStringLiteral(": ") + QString::fromUtf8(std::strerror(errno));
}

bool writeWhole(int descriptor, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

std::optional<QString> writeProcFile(const char* path, const QByteArray& text) {
    const int descriptor = ::open(path, O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return errnoText(QString::fromUtf8(path));
    }
    const bool written = writeWhole(descriptor, text.constData(), text.size());
    const QString failure = errnoText(QString::fromUtf8(path));
    ::close(descriptor);
    return written ? std::nullopt : std::optional(failure);
}

// A mount made in the namespace must not reach back into the one the process came from,
// where "/" is often shared.
std::optional<QString> makeMountsPrivate() {
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return errnoText(QStringLiteral("making the mounts private"));
    }
    return std::nullopt;
}

std::optional<QString> enterNamespaces() {
    QStringList failures;
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) == 0) {
            return makeMountsPrivate();
        }
        failures << errnoText(QStringLiteral("unshare(CLONE_NEWNS)"));
    }
    // Without the right to mount here, a user namespace of its own gives it. The user and
    // the group stay the ones the process had, so that its files keep their owner.
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        failures << errnoText(QStringLiteral("unshare(CLONE_NEWUSER | CLONE_NEWNS)"));
        return failures.join(QStringLiteral("; "));
    }
    // The kernel maps an unprivileged process's group only once it may no longer drop
    // supplementary groups; kernels before 3.19 have no such file and need nothing.
    if (::access("/proc/self/setgroups", F_OK) == 0) {
        if (auto failure = writeProcFile("/proc/self/setgroups", "deny")) {
            return failure;
        }
    }
    if (auto failure = writeProcFile("/proc/self/uid_map", QByteArray::number(user) + ' ' +
                                                               QByteArray::number(user) + " 1\n")) {
        return failure;
    }
    if (auto failure =
            writeProcFile("/proc/self/gid_map",
                          QByteArray::number(group) + ' ' + QByteArray::number(group) + " 1\n")) {
        return failure;
    }
    return makeMountsPrivate();
}

qint64 pageSize() {
    return ::sysconf(_SC_PAGESIZE);
}

}  // namespace

void enterPrivateMountNamespace() {
    unavailable = enterNamespaces();
    if (unavailable) {
        unavailable = QStringLiteral("No mount namespace of the test's own (") + *unavailable +
                      QStringLiteral("), so no small disk can be mounted");
    }
}

std::optional<QString> whySmallDisksAreUnavailable() {
    return unavailable;
}

SmallDisk::SmallDisk(qint64 bytes, qint64 files) {
    if (unavailable) {
        _failure = unavailable;
        return;
    }
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/brevlok-disk-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        _failure = errnoText(QStringLiteral("mkdtemp"));
        return;
    }
    _path = QFile::decodeName(pattern);
    QByteArray options = "mode=0700,size=" + QByteArray::number(bytes);
    if (files > 0) {
        options += ",nr_inodes=" + QByteArray::number(files);
    }
    if (::mount("tmpfs", pattern.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) !=
        0) {
        _failure =
            errnoText(QStringLiteral("mounting a tmpfs with ") + QString::fromLatin1(options));
        return;
    }
    _mounted = true;
}

SmallDisk::~SmallDisk() {
    if (_mounted) {
        ::umount2(QFile::encodeName(_path).constData(), MNT_DETACH);
    }
    if (!_path.isEmpty()) {
        ::rmdir(QFile::encodeName(_path).constData());
    }
}

qint64 SmallDisk::freeBytes() const {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(_path).constData(), &info) != 0) {
        return -1;
    }
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

std::optional<QString> SmallDisk::leaveFree(qint64 bytes) {
    const qint64 toTake = freeBytes() - bytes;
    if (toTake < 0 || toTake % pageSize() != 0) {
        return QStringLiteral("Cannot leave %1 bytes free of %2").arg(bytes).arg(freeBytes());
    }
    const QByteArray filler = QFile::encodeName(_path) + "/filler";
    const int descriptor =
        ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return errnoText(QStringLiteral("filler"));
    }
    const QByteArray zeros(static_cast<qsizetype>(pageSize()), '\0');
    for (qint64 taken = 0; taken < toTake; taken += zeros.size()) {
        if (!writeWhole(descriptor, zeros.constData(), zeros.size())) {
            const QString failure = errnoText(QStringLiteral("filler"));
            ::close(descriptor);
            return failure;
        }
    }
    ::close(descriptor);
    if (freeBytes() != bytes) {
        return QStringLiteral("%1 bytes free instead of %2").arg(freeBytes()).arg(bytes);
    }
    return std::nullopt;
}

std::optional<QString> SmallDisk::useUpFiles() {
    const QByteArray directory = QFile::encodeName(_path) + "/fillers";
    if (::mkdir(directory.constData(), 0700) != 0) {
        return errno == ENOSPC ? std::nullopt : std::optional(errnoText("fillers"));
    }
    for (int i = 0;; ++i) {
        const QByteArray name = directory + '/' + QByteArray::number(i);
        const int descriptor =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            return errno == ENOSPC ? std::nullopt : std::optional(errnoText(name));
        }
        ::close(descriptor);
    }
}

void SmallDisk::makeRoom() {
    QFile::remove(_path + QStringLiteral("/filler"));
    QDir(_path + QStringLiteral("/fillers")).removeRecursively();
}
