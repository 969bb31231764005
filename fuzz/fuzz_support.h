#pragma once

// Shared by the fuzz targets: quiet logging, inputs as text, and a check that reports an
// input that was accepted but read wrongly as a crash, so that libFuzzer keeps it.

#include "app/core/log.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace fuzz {

// The input's bytes, copied so that nothing reads past them.
inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Collects the log lines of one input instead of printing them: millions of inputs would
// otherwise flood the terminal, and some targets judge an input by what was logged.
class QuietLog {
public:
    QuietLog() {
        _previous = setLogSink([this](const QString& line) { _lines.append(line); });
    }
    ~QuietLog() { setLogSink(std::move(_previous)); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

    bool anyStartsWith(const QString& prefix) const {
        for (const QString& line : _lines) {
            if (line.startsWith(prefix)) {
                return true;
            }
        }
        return false;
    }

private:
    QStringList _lines;
    LogSink _previous;
};

// An input the code accepted but read wrongly: say what went wrong and abort, which
// libFuzzer reports like a crash and keeps the input for.
[[noreturn]] inline void fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %s\n%s\n", what, qUtf8Printable(detail));
    std::abort();
}

inline void check(bool condition, const char* what, const QString& detail = QString()) {
    if (!condition) {
        fail(what, detail);
    }
}

// Local times are read and written in the system's zone; a fixed zone keeps every run
// of an input the same.
inline void useUtcZone() {
    setenv("TZ", "UTC", 1);
    tzset();
}

}  // namespace fuzz
