#include "app/core/log.h"

#include <QLocale>

#include <cmath>

void logLine(const QString& line) {
    engineLog(line);
}

LogSink setLogSink(LogSink sink) {
    return setEngineLogSink(std::move(sink));
}

QString formatLogNumber(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
