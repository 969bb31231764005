/*
 * Routes each diagnostic line to a function-local static sink or, while that sink is empty, writes
 * it to stdout as UTF-8 with a newline and flushes at once.
 */
#include "engine/engine_log.h"

#include <cstdio>

namespace {

EngineLogSink& currentSink() {
    static EngineLogSink sink;
    return sink;
}

}  // namespace

void engineLog(const QString& line) {
    if (const EngineLogSink& sink = currentSink()) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

EngineLogSink setEngineLogSink(EngineLogSink sink) {
    EngineLogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}
