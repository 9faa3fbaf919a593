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

// Blends each channel toward the target's: Round((1 - weight) * a + weight * b) in extended
// precision, capped at 255. Bits 24 to 30 of `color` pass through; bit 31 is cleared.
TColor BlendColor(TColor color, TColor target, double weight);

} // namespace ratiowise
