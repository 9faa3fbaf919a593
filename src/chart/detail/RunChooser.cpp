#include "chart/detail/RunChooser.h"

#include <algorithm>

namespace ratiowise::chart_detail {

namespace {

// Columns chosen one by one, after a column from which no run of the same choice was found,
// before runs are tried again.
constexpr int OneByOneColumns = 8;
// Columns chosen one by one in a row where the choice is estimated to change right ahead.
constexpr int EdgeAheadColumns = 4;

} // namespace

RunChooser::RunChooser(const ChartFrame& frame, const Block& block)
    : frame_(frame), end_(block.end),
      httEnd_(detail::ColumnToHTTUnderGuard(frame.limits, block.end - 1, frame.width)),
      pairLast_(block.first - 1), ldtLast_(block.first - 1) {}

double RunChooser::ColumnHTT(std::int64_t x) const {
    return detail::ColumnToHTTUnderGuard(frame_.limits, x, frame_.width);
}

bool RunChooser::HoldsTo(double httX, const Pair& pair, std::int64_t last) const {
    const double a = httX;
    const double b = ColumnHTT(last);
    // The HTT moves monotonically with the column, either way.
    return a < b ? frame_.chooser.PairHolds(pair, a, b) : frame_.chooser.PairHolds(pair, b, a);
}

std::int64_t RunChooser::LastOfRun(std::int64_t x, double httX, const Pair& pair) {
    if (oneByOne_ > 0) {
        --oneByOne_;
        return x;
    }
    const std::int64_t end = end_;
    if (x + 1 >= end) {
        return x;
    }
    const double httEnd = httEnd_;
    if (httEnd > httX) {
        const double edge = frame_.chooser.RunEdge(pair, httX);
        if (edge >= httEnd) {
            if (HoldsTo(httX, pair, end - 1)) {
                return end - 1;
            }
        } else if (edge >= httX) {
            // The HTT grows about evenly with the column: the column estimated to reach the
            // edge, and one more before it.
            const double part = (edge - httX) / (httEnd - httX) * static_cast<double>(end - 1 - x);
            const std::int64_t ahead =
                part >= 2 ? std::min(static_cast<std::int64_t>(part), end - 1 - x) - 1 : 0;
            if (ahead > 0 && HoldsTo(httX, pair, x + ahead)) {
                edgeAhead_ = 0;
                return x + ahead;
            }
            if (ahead == 0 && edgeAhead_ < EdgeAheadColumns) {
                ++edgeAhead_;
                return x;
            }
        }
    }
    std::int64_t last = x;
    for (std::int64_t span = std::min(PieceColumns - 1, end - 1 - x); span >= 1 && last == x;
         span /= 2) {
        if (HoldsTo(httX, pair, x + span)) {
            last = x + span;
        }
    }
    oneByOne_ = last == x ? OneByOneColumns : 0;
    edgeAhead_ = 0;
    return last;
}

// The LDT multiplier changes monotonically with a positive HTT (as all HTTs of a run are), so
// the columns that take it lie together from x on.
std::int64_t RunChooser::LastOfStretch(std::int64_t x, std::int32_t ldt, std::int64_t last) const {
    if (last == x || frame_.chooser.LDTIndexAt(ColumnHTT(last)) == ldt) {
        return last;
    }
    std::int64_t low = x; // takes it; `last` does not
    while (last - low > 1) {
        const std::int64_t middle = low + (last - low) / 2;
        (frame_.chooser.LDTIndexAt(ColumnHTT(middle)) == ldt ? low : last) = middle;
    }
    return low;
}

void RunChooser::ClocksOfPiece(std::int64_t from, int count, const double* htt,
                               double (*clocks)[PieceColumns]) {
    const OperatingPointChooser& chooser = frame_.chooser;
    // A stretch of one choice and one LDT multiplier at a time.
    for (int i = 0; i < count;) {
        const std::int64_t x = from + i;
        if (x > pairLast_) {
            std::int32_t ratio = NoIndex;
            pair_ = Pair{chooser.Choose(htt[i], hint_, ldt_, ratio), ratio};
            pairLast_ = LastOfRun(x, htt[i], pair_);
            ldtLast_ = LastOfStretch(x, ldt_, pairLast_);
        } else if (x > ldtLast_) {
            ldt_ = chooser.LDTIndexAt(htt[i]);
            ldtLast_ = LastOfStretch(x, ldt_, pairLast_);
        }
        const int n = static_cast<int>(std::min(ldtLast_, from + count - 1) - x + 1);
        chooser.ClocksOf(htt + i, n, ldt_, pair_, clocks[0] + i, clocks[1] + i, clocks[2] + i);
        i += n;
    }
}

} // namespace ratiowise::chart_detail
