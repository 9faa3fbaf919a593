// The pen after a chart: as the last column, drawn through the canvas operations, would leave
// it.
#pragma once

#include "chart/Raster.h"
#include "chart/detail/ChartFrame.h"
#include "chart/detail/ColumnPlan.h"

namespace ratiowise::chart_detail {

// For the block that holds the chart's last column, planned in `plan`: the colour written for
// that column's line and the line's end, then the colour and the end of each segment drawn for
// it. `before` is the column before the block's first.
void LeavePen(Raster& canvas, const ChartFrame& frame, const Block& block, const ColumnPlan& plan,
              const ColumnRecord& before);

} // namespace ratiowise::chart_detail
