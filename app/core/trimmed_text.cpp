/*
 * Scans inward from each end past blanks and U+FEFF, then copies the span between; an all-blank
 * text yields an empty string.
 */
#include "app/core/trimmed_text.h"

namespace {

bool isWhiteSpace(QChar c) {
    return c.isSpace() || c == QChar(0xFEFF);
}

}  // namespace

QString trimmedWhiteSpace(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && isWhiteSpace(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}
