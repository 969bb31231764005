#pragma once

// For the targets that read the program's own files: an application-support directory
// of their own, and a way to put an input there as the file's content.

#include "engine/standard_directories.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace fuzz {

class TemporaryDirectories final : public StandardDirectories {
public:
    TemporaryDirectories() {
        if (!_root.isValid() || !QDir().mkpath(applicationSupportDirectory())) {
            std::abort();
        }
    }
    QString applicationSupportDirectory() override { return _root.path() + "/support"; }
    QString temporaryDirectory() override { return _root.path() + "/tmp"; }

    // Replaces the file `name` in the support directory with exactly these bytes, and
    // removes what an earlier input's save left beside it.
    void putFile(const QString& name, const QByteArray& content) {
        QDir support(applicationSupportDirectory());
        for (const QString& entry : support.entryList(QDir::Files | QDir::Hidden)) {
            support.remove(entry);
        }
        QFile file(support.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(content) != content.size()) {
            std::abort();
        }
    }

private:
    QTemporaryDir _root;
};

}  // namespace fuzz
