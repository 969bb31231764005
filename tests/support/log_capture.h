#pragma once

#include "app/core/log.h"
#include "tests/support/qt_printers.h"

#include <QStringList>

// Collects the log lines written while it lives, and restores the previous sink after.
class LogCapture {
public:
    LogCapture() {
        _previous = setLogSink([this](const QString& line) { _lines.append(line); });
    }
    ~LogCapture() { setLogSink(std::move(_previous)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return _lines; }
    void clear() { _lines.clear(); }

    // Lines that start with `prefix`, in order.
    QStringList linesStartingWith(const QString& prefix) const {
        QStringList matching;
        for (const QString& line : _lines) {
            if (line.startsWith(prefix)) {
                matching.append(line);
            }
        }
        return matching;
    }
    bool contains(const QString& line) const { return _lines.contains(line); }

private:
    QStringList _lines;
    LogSink _previous;
};
