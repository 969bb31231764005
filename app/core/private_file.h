#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One of the application's own files that holds private data (the API key, customer
// details): it lives in a directory only the user can enter and is written so that it is
// either wholly old or wholly new, never cut short.
//
// Writing:
// - missing directories on the way are created with mode 0700;
// - the content goes to a temporary file "<name>.saving-XXXXXX" in the same directory,
//   which then replaces the file by a rename; the result always has mode 0600. A file that is a
//   symbolic link is written where the link points, and the link stays. A file the user may not
//   write is not replaced;
// - the rename comes only once the whole content is on the disk, and the directory is
//   synced after it. A write that cannot put all of the content there (a full disk)
//   fails with the reason and leaves the file as it was, with no temporary file beside it.
//   Once the rename has happened the write is done: a directory that cannot be synced
//   (some filesystems refuse it outright) only makes a note for the caller to log;
// - after markUnusable(), the next write first copies the file's present content to
//   "<name>.bad" (mode 0600), so that a file the program could not read is never lost
//   silently. A file the user may not read at all (mode 000, or a link to such a file)
//   has no content to copy: it is replaced without a copy, even where it may not be
//   written either, as long as its directory may be, and the write says so.
//
// Failures throw std::runtime_error with a text that names the path.
class PrivateFile {
public:
    explicit PrivateFile(QString path);

    const QString& path() const { return _path; }
    QString asidePath() const { return _path + QStringLiteral(".bad"); }

    bool exists() const;
    // The whole content; a file larger than `maxBytes` is refused unread.
    QByteArray readAll(qsizetype maxBytes) const;

    // The file exists but its content could not be used: keep it at the next write.
    void markUnusable() { _keepBeforeWrite = true; }

    // Returns notes for the caller to log, one line each: that the content marked unusable
    // could not be read to keep it, so the file was replaced without a copy; that the
    // directory could not be synced after the rename. Empty when there is nothing to say.
    QStringList write(const QByteArray& content);

    // Removes the temporary files that a write cut short (a crash, a power cut) left
    // beside the file and beside its "<name>.bad" copy. Never throws: what cannot be
    // removed stays.
    void removeLeftoverTemporaries() const;

private:
    // Copies the unusable content aside, adding write()'s notes to `notes`. Returns
    // whether the file is there but may not be read, so that there was nothing to copy.
    bool _copyAside(QStringList& notes) const;
    // Clears the way for the write where it would refuse to replace the file.
    void _removeUnwritable() const;

    QString _path;
    bool _keepBeforeWrite = false;
};

// Creates `path` and every missing directory above it with mode 0700; directories that
// already exist are left as they are.
void ensurePrivateDirectory(const QString& path);
