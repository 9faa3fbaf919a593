// Choosing the operating points of a block's columns run by run. Neighbouring columns nearly
// always make the same choice, over long runs: the choice is made at the first column of a
// run and shown to hold over all of it at once, and the clocks of the run are derived
// together, a stretch of one LDT multiplier at a time.
#pragma once

#include "chart/detail/ChartFrame.h"
#include "chart/detail/ColumnPlan.h"

#include <cstdint>

namespace ratiowise::chart_detail {

// A run is the columns of one choice of CPU multiplier and memory ratio; a stretch, the
// columns of a run that also share one LDT multiplier. Where a run ends is found by the
// choice's edge estimate and one proof; where the proof fails, by halving within a piece; and
// where no run is found (as next to a change of the choice), the next few columns are chosen
// one by one before runs are tried again. Where the change is estimated right ahead, the next
// column is chosen on its own, a few times in a row at most (two pairs may tie nearly
// everywhere). The chooser keeps where it is between pieces.
class RunChooser {
  public:
    RunChooser(const ChartFrame& frame, const Block& block);

    // The clocks of the `count` columns from `from` on, whose HTTs are htt[0] to
    // htt[count - 1], into clocks[c][0] to clocks[c][count - 1] (CPU, memory, LDT). The
    // pieces of a block come one after the other, from its first column on.
    void ClocksOfPiece(std::int64_t from, int count, const double* htt,
                       double (*clocks)[PieceColumns]);

  private:
    // The HTT of column x.
    double ColumnHTT(std::int64_t x) const;
    // Whether `pair`, the choice at column x (HTT httX), holds up to column `last`.
    bool HoldsTo(double httX, const Pair& pair, std::int64_t last) const;
    // The last column of the run of `pair`, the choice at column x.
    std::int64_t LastOfRun(std::int64_t x, double httX, const Pair& pair);
    // The last column up to `last` that takes `ldt`, the LDT multiplier at column x.
    std::int64_t LastOfStretch(std::int64_t x, std::int32_t ldt, std::int64_t last) const;

    const ChartFrame& frame_;
    const std::int64_t end_; // the block's end
    const double httEnd_;    // the HTT of its last column

    // The choice of the column before: as a rule the choice here too.
    Pair hint_;
    // The choice of the current run, which ends at column pairLast_.
    Pair pair_;
    std::int64_t pairLast_;
    // The LDT multiplier of the columns up to ldtLast_.
    std::int32_t ldt_ = NoIndex;
    std::int64_t ldtLast_;
    // Columns still to be chosen one by one, and columns chosen on their own in a row because
    // the change of the choice was estimated right ahead.
    int oneByOne_ = 0;
    int edgeAhead_ = 0;
};

} // namespace ratiowise::chart_detail
