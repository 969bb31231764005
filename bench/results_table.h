#pragma once

#include <QList>
#include <QString>

// One line of the printed table: our figure, one value per round, beside its reference
// in the same rounds, and the goal it is held to.
struct Row {
    QString figure;
    QList<double> ours;       // one value per round
    QList<double> reference;  // one value per round, or none
    QString goal;             // empty: no goal, the figure is informative
    double goalRatio = 0;     // met when the median ratio is at most this
    double goalAtMost = 0;    // met when our median is at most this
    QString note;

    // A figure without a goal.
    static Row informative(QString figure);
    // A goal stated for the reader, not checked.
    static Row expecting(QString figure, QString goal);
    // Met when our median is at most `ratio` times the reference's: "≤ 2x".
    static Row withinRatio(QString figure, double ratio);
    // Met when our median is at most `limitMs`: "≤ 16 ms".
    static Row withinMs(QString figure, double limitMs);
};

// The rows as a Markdown table: min and median of each side, their ratio and the verdict.
void printTable(const QList<Row>& rows);
