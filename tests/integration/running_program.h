#pragma once

#include <QProcess>
#include <QStringList>

// The real program started by a test: its output read line by line, and on failure shown
// in the test's report. The program is ended when the helper goes, unless it has ended.
class RunningProgram {
public:
    RunningProgram();
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Starts the program once the desktop's tray host is up (unless the desktop has none);
    // false when it could not be started.
    bool start();
    // Reads the output until `line` has appeared.
    bool waitForLine(const QString& line, int timeoutMs = 10000);
    // Reads the output until a line starting with `prefix` has appeared after the first
    // `from` lines.
    bool waitForLineStartingWith(const QString& prefix, qsizetype from = 0, int timeoutMs = 10000);
    // Everything read so far, one entry per line.
    const QStringList& lines();
    QString output() { return lines().join(QLatin1Char('\n')); }

    QProcess& process() { return _process; }

    // Where the program keeps its settings on this desktop (XDG_DATA_HOME is private).
    static QString configPath();
    // Writes the settings the program reads as it starts.
    static void writeConfig(const QByteArray& json);
    // Has the program publish its widgets on the accessibility bus, as for a screen reader.
    void exposeToScreenReaders();

private:
    void _read();

    QProcess _process;
    QStringList _lines;
};
