/*
 * Leaves the canvas pen with the colour and position that the block's last column gives it, using
 * that column's record and the one before. The block must hold at least one column.
 */
#include "chart/detail/Pen.h"

namespace ratiowise::chart_detail {

void LeavePen(Raster& canvas, const ChartFrame& frame, const Block& block, const ColumnPlan& plan,
              const ColumnRecord& before) {
    const std::int64_t first = block.first;
    const std::int64_t end = block.end;
    const ColumnRecord* const records = plan.records.data();
    const ColumnRecord& last = records[end - 1 - first];
    const ColumnRecord& beforeLast = end - 1 > first ? records[end - 2 - first] : before;
    canvas.SetPenColor(Shades.column[last.shade]);
    canvas.MoveTo(end - 1, frame.height);
    // Later curves overwrite earlier ones: if CPU and LDT both rise, the pen ends blue at the LDT
    // row.
    for (int c = 0; c < 3; ++c) {
        if ((last.drawn & (1u << c)) != 0 && Rises(beforeLast.clock[c], last.clock[c])) {
            canvas.SetPenColor(frame.curves[c].color);
            canvas.MoveTo(last.column, last.row[c]);
        }
    }
}

} // namespace ratiowise::chart_detail
