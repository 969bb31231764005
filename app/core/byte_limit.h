#pragma once

#include <QString>
#include <QtGlobal>

// A size limit as refusal messages name it: 16777216 gives "16 MiB".
inline QString describeByteLimit(qsizetype bytes) {
    return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MiB");
}
