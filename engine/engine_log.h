#pragma once

#include <QString>

#include <functional>

// Diagnostic lines of the engine and the plug-ins: whole lines on standard output, or to
// the sink a test has installed.
void engineLog(const QString& line);

using EngineLogSink = std::function<void(const QString& line)>;

// Replaces the destination; an empty sink restores standard output. Returns the previous one.
EngineLogSink setEngineLogSink(EngineLogSink sink);
