// Painting a planned block into the raster. Every column's line covers all the rows of the
// raster (or the first `height` of them), so the lines are painted first, row by row, and what
// the columns draw over them afterwards, in the order of the columns. A pixel drawn for column
// x that a later column's line would cover is left out: the lines of the columns after x lie
// at x + 1 to width - 1. Each function paints only the rows it is given, so threads that take
// different rows never write the same pixel.
#pragma once

#include "chart/detail/ChartFrame.h"
#include "chart/detail/ColumnPlan.h"

#include <cstdint>

namespace ratiowise::chart_detail {

// The lines of the block's columns in rows top to bottom - 1 (none where the raster is empty).
void PaintLines(const ChartFrame& frame, const Block& block, const ColumnPlan& plan,
                std::int64_t top, std::int64_t bottom);

// The minimum marks and the curves of the block in rows top to bottom - 1, whose lines are
// painted, where every column draws at its own place (plan.inPlace). `before` is the column
// before the block's first.
void PaintInPlace(const ChartFrame& frame, const Block& block, const ColumnPlan& plan,
                  const ColumnRecord& before, std::int64_t top, std::int64_t bottom);

// The general path: band `band` of `bands` bands of rows of the raster, its lines and then
// everything the block's columns draw over them, segments walked as lines.
void PaintBand(const ChartFrame& frame, const Block& block, const ColumnPlan& plan,
               const ColumnRecord& before, std::int64_t band, std::int64_t bands);

} // namespace ratiowise::chart_detail
