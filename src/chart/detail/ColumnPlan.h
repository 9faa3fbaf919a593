// The plan of a block of columns: for every column what the chart draws for it (its place,
// clocks, rows and shade) and the word of its line, worked out before anything is painted.
#pragma once

#include "chart/detail/ChartFrame.h"

#include <cstdint>
#include <vector>

namespace ratiowise::chart_detail {

// What the chart keeps of one column between planning it and drawing over its line.
struct ColumnRecord {
    std::int64_t column; // where its marks and curve points go
    double clock[3];     // CPU, memory, LDT
    std::int64_t row[3]; // the row of each clock that is drawn
    std::uint8_t drawn;  // bit c: curve c has a scale and its clock lies above the graph minimum
    Shade shade;
};

// What the first column takes for the column before it: no clocks, nothing drawn.
inline constexpr ColumnRecord NoColumn = {0, {-1.0, -1.0, -1.0}, {}, 0, White};

// The columns of a block are planned in pieces of this many at a time.
inline constexpr std::int64_t PieceColumns = 64;
static_assert(BlockColumns % PieceColumns == 0);

// The columns first to end - 1 of a chart, planned and painted together. Every block has a
// number of its own, unique in the process, so that a plan knows which block it holds.
struct Block {
    std::int64_t first;
    std::int64_t end;
    std::uint64_t number;
};
std::uint64_t NewBlockNumber();

// The plan of one block, as one thread works it out. Each thread that takes part in a chart
// plans all the columns itself, into a plan of its own: records written by one processor and
// read by another would cross between their caches on every chart, which costs more than
// planning them twice wherever the processors lie apart (a cache line took about 130 to 550 ns
// to go to the other processor and back on the machine this was measured on, depending on
// where the host had placed the two).
struct ColumnPlan {
    std::vector<ColumnRecord> records;    // column first + i at i
    std::vector<std::uint32_t> lineWords; // each column's line, as a pixel
    bool inPlace = true;                  // whether every column draws at its own place
    std::uint64_t block = 0;              // the number of the block planned (0: none)

    bool Holds(const Block& b) const { return block == b.number; }
};

// The plan of the calling thread, kept from call to call: its memory stays allocated and, as
// the pool gives each thread the same share of every chart, in that processor's cache. A
// plan is only ever touched by its own thread.
ColumnPlan& ThisThreadsPlan();

// Plans the columns of `block` into `plan` (HTT, operating point, place, rows, shade and line
// word), unless the plan holds that block already.
void PlanBlock(const ChartFrame& frame, const Block& block, ColumnPlan& plan);

// A curve that rises from one column to the next is joined to the column before.
inline bool Rises(double previous, double value) {
    return previous < value && previous > 0.0;
}

// Whether curve c rises from the previous column into this one, and if so the row its segment
// starts from: the previous column's row, worked out here where that clock lay under the graph
// minimum and so was not drawn.
inline bool RisesFrom(const ChartFrame& frame, const ColumnRecord& previousRecord,
                      const ColumnRecord& record, int c, std::int64_t& start) {
    const double previous = previousRecord.clock[c];
    if (!Rises(previous, record.clock[c])) {
        return false;
    }
    start =
        (previousRecord.drawn & (1u << c)) == 0 ? frame.RowOf(c, previous) : previousRecord.row[c];
    return true;
}

} // namespace ratiowise::chart_detail
