/*
 * All directories lie inside a QTemporaryDir. The support path is only computed, while the
 * temporary directory is created each time it is asked for. Both requests are counted even when
 * failWith makes them throw.
 */
#include "tests/support/fake_standard_directories.h"

#include <QDir>

#include <stdexcept>

FakeStandardDirectories::FakeStandardDirectories() {
    // A QTemporaryDir that could not be created has no path to build on.
    if (!_root.isValid()) {
        throw std::runtime_error("Cannot create a temporary directory for the test");
    }
    supportPath = _root.filePath(QStringLiteral("support/app"));
}

QString FakeStandardDirectories::applicationSupportDirectory() {
    ++applicationSupportRequests;
    if (failWith) {
        throw std::runtime_error(failWith->toStdString());
    }
    return supportPath;
}

QString FakeStandardDirectories::temporaryDirectory() {
    ++temporaryRequests;
    if (failWith) {
        throw std::runtime_error(failWith->toStdString());
    }
    const QString path = _root.filePath(QStringLiteral("tmp"));
    QDir().mkpath(path);
    return path;
}
