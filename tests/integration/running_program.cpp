/*
 * Runs the program's binary as a child process with its standard error going straight to the
 * test's own, and collects standard output as lines only when lines() is called. waitForLine and
 * waitForLineStartingWith poll lines() through QTest::qWaitFor, which keeps the event loop turning
 * so new output arrives between checks. The environment and channel mode must be set through
 * process() or exposeToScreenReaders before start(). The destructor ends a program still running,
 * so a test needs no cleanup of its own.
 */
#include "tests/integration/running_program.h"

#include "tests/support/file_helpers.h"

#include <QSystemTrayIcon>
#include <QTest>

RunningProgram::RunningProgram() {
    _process.setProgram(QStringLiteral(BREVLOK_HOST_PROGRAM));
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

// terminate asks the program to exit on its own; kill follows only if it has not finished after 5
// s, so the destructor blocks for at most about 10 s.
RunningProgram::~RunningProgram() {
    if (_process.state() != QProcess::NotRunning) {
        _process.terminate();
        if (!_process.waitForFinished(5000)) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }
}

QString RunningProgram::configPath() {
    // With XDG_DATA_HOME unset this yields a path under the filesystem root.
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Tesmarin/Brevlok/config.json");
}

void RunningProgram::writeConfig(const QByteArray& json) {
    putFile(configPath(), json);
}

// Starts again from the system environment, so it replaces any environment set on the process
// before it is called.
void RunningProgram::exposeToScreenReaders() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    _process.setProcessEnvironment(environment);
}

// Without BREVLOK_DESKTOP_NO_TRAY_HOST=1, waits up to 10 s for a tray host and gives up without
// starting the program if none appears.
bool RunningProgram::start() {
    // The program looks for a tray host once, as it starts: on a desktop that has one, as a
    // user's has, the tray host is up by then.
    if (qEnvironmentVariable("BREVLOK_DESKTOP_NO_TRAY_HOST") != QLatin1String("1") &&
        !QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000)) {
        return false;
    }
    _process.start();
    return _process.waitForStarted(5000);
}

// Takes only complete lines: a last line still missing its newline stays in the process buffer
// until the newline comes. chopped(1) drops that newline.
void RunningProgram::_read() {
    while (_process.canReadLine()) {
        _lines.append(QString::fromUtf8(_process.readLine()).chopped(1));
    }
}

const QStringList& RunningProgram::lines() {
    _read();
    return _lines;
}

bool RunningProgram::waitForLine(const QString& line, int timeoutMs) {
    return QTest::qWaitFor([&] { return lines().contains(line); }, timeoutMs);
}

// Passing the current lines().size() as `from` skips matches that were already read, so only lines
// printed after that point count.
bool RunningProgram::waitForLineStartingWith(const QString& prefix, qsizetype from, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            const QStringList& all = lines();
            for (qsizetype i = from; i < all.size(); ++i) {
                if (all[i].startsWith(prefix)) {
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
}
