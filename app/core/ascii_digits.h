#pragma once

#include <QString>
#include <QStringView>

// The ASCII digits 0 to 9 of `text` in their order, together with any character listed in
// `alsoKeep`; everything else goes, digits of other scripts included. The phone-number
// rules (display grouping, lookup path, follow-up matching) all start from this.
inline QString keepAsciiDigits(QStringView text, QStringView alsoKeep = {}) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || alsoKeep.contains(c)) {
            kept.append(c);
        }
    }
    return kept;
}
