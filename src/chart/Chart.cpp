#include "chart/Chart.h"

#include "chart/Workers.h"
#include "chart/detail/ChartFrame.h"
#include "chart/detail/ColumnPlan.h"
#include "chart/detail/Painting.h"
#include "chart/detail/Pen.h"
#include "chart/detail/RowSharing.h"
#include "extended/ArithmeticGuard.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace ratiowise {

using namespace chart_detail;

namespace {

// Rows and columns are computed in 64 bits and saturated here: a graph minimum a hair below
// its maximum puts rows at 1e9 and far beyond. Every segment the chart draws spans one
// column, so a saturated end leaves the pixels inside the raster as they were.
constexpr std::int64_t CoordinateLimit = std::int64_t{1} << 62;

std::int64_t SaturatedRound(Extended value) {
    if (IsNaN(value)) {
        return 0;
    }
    if (value >= Extended(CoordinateLimit)) {
        return CoordinateLimit;
    }
    if (value <= -Extended(CoordinateLimit)) {
        return -CoordinateLimit;
    }
    // Nearest, ties to even: llrint rounds in the current rounding mode, which the program never
    // moves from that default, and the value lies well inside the 64-bit range. (nearbyint
    // saves and restores the whole x87 environment on every call, and a conversion by cast
    // switches the rounding mode twice: together most of the time of a column.)
    return RoundToInt64(value);
}

// One channel of BlendColor, shifted into place: Round((1 - weight) * a + weight * b), capped
// at 255 with no lower bound, as a 32-bit integer.
std::uint32_t BlendChannel(TColor color, TColor target, double weight, int shift) {
    const Extended a = (color >> shift) & 0xFFu;
    const Extended b = (target >> shift) & 0xFFu;
    const Extended keep = Extended(1) - Extended(weight);
    const Extended kept = keep * a;
    const Extended added = Extended(weight) * b;
    Extended v = RoundToEven(kept + added);
    if (v > 255) {
        v = 255;
    }
    // Only a weight outside 0 to 1 can take v below 0; it is kept, as a 32-bit integer.
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    if (IsNaN(v)) {
        v = 0;
    } else if (v < lowest) {
        v = lowest;
    }
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(RoundToInt64(v))) << shift;
}

// The part of a block that thread `thread` of the chart's threads takes. It plans all the
// columns of the block itself; then, where all are drawn in place, it paints the lines of the
// row spans it takes, and last what the columns draw over the rows it painted. Where a column
// draws away from its own place, it takes bands of rows instead.
void PaintShare(const ChartFrame& frame, const Block& block, const ColumnRecord& before,
                RowSharing& sharing, std::int64_t thread) {
    if (sharing.AllTaken()) {
        return;
    }
    ColumnPlan& plan = ThisThreadsPlan();
    PlanBlock(frame, block, plan);
    if (!plan.inPlace) {
        for (std::int64_t band; sharing.NextBand(band);) {
            PaintBand(frame, block, plan, before, band, sharing.Bands());
        }
        sharing.MarkAllTaken();
        return;
    }
    // The rows this thread painted the lines of, as a few unbroken ranges; what the columns
    // draw goes over each range at once, which goes through the columns once.
    RowSpan ranges[4];
    int rangeCount = 0;
    const auto paintRanges = [&] {
        for (int i = 0; i < rangeCount; ++i) {
            PaintInPlace(frame, block, plan, before, ranges[i].begin, ranges[i].end);
        }
        rangeCount = 0;
    };
    sharing.ForEachSpan(thread, [&](RowSpan span) {
        PaintLines(frame, block, plan, span.begin, span.end);
        for (int i = 0; i < rangeCount; ++i) {
            if (ranges[i].end == span.begin || ranges[i].begin == span.end) {
                ranges[i] = {std::min(ranges[i].begin, span.begin),
                             std::max(ranges[i].end, span.end)};
                return;
            }
        }
        if (rangeCount == 4) {
            paintRanges();
        }
        ranges[rangeCount++] = span;
    });
    sharing.MarkAllTaken();
    paintRanges();
}

} // namespace

std::int64_t HTTToColumn(const TuningLimits& limits, std::int32_t width, double HTT,
                         std::int64_t drawnColumn) {
    const ArithmeticGuard guard;
    return detail::HTTToColumnUnderGuard(limits, width, HTT, drawnColumn);
}

std::int64_t detail::HTTToColumnUnderGuard(const TuningLimits& limits, std::int32_t width,
                                           double HTT, std::int64_t drawnColumn) {
    const Extended span = Extended(limits.HTTMax) - limits.HTTMin;
    if (span == Extended(0)) {
        return drawnColumn;
    }
    const Extended fraction = (Extended(HTT) - limits.HTTMin) / span;
    return SaturatedRound(fraction * (Extended(width) - 1));
}

std::int64_t ValueToRow(std::int32_t height, double value, double maximum, double graphMinimum) {
    const ArithmeticGuard guard;
    return detail::ValueToRowUnderGuard(height, value, maximum, graphMinimum);
}

std::int64_t detail::ValueToRowUnderGuard(std::int32_t height, double value, double maximum,
                                          double graphMinimum) {
    const Extended bottom = Extended(height) - 1;
    const Extended fraction = (Extended(value) - graphMinimum) / (Extended(maximum) - graphMinimum);
    return (std::int64_t{height} - 1) - SaturatedRound(fraction * bottom);
}

TColor BlendColor(TColor color, TColor target, double weight) {
    const ArithmeticGuard guard;
    return BlendChannel(color, target, weight, 0) | (color & 0x7F000000u) |
           BlendChannel(color, target, weight, 8) | BlendChannel(color, target, weight, 16);
}

// The chart in stages. The frame holds what the call reads; then, a block of columns at a
// time, every thread that takes part (the caller and those of `workers`) plans all the columns
// of the block (HTT, operating point, place, rows, shade) into its own plan, takes rows of the
// raster while there are any, paints their lines, and finally what the columns draw over them
// inside the rows it took, going through the columns in their order. Every column's record is
// a pure function of the column and every thread writes only its own rows, so the picture does
// not depend on which thread did what. Last the pen is left as the last column leaves it.
// The calling thread and each pool thread hold an ArithmeticGuard while they compute: a pool
// thread's floating-point modes are its own, whatever the caller's are.
void DrawChart(Raster& canvas, std::int32_t width, std::int32_t height, const TuningLimits& limits,
               Workers& workers) {
    if (width <= 0) {
        return;
    }
    const ArithmeticGuard guard;
    const ChartFrame frame(canvas, width, height, limits);
    const std::int64_t threads = workers.Threads() + 1;
    ColumnRecord before = NoColumn; // the column before the first of a block
    for (std::int64_t first = 0; first < width; first += frame.blockColumns) {
        const Block block{first, std::min<std::int64_t>(width, first + frame.blockColumns),
                          NewBlockNumber()};
        RowSharing sharing(frame.rasterHeight, threads);
        auto paintShare = [&](std::int64_t thread) {
            const ArithmeticGuard shareGuard;
            PaintShare(frame, block, before, sharing, thread);
        };
        workers.RunPinned(threads, paintShare);

        // The calling thread normally took part; if not, it plans the columns now.
        ColumnPlan& plan = ThisThreadsPlan();
        PlanBlock(frame, block, plan);
        if (block.end == width) {
            LeavePen(canvas, frame, block, plan, before);
        }
        before = plan.records[static_cast<std::size_t>(block.end - 1 - block.first)];
    }
}

void DrawChart(Raster& canvas, std::int32_t width, std::int32_t height,
               const TuningLimits& limits) {
    DrawChart(canvas, width, height, limits, Workers::Shared());
}

} // namespace ratiowise
