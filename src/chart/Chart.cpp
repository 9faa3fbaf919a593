#include "chart/Chart.h"

#include "chart/Workers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>
#include <limits>
#include <vector>

namespace ratiowise {

namespace {

// Rows and columns are computed in 64 bits and saturated here: a graph minimum a hair below
// its maximum puts rows at 1e9 and far beyond. Every segment the chart draws spans one
// column, so a saturated end leaves the pixels inside the raster as they were.
constexpr std::int64_t CoordinateLimit = std::int64_t{1} << 62;

std::int64_t SaturatedRound(long double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<long double>(CoordinateLimit)) {
        return CoordinateLimit;
    }
    if (value <= -static_cast<long double>(CoordinateLimit)) {
        return -CoordinateLimit;
    }
    // Nearest, ties to even: llrint rounds in the current rounding mode, which the program never
    // moves from that default, and the value lies well inside the 64-bit range. (nearbyint
    // saves and restores the whole x87 environment on every call, and a conversion by cast
    // switches the rounding mode twice: together most of the time of a column.)
    return std::llrint(value);
}

// One channel of BlendColor, shifted into place: Round((1 - weight) * a + weight * b), capped
// at 255 with no lower bound, as a 32-bit integer.
std::uint32_t BlendChannel(TColor color, TColor target, double weight, int shift) {
    const long double a = (color >> shift) & 0xFFu;
    const long double b = (target >> shift) & 0xFFu;
    const long double keep = 1.0L - static_cast<long double>(weight);
    const long double kept = keep * a;
    const long double added = static_cast<long double>(weight) * b;
    long double v = std::nearbyint(kept + added);
    if (v > 255) {
        v = 255;
    }
    // Only a weight outside 0 to 1 can take v below 0; it is kept, as a 32-bit integer.
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    if (std::isnan(v)) {
        v = 0;
    } else if (v < lowest) {
        v = lowest;
    }
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) << shift;
}

struct Curve {
    TColor color;
    double minimum;
    double maximum;
    double graphMinimum;
};

// A curve whose maximum equals its graph minimum has no scale: nothing of it is drawn.
bool HasScale(const Curve& curve) {
    return curve.maximum != curve.graphMinimum;
}

// The four column colours (white, silver and both darkened) and the minimum marks tinted from
// each. They depend on constant colours and weights alone, so they are blended once.
enum Shade : std::uint8_t { White, Silver, DarkWhite, DarkSilver, ShadeCount };
constexpr TColor CurveColors[3] = {clRed, clGreen, clBlue};

struct ShadeTable {
    TColor column[ShadeCount];
    TColor mark[ShadeCount][3];
};

ShadeTable MakeShadeTable() {
    ShadeTable table{};
    table.column[White] = clWhite;
    table.column[Silver] = clSilver;
    table.column[DarkWhite] = BlendColor(clWhite, clBlack, 0.1);
    table.column[DarkSilver] = BlendColor(clSilver, clBlack, 0.1);
    for (int shade = 0; shade < ShadeCount; ++shade) {
        for (int c = 0; c < 3; ++c) {
            table.mark[shade][c] = BlendColor(table.column[shade], CurveColors[c], 0.25);
        }
    }
    return table;
}

const ShadeTable Shades = MakeShadeTable();

// Round(((value - low) / (high - low)) x steps), worked out in extended precision by
// HTTToColumn and ValueToRow, first estimated in double. The estimate takes four roundings of
// 2^-53 (the two differences, steps / (high - low), the product) and the extended result four
// of 2^-64, so they lie within 5 x 2^-53 of each other, relative; where the estimate lies
// further than 2^-48 of itself from every half-integer, both round to the same integer. The
// estimate is used only where the scale is finite, nonzero and normal and the estimate well
// inside 2^50, so that nothing overflows and its rounding to an integer is exact; elsewhere
// the caller works the rounding out exactly.
class QuickRound {
  public:
    QuickRound(double low, double high, double steps) : low_(low) {
        const double width = high - low;
        factor_ = steps / width;
        quick_ = std::isfinite(width) && width != 0 && std::isnormal(factor_);
    }

    // For `count` values: where the estimate decides the rounding of value[i], rounded[i] is
    // the result as a double (an integer below 2^50 in size, so exact) and decided[i] is set
    // (all ones); elsewhere decided[i] is 0. The estimate is rounded to an integer by adding
    // and subtracting 1.5 x 2^52, which rounds to nearest, ties to even, in the current
    // rounding mode (which the program never moves from that default) wherever it lies below
    // 2^51 in size. Two values at a time, in SSE2, with no branch: an estimate that is too
    // large, infinite or not a number fails the first test.
    void Decide(const double* value, int count, double* rounded, std::int64_t* decided) const {
        if (!quick_) {
            std::fill(decided, decided + count, 0);
            return;
        }
        const __m128d low = _mm_set1_pd(low_);
        const __m128d factor = _mm_set1_pd(factor_);
        const __m128d shifter = _mm_set1_pd(0x1.8p52);
        const __m128d sign = _mm_set1_pd(-0.0);
        const __m128d largest = _mm_set1_pd(0x1p50);
        const __m128d half = _mm_set1_pd(0.5);
        const __m128d relative = _mm_set1_pd(0x1p-48);
        const __m128d least = _mm_set1_pd(0x1p-1000);
        const auto decide = [&](__m128d v, __m128d& nearest) {
            const __m128d estimate = _mm_mul_pd(_mm_sub_pd(v, low), factor);
            nearest = _mm_sub_pd(_mm_add_pd(estimate, shifter), shifter);
            const __m128d size = _mm_andnot_pd(sign, estimate);
            const __m128d distance =
                _mm_sub_pd(half, _mm_andnot_pd(sign, _mm_sub_pd(estimate, nearest)));
            return _mm_castpd_si128(
                _mm_and_pd(_mm_cmplt_pd(size, largest),
                           _mm_cmpgt_pd(distance, _mm_add_pd(_mm_mul_pd(size, relative), least))));
        };
        int i = 0;
        for (; i + 2 <= count; i += 2) {
            __m128d nearest;
            const __m128i ok = decide(_mm_loadu_pd(value + i), nearest);
            _mm_storeu_pd(rounded + i, nearest);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(decided + i), ok);
        }
        if (i < count) {
            __m128d nearest;
            const __m128i ok = decide(_mm_set_sd(value[i]), nearest);
            rounded[i] = _mm_cvtsd_f64(nearest);
            decided[i] = _mm_cvtsi128_si64(ok);
        }
    }

  private:
    double low_;
    double factor_ = 0;
    bool quick_ = false;
};

// What the chart keeps of one column between working it out and drawing over its line.
struct ColumnRecord {
    std::int64_t column; // where its marks and curve points go
    double clock[3];     // CPU, memory, LDT
    std::int64_t row[3]; // the row of each clock that is drawn
    std::uint8_t drawn;  // bit c: curve c has a scale and its clock lies above the graph minimum
    Shade shade;
};

// The columns are worked out in pieces of this many.
constexpr std::int64_t PieceColumns = 64;

// Where the lines cover whole rows, they are copied from the first rows painted, about this
// many bytes of them at a time.
constexpr std::int64_t PatternBytes = 128 * 1024;
// The fewest rows a thread takes at a time where it shares them with another.
constexpr std::int64_t RunRows = 8;

// The columns of a block as a thread works them out: each thread that takes part in a chart
// works out all the columns itself, into its own room, kept from call to call. Columns written
// by one processor and read by another would cross between their caches on every chart, which
// costs more than working them out twice wherever the processors lie apart (a cache line
// took about 130 to 550 ns to go to the other processor and back on the machine this was
// measured on, depending on where the host had placed the two).
struct ColumnsRoom {
    std::vector<ColumnRecord> records;
    std::vector<std::uint32_t> lineWords; // each column's line, as a pixel
    bool inPlace = true;                  // whether every column draws at its own place
    std::uint64_t block = 0;              // the block they are of (0: none)
};
thread_local ColumnsRoom ownColumns;

// What the first column takes for the column before it: no clocks, nothing drawn.
constexpr ColumnRecord NoColumn = {0, {-1.0, -1.0, -1.0}, {}, 0, White};

// A curve that rises from one column to the next is joined to the column before.
bool Rises(double previous, double value) {
    return previous < value && previous > 0.0;
}

// Columns are worked out and painted a block at a time, the lines of a block row by row. A
// block holds a whole row of any common screen, so each row is written in one go.
constexpr std::int64_t BlockColumns = 8192;
static_assert(BlockColumns % PieceColumns == 0);
// Columns chosen one by one, after a column from which no run of the same choice was found,
// before runs are tried again.
constexpr int OneByOneColumns = 8;
// Columns chosen one by one in a row where the choice is estimated to change right ahead.
constexpr int EdgeAheadColumns = 4;

// A stretch of rows that two threads share from both ends: one takes them from the top, the
// other from the bottom, until they meet. The faster thread so gets more, and each ends up
// with one unbroken run of rows; in a chart drawn after another the two meet at about the same
// place again, so each finds most of the rows it wrote last time still in its own cache. Both
// counts live in one word, so no row is taken twice.
class SharedStretch {
  public:
    struct Run {
        std::int64_t begin;
        std::int64_t end; // empty where none was left
    };

    // The next run of the stretch of `rows` rows from `first` on, for the thread at the top end
    // or the bottom one: about 1 / `share` of those left, at least `least` (where there are).
    // Empty once the two ends have met.
    Run Take(std::int64_t first, std::int64_t rows, bool fromTop, std::int64_t share,
             std::int64_t least) {
        std::uint64_t seen = taken_.load();
        for (;;) {
            const std::int64_t top = Top(seen);
            const std::int64_t bottom = Bottom(seen);
            const std::int64_t remaining = rows - top - bottom;
            if (remaining <= 0) {
                return {first, first};
            }
            const std::int64_t count =
                std::min(remaining, std::max(least, remaining / std::max<std::int64_t>(1, share)));
            // The two counts never add up to more than the stretch, fewer than 2^31 rows.
            const std::uint64_t counted =
                seen + static_cast<std::uint64_t>(count) * (fromTop ? 1 : BottomOne);
            if (taken_.compare_exchange_weak(seen, counted)) {
                return fromTop ? Run{first + top, first + top + count}
                               : Run{first + rows - bottom - count, first + rows - bottom};
            }
        }
    }

  private:
    static constexpr std::uint64_t BottomOne = std::uint64_t{1} << 32;
    static std::int64_t Top(std::uint64_t taken) {
        return static_cast<std::int64_t>(taken & (BottomOne - 1));
    }
    static std::int64_t Bottom(std::uint64_t taken) {
        return static_cast<std::int64_t>(taken >> 32);
    }
    std::atomic<std::uint64_t> taken_{0}; // rows taken from the top, and (high half) bottom
};

} // namespace

std::int64_t HTTToColumn(const TuningLimits& limits, std::int32_t width, double HTT,
                         std::int64_t drawnColumn) {
    const long double span = static_cast<long double>(limits.HTTMax) - limits.HTTMin;
    if (span == 0.0L) {
        return drawnColumn;
    }
    const long double fraction = (static_cast<long double>(HTT) - limits.HTTMin) / span;
    return SaturatedRound(fraction * (static_cast<long double>(width) - 1));
}

std::int64_t ValueToRow(std::int32_t height, double value, double maximum, double graphMinimum) {
    const long double bottom = static_cast<long double>(height) - 1;
    const long double fraction = (static_cast<long double>(value) - graphMinimum) /
                                 (static_cast<long double>(maximum) - graphMinimum);
    return (std::int64_t{height} - 1) - SaturatedRound(fraction * bottom);
}

TColor BlendColor(TColor color, TColor target, double weight) {
    return BlendChannel(color, target, weight, 0) | (color & 0x7F000000u) |
           BlendChannel(color, target, weight, 8) | BlendChannel(color, target, weight, 16);
}

// Every column's line covers all the rows of the raster (or the first `height` of them), so
// the lines are painted first, row by row, and what the columns draw over them afterwards, in
// the order of the columns. A pixel drawn while column x is processed that a later column's
// line would cover is left out: the lines of the columns after x lie at x + 1 to width - 1.
// Everything else (the pen colour, the current position, what lies outside the lines) ends as
// if each column's line had been drawn in its turn.
//
// A block of columns is drawn by the calling thread and the threads of `workers`. Each thread
// that takes part first works out all the columns of the block (each on its own: HTT,
// operating point, colour, rows) into its own room, then takes rows of the raster while there
// are any, paints their lines, and finally the marks and the curves inside the rows it took,
// going through the columns in their order. Every column's record is a pure function of the
// column and every thread writes only its own rows, so the picture does not depend on which
// thread did what.
void DrawChart(Raster& canvas, std::int32_t width, std::int32_t height, const TuningLimits& limits,
               Workers& workers) {
    if (width <= 0) {
        return;
    }
    const Curve curves[3] = {
        {clRed, limits.CPUMin, limits.CPUMax, limits.CPUGMin},
        {clGreen, limits.MemMin, limits.MemMax, limits.MemGMin},
        {clBlue, limits.LDTMin, limits.LDTMax, limits.LDTGMin},
    };
    const auto rowOf = [height, &curves](int c, double value) {
        return ValueToRow(height, value, curves[c].maximum, curves[c].graphMinimum);
    };
    // The row of each minimum mark is the same in every column.
    std::int64_t markRow[3] = {};
    for (int c = 0; c < 3; ++c) {
        if (HasScale(curves[c])) {
            markRow[c] = rowOf(c, curves[c].minimum);
        }
    }

    // The part of the raster the lines cover: a line from (x, 0) to (x, height) leaves out its
    // end, so it covers rows 0 to height - 1, or only row 0 when the height is negative.
    const std::int64_t rasterWidth = canvas.Width();
    const std::int64_t rasterHeight = canvas.Height();
    const std::int64_t lineColumns = std::min<std::int64_t>(width, rasterWidth);
    const std::int64_t lineRows = height > 0 ? std::min(height, canvas.Height())
                                             : (height < 0 ? std::min(1, canvas.Height()) : 0);

    const std::int64_t blockColumns = std::min<std::int64_t>(width, BlockColumns);
    std::uint32_t* const pixels = canvas.Pixels();
    // The threads that may take part: the caller and those of the pool. They share the rows
    // in pairs, each pair a stretch of its own.
    const std::int64_t threads = workers.Threads() + 1;
    const std::int64_t stretches = (threads + 1) / 2;

    // The words of the columns' lines, of the curves and of the minimum marks on each shade of
    // column.
    std::uint32_t lineWordOf[ShadeCount] = {};
    for (int shade = 0; shade < ShadeCount; ++shade) {
        lineWordOf[shade] = PixelFromColor(Shades.column[shade]);
    }
    std::uint32_t curveWords[3] = {};
    std::uint32_t markWords[ShadeCount][3] = {};
    for (int c = 0; c < 3; ++c) {
        curveWords[c] = PixelFromColor(curves[c].color);
        for (int shade = 0; shade < ShadeCount; ++shade) {
            markWords[shade][c] = PixelFromColor(Shades.mark[shade][c]);
        }
    }

    const OperatingPointChooser chooser(limits);
    // Columns and rows, estimated where the estimate decides them.
    const QuickRound columnScale(limits.HTTMin, limits.HTTMax, static_cast<double>(width) - 1);
    const QuickRound rowScales[3] = {
        {curves[0].graphMinimum, curves[0].maximum, static_cast<double>(height) - 1},
        {curves[1].graphMinimum, curves[1].maximum, static_cast<double>(height) - 1},
        {curves[2].graphMinimum, curves[2].maximum, static_cast<double>(height) - 1},
    };

    // Whether curve c rises from the previous column into this one, and if so the row its
    // segment starts from: the previous column's row, worked out here where that clock lay
    // under the graph minimum and so was not drawn.
    const auto risesFrom = [&](const ColumnRecord& previousRecord, const ColumnRecord& record,
                               int c, std::int64_t& start) {
        const double previous = previousRecord.clock[c];
        if (!Rises(previous, record.clock[c])) {
            return false;
        }
        start =
            (previousRecord.drawn & (1u << c)) == 0 ? rowOf(c, previous) : previousRecord.row[c];
        return true;
    };

    // The column before the first of a block.
    ColumnRecord before = NoColumn;
    for (std::int64_t first = 0; first < width; first += blockColumns) {
        const std::int64_t end = std::min<std::int64_t>(width, first + blockColumns);

        // Each block of columns has its own number, so that a thread knows whether the columns
        // in its room are this block's.
        static std::atomic<std::uint64_t> blocksWorkedOut{0};
        const std::uint64_t block = blocksWorkedOut.fetch_add(1) + 1;

        // The HTT of column x.
        const auto columnHTT = [&](std::int64_t x) { return ColumnToHTT(limits, x, width); };
        const double httEnd = columnHTT(end - 1);
        // The choice along the block, run by run. Neighbouring columns nearly always make the
        // same choice, over long runs. It is made at the first column of a run and shown to
        // hold (one test covers them all) up to the column before the one where it is
        // estimated to change; where that is not shown, over as many columns after it as
        // halving finds within a piece, and where no run is found, as next to a change of the
        // choice, the next few columns are chosen one by one before runs are tried again.
        // Where the change is estimated right ahead, the next column is chosen on its own, a
        // few times in a row at most (two pairs may tie nearly everywhere).
        // Returns the last column of the run of `pair`, the choice at column x.
        const auto runLast = [&](std::int64_t x, double httX, const Pair& pair, int& oneByOne,
                                 int& edgeAhead) {
            if (oneByOne > 0) {
                --oneByOne;
                return x;
            }
            if (x + 1 >= end) {
                return x;
            }
            const auto holdsTo = [&](std::int64_t last) {
                const double a = httX;
                const double b = columnHTT(last);
                // The HTT moves monotonically with the column, either way.
                return a < b ? chooser.PairHolds(pair, a, b) : chooser.PairHolds(pair, b, a);
            };
            if (httEnd > httX) {
                const double edge = chooser.RunEdge(pair, httX);
                if (edge >= httEnd) {
                    if (holdsTo(end - 1)) {
                        return end - 1;
                    }
                } else if (edge >= httX) {
                    // The HTT grows about evenly with the column: the column estimated to
                    // reach the edge, and one more before it.
                    const double part =
                        (edge - httX) / (httEnd - httX) * static_cast<double>(end - 1 - x);
                    const std::int64_t ahead =
                        part >= 2 ? std::min(static_cast<std::int64_t>(part), end - 1 - x) - 1 : 0;
                    if (ahead > 0 && holdsTo(x + ahead)) {
                        edgeAhead = 0;
                        return x + ahead;
                    }
                    if (ahead == 0 && edgeAhead < EdgeAheadColumns) {
                        ++edgeAhead;
                        return x;
                    }
                }
            }
            std::int64_t last = x;
            for (std::int64_t span = std::min(PieceColumns - 1, end - 1 - x);
                 span >= 1 && last == x; span /= 2) {
                if (holdsTo(x + span)) {
                    last = x + span;
                }
            }
            oneByOne = last == x ? OneByOneColumns : 0;
            edgeAhead = 0;
            return last;
        };
        // The last column up to `last` that takes `ldt`, the LDT multiplier at column x. The
        // multiplier changes monotonically with a positive HTT (as all HTTs of a run are), so
        // the columns that take it lie together from x on.
        const auto stretchLast = [&](std::int64_t x, std::int32_t ldt, std::int64_t last) {
            if (last == x || chooser.LDTIndexAt(columnHTT(last)) == ldt) {
                return last;
            }
            std::int64_t low = x; // takes it; `last` does not
            while (last - low > 1) {
                const std::int64_t middle = low + (last - low) / 2;
                (chooser.LDTIndexAt(columnHTT(middle)) == ldt ? low : last) = middle;
            }
            return low;
        };

        // All the columns of the block (HTT, operating point, colour and rows), in the room of
        // the calling thread, once; a piece of columns at a time. Whether every column of the
        // block is drawn at its own place (as in any chart whose HTTs stay apart from column
        // to column) comes with them.
        const auto workOutAll = [&] {
            if (ownColumns.block == block) {
                return;
            }
            if (ownColumns.records.size() < static_cast<std::size_t>(blockColumns)) {
                ownColumns.records.resize(static_cast<std::size_t>(blockColumns));
                ownColumns.lineWords.resize(static_cast<std::size_t>(blockColumns));
            }
            ColumnRecord* const records = ownColumns.records.data();
            std::uint32_t* const lineWords = ownColumns.lineWords.data();
            bool inPlace = true;
            // The whole part of the HTT of the column before (-1 before the first): floor of a
            // double is exact as a double, so it is kept as one, with no conversion.
            double previousWhole = first == 0 ? -1.0 : std::floor(columnHTT(first - 1));
            Pair hint; // the choice of the column before: as a rule the choice here too
            Pair pair; // the choice of the current run, which ends at pairLast
            std::int64_t pairLast = first - 1;
            std::int32_t ldt = NoIndex; // the LDT multiplier of the columns up to ldtLast
            std::int64_t ldtLast = first - 1;
            int oneByOne = 0;
            int edgeAhead = 0;
            double htt[PieceColumns];
            double clocks[3][PieceColumns];
            for (std::int64_t from = first; from < end; from += PieceColumns) {
                const int count = static_cast<int>(std::min(end, from + PieceColumns) - from);
                ColumnsToHTT(limits, from, count, width, htt);
                // The operating point of each column of the piece, a stretch of one choice
                // and one LDT multiplier at a time.
                for (int i = 0; i < count;) {
                    const std::int64_t x = from + i;
                    if (x > pairLast) {
                        std::int32_t ratio = NoIndex;
                        pair = Pair{chooser.Choose(htt[i], hint, ldt, ratio), ratio};
                        pairLast = runLast(x, htt[i], pair, oneByOne, edgeAhead);
                        ldtLast = stretchLast(x, ldt, pairLast);
                    } else if (x > ldtLast) {
                        ldt = chooser.LDTIndexAt(htt[i]);
                        ldtLast = stretchLast(x, ldt, pairLast);
                    }
                    const int n = static_cast<int>(std::min(ldtLast, from + count - 1) - x + 1);
                    chooser.ClocksOf(htt + i, n, ldt, pair, clocks[0] + i, clocks[1] + i,
                                     clocks[2] + i);
                    i += n;
                }

                // Each column's place and rows, estimated for the piece at once, and then its
                // rows, colour and line.
                double placeOf[PieceColumns];
                std::int64_t placeDecided[PieceColumns];
                columnScale.Decide(htt, count, placeOf, placeDecided);
                double rowsOf[3][PieceColumns];
                std::int64_t rowDecided[3][PieceColumns];
                for (int c = 0; c < 3; ++c) {
                    rowScales[c].Decide(clocks[c], count, rowsOf[c], rowDecided[c]);
                }
                for (int i = 0; i < count; ++i) {
                    const std::int64_t x = from + i;
                    ColumnRecord& record = records[x - first];
                    const double HTT = htt[i];
                    record.column = placeDecided[i] != 0 ? static_cast<std::int64_t>(placeOf[i])
                                                         : HTTToColumn(limits, width, HTT, x);
                    inPlace = inPlace && record.column == x;
                    std::uint8_t drawn = 0;
                    for (int c = 0; c < 3; ++c) {
                        const double clock = clocks[c][i];
                        record.clock[c] = clock;
                        if (HasScale(curves[c]) && clock > curves[c].graphMinimum) {
                            drawn |= static_cast<std::uint8_t>(1u << c);
                            record.row[c] = rowDecided[c][i] != 0
                                                ? std::int64_t{height} - 1 -
                                                      static_cast<std::int64_t>(rowsOf[c][i])
                                                : rowOf(c, clock);
                        }
                    }
                    record.drawn = drawn;
                    // White when all three clocks meet their minimums (a missing clock is
                    // -1.0).
                    const bool missesMinimum = clocks[0][i] < curves[0].minimum ||
                                               clocks[1][i] < curves[1].minimum ||
                                               clocks[2][i] < curves[2].minimum;
                    // The first column of each whole MHz is darker.
                    const double whole = std::floor(HTT);
                    const bool darker = whole > previousWhole;
                    previousWhole = whole;
                    record.shade = missesMinimum ? (darker ? DarkSilver : Silver)
                                                 : (darker ? DarkWhite : White);
                    lineWords[x - first] = lineWordOf[record.shade];
                }
            }
            ownColumns.inPlace = inPlace;
            ownColumns.block = block;
        };

        // The columns' lines cover the first lineColumns columns of the rows they cover.
        const std::int64_t lineEnd = std::min(end, lineColumns);

        // The lines of rows top to bottom - 1 (none where the raster is empty). Where they
        // cover whole rows of the raster, the rows lie one after the other: the first gets the
        // columns' line words and the others copies of the first few, up to about
        // PatternBytes at a time, which stay in the cache while they are copied.
        const auto paintLines = [&](std::int64_t top, std::int64_t bottom) {
            const std::uint32_t* const lineWords = ownColumns.lineWords.data();
            const std::int64_t count = lineEnd - first;
            bottom = std::min(bottom, lineRows);
            if (count <= 0 || bottom <= top) {
                return;
            }
            const auto rowBytes = static_cast<std::size_t>(count) * sizeof(std::uint32_t);
            std::uint32_t* const firstRow = pixels + top * rasterWidth + first;
            std::memcpy(firstRow, lineWords, rowBytes);
            if (count < rasterWidth) {
                for (std::int64_t y = top + 1; y < bottom; ++y) {
                    std::memcpy(pixels + y * rasterWidth + first, lineWords, rowBytes);
                }
                return;
            }
            const std::int64_t patternRows = std::max<std::int64_t>(
                1, PatternBytes / std::max<std::int64_t>(1, rasterWidth * 4));
            for (std::int64_t done = 1; done < bottom - top;) {
                const std::int64_t copied = std::min({done, patternRows, bottom - top - done});
                std::memcpy(firstRow + done * rasterWidth, firstRow,
                            static_cast<std::size_t>(copied) * rowBytes);
                done += copied;
            }
        };

        // Where every column draws at its own place (its marks and the end of each curve in
        // its own column, a segment in it and the one before), no later column's line covers
        // anything a column draws, and no mark shares a pixel with what an earlier column
        // draws. So rows top to bottom - 1, their lines painted, get the marks of all the
        // columns, row by row, then the curves in the order of the columns. A segment there
        // spans one column: by the line rule it is the one pixel (x - 1, p) where its ends p
        // and r lie at most a row apart, and otherwise its n = |r - p| rows from p toward r,
        // the first ceil(n / 2) in column x - 1 and the others in column x, which the end
        // pixel (x, r) then completes. Each curve of a column is thus two runs of rows, drawn
        // directly.
        const auto paintInPlace = [&](std::int64_t top, std::int64_t bottom) {
            const ColumnRecord* const records = ownColumns.records.data();
            const std::int64_t markEnd = std::min(end, rasterWidth);
            for (int c = 0; c < 3; ++c) {
                const std::int64_t y = markRow[c];
                if (!HasScale(curves[c]) || y < top || y >= bottom) {
                    continue;
                }
                std::uint32_t* const row = pixels + y * rasterWidth;
                for (std::int64_t x = first; x < markEnd; ++x) {
                    row[x] = markWords[records[x - first].shade][c];
                }
            }
            // A run of rows from `from` to `to` (either way round) in column `column`, inside
            // the raster and the rows.
            const auto paintRun = [&](std::int64_t column, std::int64_t from, std::int64_t to,
                                      std::uint32_t word) {
                if (column < 0 || column >= rasterWidth) {
                    return;
                }
                const std::int64_t low = std::max(std::min(from, to), top);
                const std::int64_t high = std::min(std::max(from, to), bottom - 1);
                for (std::int64_t y = low; y <= high; ++y) {
                    pixels[y * rasterWidth + column] = word;
                }
            };
            for (std::int64_t x = first; x < end && x <= rasterWidth; ++x) {
                const ColumnRecord& record = records[x - first];
                const ColumnRecord& previousRecord = x > first ? records[x - first - 1] : before;
                for (int c = 0; c < 3; ++c) {
                    if ((record.drawn & (1u << c)) == 0) {
                        continue;
                    }
                    const std::uint32_t word = curveWords[c];
                    const std::int64_t row = record.row[c];
                    std::int64_t start = 0;
                    if (risesFrom(previousRecord, record, c, start)) {
                        // Rows lie within +-2^62 of the raster: the distance fits in 64 bits
                        // unsigned, and every row worked out from it lies between the ends.
                        const std::uint64_t distance = start < row
                                                           ? static_cast<std::uint64_t>(row) -
                                                                 static_cast<std::uint64_t>(start)
                                                           : static_cast<std::uint64_t>(start) -
                                                                 static_cast<std::uint64_t>(row);
                        if (distance <= 1) {
                            paintRun(x - 1, start, start, word);
                            paintRun(x, row, row, word);
                        } else {
                            const std::uint64_t turn = distance - distance / 2;
                            const auto toward = [start, row](std::uint64_t steps) {
                                return static_cast<std::int64_t>(
                                    start < row ? static_cast<std::uint64_t>(start) + steps
                                                : static_cast<std::uint64_t>(start) - steps);
                            };
                            paintRun(x - 1, start, toward(turn - 1), word);
                            paintRun(x, toward(turn), row, word);
                        }
                    } else {
                        paintRun(x, row, row, word);
                    }
                }
            }
        };

        // Elsewhere each band of rows goes through every column: its marks and the segments
        // of its curves, drawn as lines.
        const auto paintBand = [&](std::int64_t band) {
            const ColumnRecord* const records = ownColumns.records.data();
            const std::int64_t top = rasterHeight * band / threads;
            const std::int64_t bottom = rasterHeight * (band + 1) / threads;
            paintLines(top, bottom);
            for (std::int64_t x = first; x < end; ++x) {
                const ColumnRecord& record = records[x - first];
                const ColumnRecord& previousRecord = x > first ? records[x - first - 1] : before;
                // Draws a pixel over the lines, unless it lies outside the band or a later
                // column's line would cover it.
                const auto overlay = [&](std::int64_t px, std::int64_t py, std::uint32_t word) {
                    const bool inside = px >= 0 && py >= top && px < rasterWidth && py < bottom;
                    const bool coveredLater = px > x && px < lineColumns && py < lineRows;
                    if (inside && !coveredLater) {
                        pixels[py * rasterWidth + px] = word;
                    }
                };
                const std::int64_t column = record.column;
                for (int c = 0; c < 3; ++c) {
                    if (HasScale(curves[c])) {
                        overlay(column, markRow[c], markWords[record.shade][c]);
                    }
                }
                for (int c = 0; c < 3; ++c) {
                    if ((record.drawn & (1u << c)) == 0) {
                        continue;
                    }
                    const std::uint32_t word = curveWords[c];
                    const std::int64_t row = record.row[c];
                    std::int64_t previousRow = 0;
                    if (risesFrom(previousRecord, record, c, previousRow)) {
                        // The segment covers the rows from one end to the other.
                        if (std::max(previousRow, row) >= top &&
                            std::min(previousRow, row) < bottom) {
                            WalkLine(column - 1, previousRow - top, column, row - top, rasterWidth,
                                     bottom - top,
                                     [&overlay, word, top](std::int64_t px, std::int64_t py) {
                                         overlay(px, py + top, word);
                                     });
                        }
                    }
                    // Also the end pixel that the segment leaves out.
                    overlay(column, row, word);
                }
            }
        };

        // Each thread that takes part works out all the columns; then, where all are drawn in
        // place, the threads share the rows of the raster in pairs: thread t takes rows of
        // stretch t / 2, from the top where t is even and from the bottom where it is odd, in
        // runs that shrink as the two meet, and paints the lines of each run. It then helps
        // with the other stretches from their bottoms, in case their threads have not come
        // (the pool may be busy), and last draws what the columns draw over the rows it has
        // painted. Where a column draws away from its own place, they take bands of rows
        // instead. A thread that comes when all is taken leaves at once.
        std::vector<SharedStretch> rowStretch(static_cast<std::size_t>(stretches));
        std::atomic<std::int64_t> nextBand{0};
        std::atomic<bool> allTaken{false};
        // Hands `take` the runs of rows thread `thread` takes, shared as above.
        const auto eachRun = [&](std::int64_t thread, auto take) {
            for (std::int64_t k = 0; k < stretches; ++k) {
                const std::int64_t s = (thread / 2 + k) % stretches;
                const std::int64_t from = rasterHeight * s / stretches;
                const std::int64_t count = rasterHeight * (s + 1) / stretches - from;
                const bool fromTop = k == 0 && thread % 2 == 0;
                // A stretch of one thread goes in one run; of two, in runs of about a quarter
                // of what is left, but not below RunRows.
                const std::int64_t share = threads - 2 * s > 1 ? 4 : 1;
                for (;;) {
                    const SharedStretch::Run run = rowStretch[static_cast<std::size_t>(s)].Take(
                        from, count, fromTop, share, RunRows);
                    if (run.begin == run.end) {
                        break;
                    }
                    take(run);
                }
            }
        };
        auto takePart = [&](std::int64_t thread) {
            if (allTaken.load(std::memory_order_relaxed)) {
                return;
            }
            workOutAll();
            if (!ownColumns.inPlace) {
                for (std::int64_t band;
                     (band = nextBand.fetch_add(1, std::memory_order_relaxed)) < threads;) {
                    paintBand(band);
                }
                allTaken.store(true, std::memory_order_relaxed);
                return;
            }
            // The rows this thread painted the lines of, as a few unbroken ranges; what the
            // columns draw goes over each range at once, which goes through the columns once.
            SharedStretch::Run ranges[4];
            int rangeCount = 0;
            const auto paintRanges = [&] {
                for (int i = 0; i < rangeCount; ++i) {
                    paintInPlace(ranges[i].begin, ranges[i].end);
                }
                rangeCount = 0;
            };
            eachRun(thread, [&](SharedStretch::Run run) {
                paintLines(run.begin, run.end);
                for (int i = 0; i < rangeCount; ++i) {
                    if (ranges[i].end == run.begin || ranges[i].begin == run.end) {
                        ranges[i] = {std::min(ranges[i].begin, run.begin),
                                     std::max(ranges[i].end, run.end)};
                        return;
                    }
                }
                if (rangeCount == 4) {
                    paintRanges();
                }
                ranges[rangeCount++] = run;
            });
            allTaken.store(true, std::memory_order_relaxed);
            paintRanges();
        };
        workers.RunPinned(threads, takePart);

        // The calling thread normally took part; if not, it works the columns out now.
        workOutAll();
        const ColumnRecord* const records = ownColumns.records.data();
        const ColumnRecord& last = records[end - 1 - first];
        if (end == width) {
            // The pen as the last column leaves it: the colour written for its line and the
            // line's end, then the colour and the end of each segment drawn for it.
            const ColumnRecord& beforeLast = end - 1 > first ? records[end - 2 - first] : before;
            canvas.SetPenColor(Shades.column[last.shade]);
            canvas.MoveTo(end - 1, height);
            for (int c = 0; c < 3; ++c) {
                if ((last.drawn & (1u << c)) != 0 && Rises(beforeLast.clock[c], last.clock[c])) {
                    canvas.SetPenColor(curves[c].color);
                    canvas.MoveTo(last.column, last.row[c]);
                }
            }
        }
        before = last;
    }
}

void DrawChart(Raster& canvas, std::int32_t width, std::int32_t height,
               const TuningLimits& limits) {
    DrawChart(canvas, width, height, limits, Workers::Shared());
}

} // namespace ratiowise
