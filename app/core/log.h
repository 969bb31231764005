#pragma once

#include <QString>

#include <functional>

// Console diagnostics: every line goes whole to standard output, or to the sink a
// test has installed.
void logLine(const QString& line);

using LogSink = std::function<void(const QString& line)>;

// Replaces the destination of log lines; an empty sink restores standard output.
// Returns the previous sink so that callers can restore it.
LogSink setLogSink(LogSink sink);

// Numbers as log lines print them: whole-number doubles keep ".0" (1920.0),
// others their shortest round-tripping form.
QString formatLogNumber(double value);
