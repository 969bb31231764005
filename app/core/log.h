#pragma once

#include "engine/engine_log.h"

#include <QString>

// Console diagnostics: every line goes whole to standard output, or to the sink a
// test has installed. The application shares the engine's console, so its lines and
// the plug-ins' lines keep their order.
void logLine(const QString& line);

using LogSink = EngineLogSink;

// Replaces the destination of log lines; an empty sink restores standard output.
// Returns the previous sink so that callers can restore it.
LogSink setLogSink(LogSink sink);

// Numbers as log lines print them: whole-number doubles keep ".0" (1920.0),
// others their shortest round-tripping form.
QString formatLogNumber(double value);
