#include "chart/detail/ColumnPlan.h"

#include "chart/detail/RunChooser.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

namespace ratiowise::chart_detail {

namespace {

std::atomic<std::uint64_t> blocksMade{0};
thread_local ColumnPlan threadsPlan;

} // namespace

std::uint64_t NewBlockNumber() {
    return blocksMade.fetch_add(1) + 1;
}

ColumnPlan& ThisThreadsPlan() {
    return threadsPlan;
}

// A piece of columns at a time: their HTTs; their clocks, run by run; their places and rows,
// estimated for the piece at once; then each column's record and line. Whether every column of
// the block is drawn at its own place (as in any chart whose HTTs stay apart from column to
// column) comes with them.
void PlanBlock(const ChartFrame& frame, const Block& block, ColumnPlan& plan) {
    if (plan.Holds(block)) {
        return;
    }
    if (plan.records.size() < static_cast<std::size_t>(frame.blockColumns)) {
        plan.records.resize(static_cast<std::size_t>(frame.blockColumns));
        plan.lineWords.resize(static_cast<std::size_t>(frame.blockColumns));
    }
    const TuningLimits& limits = frame.limits;
    const std::int32_t width = frame.width;
    const std::int32_t height = frame.height;
    const Curve* const curves = frame.curves;
    const std::int64_t first = block.first;
    const std::int64_t end = block.end;
    ColumnRecord* const records = plan.records.data();
    std::uint32_t* const lineWords = plan.lineWords.data();
    bool inPlace = true;
    // The whole part of the HTT of the column before (-1 before the first): floor of a double
    // is exact as a double, so it is kept as one, with no conversion.
    double previousWhole =
        first == 0 ? -1.0 : std::floor(detail::ColumnToHTTUnderGuard(limits, first - 1, width));
    RunChooser runs(frame, block);
    double htt[PieceColumns];
    double clocks[3][PieceColumns];
    for (std::int64_t from = first; from < end; from += PieceColumns) {
        const int count = static_cast<int>(std::min(end, from + PieceColumns) - from);
        ColumnsToHTT(limits, from, count, width, htt);
        runs.ClocksOfPiece(from, count, htt, clocks);

        double placeOf[PieceColumns];
        std::int64_t placeDecided[PieceColumns];
        frame.columnScale.Decide(htt, count, placeOf, placeDecided);
        double rowsOf[3][PieceColumns];
        std::int64_t rowDecided[3][PieceColumns];
        for (int c = 0; c < 3; ++c) {
            frame.rowScales[c].Decide(clocks[c], count, rowsOf[c], rowDecided[c]);
        }
        for (int i = 0; i < count; ++i) {
            const std::int64_t x = from + i;
            ColumnRecord& record = records[x - first];
            const double HTT = htt[i];
            record.column = placeDecided[i] != 0
                                ? static_cast<std::int64_t>(placeOf[i])
                                : detail::HTTToColumnUnderGuard(limits, width, HTT, x);
            inPlace = inPlace && record.column == x;
            std::uint8_t drawn = 0;
            for (int c = 0; c < 3; ++c) {
                const double clock = clocks[c][i];
                record.clock[c] = clock;
                if (HasScale(curves[c]) && clock > curves[c].graphMinimum) {
                    drawn |= static_cast<std::uint8_t>(1u << c);
                    record.row[c] =
                        rowDecided[c][i] != 0
                            ? std::int64_t{height} - 1 - static_cast<std::int64_t>(rowsOf[c][i])
                            : frame.RowOf(c, clock);
                }
            }
            record.drawn = drawn;
            // White when all three clocks meet their minimums (a missing clock is -1.0).
            const bool missesMinimum = clocks[0][i] < curves[0].minimum ||
                                       clocks[1][i] < curves[1].minimum ||
                                       clocks[2][i] < curves[2].minimum;
            // The first column of each whole MHz is darker.
            const double whole = std::floor(HTT);
            const bool darker = whole > previousWhole;
            previousWhole = whole;
            record.shade =
                missesMinimum ? (darker ? DarkSilver : Silver) : (darker ? DarkWhite : White);
            lineWords[x - first] = frame.lineWordOf[record.shade];
        }
    }
    plan.inPlace = inPlace;
    plan.block = block.number;
}

} // namespace ratiowise::chart_detail
