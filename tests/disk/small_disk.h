#pragma once

#include <QString>

#include <optional>

// Filesystems of a fixed, small size for tests of a disk that fills up: each a tmpfs
// mounted on a temporary directory, seen by this process alone. Mounting one needs a
// mount namespace of the process's own, which enterPrivateMountNamespace() enters.

// Enters a mount namespace of this process's own, and a user namespace with it when the
// process is not allowed to mount as it is. The kernel refuses both to a process with
// more than one thread: call it first thing in main(). What mounts there stays there.
void enterPrivateMountNamespace();

// Why no small disk can be mounted in this process; none when it can.
std::optional<QString> whySmallDisksAreUnavailable();

class SmallDisk {
public:
    // Mounts a disk of `bytes` (rounded up to whole pages) holding at most `files` files
    // and directories, the root included; without a limit when 0. A disk that cannot be
    // mounted says why in failure().
    explicit SmallDisk(qint64 bytes, qint64 files = 0);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::optional<QString>& failure() const { return _failure; }
    const QString& path() const { return _path; }
    qint64 freeBytes() const;

    // Takes up the disk with a file of its own, "filler" at its root, until exactly
    // `bytes` stay free; a multiple of the page size. Returns why it could not.
    std::optional<QString> leaveFree(qint64 bytes);
    // Takes up every file the disk may still hold with empty files below "fillers".
    std::optional<QString> useUpFiles();
    // Gives back what leaveFree() and useUpFiles() took.
    void makeRoom();

private:
    QString _path;
    bool _mounted = false;
    std::optional<QString> _failure;
};
