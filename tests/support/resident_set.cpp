#include "tests/support/resident_set.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace {

// A "<key>:   <n> kB" line of /proc/self/status, in bytes; -1 when it is not there.
qint64 statusFigure(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = key + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            const QList<QByteArray> fields = line.mid(prefix.size()).simplified().split(' ');
            bool ok = false;
            const qint64 kibibytes = fields.value(0).toLongLong(&ok);
            return ok ? kibibytes * 1024 : -1;
        }
    }
    return -1;
}

}  // namespace

qint64 residentSetBytes() {
    return statusFigure("VmRSS");
}

qint64 peakResidentSetBytes() {
    return statusFigure("VmHWM");
}

bool resetPeakResidentSet() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5", 1) == 1 &&
           clearRefs.flush();
}
