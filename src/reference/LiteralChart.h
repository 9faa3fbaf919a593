// The reference chart: every column computed and painted in turn, its line drawn top to bottom
// through the canvas, then its minimum marks and curve points, with the literal operating-point
// choice (LiteralModel.h). This is the definition that the shipped DrawChart is proven against:
// it must leave the raster and the pen exactly as this does, at any size, limits, flags and
// number of threads, which the tests and the fuzzer check pixel by pixel; the benchmarks time
// both.
#pragma once

#include "chart/Raster.h"
#include "model/FrequencyModel.h"

#include <cstdint>

namespace ratiowise::reference {

void DrawChartLiteral(Raster& canvas, std::int32_t width, std::int32_t height,
                      const TuningLimits& limits);

} // namespace ratiowise::reference
