/*
 * Maps chart pixel columns linearly onto the HTT range, one at a time or as a run, with the
 * extended arithmetic done while an ArithmeticGuard is held.
 */
#include "model/ColumnAxis.h"

#include "extended/ArithmeticGuard.h"

#include <algorithm>

namespace ratiowise {

double ColumnToHTT(const TuningLimits& limits, std::int64_t x, std::int32_t width) {
    const ArithmeticGuard guard;
    return detail::ColumnToHTTUnderGuard(limits, x, width);
}

double detail::ColumnToHTTUnderGuard(const TuningLimits& limits, std::int64_t x,
                                     std::int32_t width) {
    // A width of 1 would make the divisor below zero.
    if (width <= 1) {
        return limits.HTTMin;
    }
    const Extended span = Extended(limits.HTTMax) - limits.HTTMin;
    // Multiplying before dividing keeps a rounded step from being scaled up by x. With limits 200
    // to 300 and width 101, column 50 gives 100 * 50 / 100 + 200 = 250. x is not clamped, so
    // columns outside the chart extrapolate.
    return static_cast<double>(span * Extended(x) / (width - 1) + limits.HTTMin);
}

void ColumnsToHTT(const TuningLimits& limits, std::int64_t first, int count, std::int32_t width,
                  double* HTT) {
    const ArithmeticGuard guard;
    if (width <= 1) {
        std::fill(HTT, HTT + count, limits.HTTMin);
        return;
    }
    const Extended span = Extended(limits.HTTMax) - limits.HTTMin;
    // One divisor for every column: in software it divides through a reciprocal made once.
    const ExtendedDivisor columns(Extended(width - 1));
    const Extended minimum = limits.HTTMin;
    for (int i = 0; i < count; ++i) {
        // Keep this order of operations in step with ColumnToHTTUnderGuard, or the two could round
        // the same column differently.
        HTT[i] = static_cast<double>(span * Extended(first + i) / columns + minimum);
    }
}

} // namespace ratiowise
