/*
 * Nearest-rank order statistics over a sample, with NaN for an empty one.
 */
#pragma once

#include <QList>

#include <algorithm>
#include <cmath>

// Order statistics of a sample of measurements.
namespace stats {

inline double percentile(QList<double> values, double fraction) {
    if (values.isEmpty()) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    // With 5 values and 0.5 the index is ceil(2.5) - 1 = 2, the middle value. With 4 values it is
    // 1, the lower of the two middle values. A fraction of 0 clamps to the first value.
    const auto index = static_cast<qsizetype>(std::ceil(fraction * double(values.size()))) - 1;
    return values[std::clamp<qsizetype>(index, 0, values.size() - 1)];
}

inline double median(const QList<double>& values) {
    return percentile(values, 0.5);
}

inline double minimum(const QList<double>& values) {
    return values.isEmpty() ? NAN : *std::min_element(values.begin(), values.end());
}

}  // namespace stats
