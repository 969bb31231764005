/*
 * Prints benchmark rows as a Markdown table. Row's factories build on one another, and each adds a
 * goal text and, for the checked kinds, a limit. printTable takes each side's minimum and median
 * through stats, forms their ratio, and adds a verdict for each limit that applies, then the note.
 */
#include "bench/results_table.h"

#include "bench/stats.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

QString number(double value, int decimals = 2) {
    // NaN, which stats returns for an empty sample, prints as "n/a".
    return std::isnan(value) ? QStringLiteral("n/a") : QString::number(value, 'f', decimals);
}

}  // namespace

Row Row::informative(QString figure) {
    Row row;
    row.figure = std::move(figure);
    return row;
}

Row Row::expecting(QString figure, QString goal) {
    Row row = informative(std::move(figure));
    row.goal = std::move(goal);
    return row;
}

Row Row::withinRatio(QString figure, double ratio) {
    // arg drops needless decimals, so 2 gives "≤ 2x" and 1.5 gives "≤ 1.5x".
    Row row = expecting(std::move(figure), QStringLiteral("≤ %1x").arg(ratio));
    row.goalRatio = ratio;
    return row;
}

Row Row::withinMs(QString figure, double limitMs) {
    Row row = expecting(std::move(figure), QStringLiteral("≤ %1 ms").arg(limitMs));
    row.goalAtMost = limitMs;
    return row;
}

void printTable(const QList<Row>& rows) {
    std::printf(
        "\n| figure | ours min | ours median | reference min | reference median | ratio | goal "
        "|\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        const double oursMedian = stats::median(row.ours);
        const double referenceMedian = stats::median(row.reference);
        // Median over median, so 12 over 5 gives 2.40. With no reference rounds it is NaN.
        const double ratio = row.reference.isEmpty() ? NAN : oursMedian / referenceMedian;
        QString goal = row.goal;
        const auto verdict = [](bool met) {
            return met ? QStringLiteral(": met") : QStringLiteral(": MISSED");
        };
        // A ratio goal of 2 against 2.40 appends ": MISSED". A goal field of zero turns that check
        // off.
        if (row.goalRatio > 0 && !std::isnan(ratio)) {
            goal += verdict(ratio <= row.goalRatio);
        }
        if (row.goalAtMost > 0 && !row.ours.isEmpty()) {
            goal += verdict(oursMedian <= row.goalAtMost);
        }
        if (!row.note.isEmpty()) {
            // The note follows the goal after "; ", or stands alone when there is no goal.
            goal += (goal.isEmpty() ? QString() : QStringLiteral("; ")) + row.note;
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", qUtf8Printable(row.figure),
                    qUtf8Printable(number(stats::minimum(row.ours))),
                    qUtf8Printable(number(oursMedian)),
                    qUtf8Printable(number(stats::minimum(row.reference))),
                    qUtf8Printable(number(referenceMedian)), qUtf8Printable(number(ratio)),
                    qUtf8Printable(goal));
    }
}
