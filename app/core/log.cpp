#include "app/core/log.h"

#include <QLocale>

#include <cmath>
#include <cstdio>

namespace {

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

}  // namespace

void logLine(const QString& line) {
    if (const LogSink& sink = currentSink()) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

LogSink setLogSink(LogSink sink) {
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

QString formatLogNumber(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
