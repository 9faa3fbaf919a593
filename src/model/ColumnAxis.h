// The chart's horizontal axis: which HTT a pixel column stands for. The chart and the readout
// both turn a column into an HTT through these, so the readout names what the chart drew.
#pragma once

#include "model/Limits.h"

#include <cstdint>

namespace ratiowise {

// The HTT that pixel column x of a chart `width` pixels wide stands for:
// ((HTTMax - HTTMin) * x) / (width - 1) + HTTMin in extended precision, stored as a double.
// A chart one pixel wide (or narrower) has its column stand for HTTMin.
double ColumnToHTT(const TuningLimits& limits, std::int64_t x, std::int32_t width);

namespace detail {
// ColumnToHTT for a caller that holds an ArithmeticGuard already: the chart's loops.
double ColumnToHTTUnderGuard(const TuningLimits& limits, std::int64_t x, std::int32_t width);
} // namespace detail

// ColumnToHTT for the `count` columns from `first` on, into HTT[0] to HTT[count - 1].
void ColumnsToHTT(const TuningLimits& limits, std::int64_t first, int count, std::int32_t width,
                  double* HTT);

} // namespace ratiowise
