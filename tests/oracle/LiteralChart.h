// The literal chart: every column computed and painted in turn, its line drawn top to bottom
// through the canvas, then its minimum marks and curve points, with the literal operating-point
// choice. The shipped DrawChart must leave the raster and the pen exactly as this does; the
// tests and the benchmarks use it as the reference.
#pragma once

#include "chart/Raster.h"
#include "model/FrequencyModel.h"

#include <cstdint>

namespace ratiowise::oracle {

void DrawChartLiteral(Raster& canvas, std::int32_t width, std::int32_t height,
                      const TuningLimits& limits);

} // namespace ratiowise::oracle
