// The chart: for every pixel column the HTT, the operating point, the column shading, the
// three minimum marks and the three clock curves (CPU red, memory green, LDT blue).
#pragma once

#include "chart/Raster.h"
#include "model/FrequencyModel.h"

#include <cstdint>

namespace ratiowise {

// Paints the whole chart for `limits` and the frequency tables onto `canvas`, `width` x
// `height` pixels (normally the raster's own size).
void DrawChart(Raster& canvas, std::int32_t width, std::int32_t height, const TuningLimits& limits);

class Workers;
// The same, with the work shared out among the threads of `workers` (the one above uses the
// program's shared pool). The picture is the same whatever the number of threads.
void DrawChart(Raster& canvas, std::int32_t width, std::int32_t height, const TuningLimits& limits,
               Workers& workers);

// The column at which the chart places what it draws for `HTT` on a chart `width` pixels
// wide: Round(((HTT - HTTMin) / (HTTMax - HTTMin)) * (width - 1)) in extended precision, ties to
// even. With HTTMin equal to HTTMax there is no scale and the result is `drawnColumn`, the
// column being drawn. The result is saturated into +-2^62, far outside any raster.
std::int64_t HTTToColumn(const TuningLimits& limits, std::int32_t width, double HTT,
                         std::int64_t drawnColumn);

// The row of `value` on a scale from `graphMinimum` (bottom row, height - 1) to `maximum`
// (row 0) on a chart `height` pixels high: (height - 1) - Round(((value - graphMinimum) /
// (maximum - graphMinimum)) * (height - 1)) in extended precision, ties to even. Values off the
// scale give rows outside the raster; the rounded term is saturated into +-2^62 (a term that
// is not a number, such as an infinite value times a height of 1, counts as 0).
std::int64_t ValueToRow(std::int32_t height, double value, double maximum, double graphMinimum);

namespace detail {
// HTTToColumn and ValueToRow for a caller that holds an ArithmeticGuard already: the chart's
// loops.
std::int64_t HTTToColumnUnderGuard(const TuningLimits& limits, std::int32_t width, double HTT,
                                   std::int64_t drawnColumn);
std::int64_t ValueToRowUnderGuard(std::int32_t height, double value, double maximum,
                                  double graphMinimum);
} // namespace detail

// Blends each channel toward the target's: Round((1 - weight) * a + weight * b) in extended
// precision, capped at 255. Bits 24 to 30 of `color` pass through; bit 31 is cleared.
TColor BlendColor(TColor color, TColor target, double weight);

} // namespace ratiowise
