#include "chart/Chart.h"

#include "chart/Workers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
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

    // Whether the estimate decides the rounding of `value`; if so, the result is in `rounded`.
    bool Decides(double value, std::int64_t& rounded) const {
        if (!quick_) {
            return false;
        }
        const double estimate = (value - low_) * factor_;
        if (!(std::fabs(estimate) < 0x1p50)) {
            return false; // too large, infinite or not a number
        }
        // Nearest, ties to even, in the current rounding mode, which the program never moves.
        const std::int64_t nearest = std::llrint(estimate);
        const double distance = 0.5 - std::fabs(estimate - static_cast<double>(nearest));
        if (!(distance > std::fabs(estimate) * 0x1p-48 + 0x1p-1000)) {
            return false;
        }
        rounded = nearest;
        return true;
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

// Where the lines cover whole rows, they are copied from rows of lines made once, about this
// many bytes of them at a time.
constexpr std::int64_t PatternBytes = 128 * 1024;

// The columns of a block as a thread works them out: each thread that paints a band of the
// chart works out all the columns itself, into its own room, kept from call to call. Columns
// written by one processor and read by another would cross between their caches every time,
// which costs more here than working them out twice.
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
// The columns are worked out in pieces of this many, shared out among the threads.
constexpr std::int64_t PieceColumns = 64;
// Columns chosen one by one, after a column from which no run of the same choice was found,
// before runs are tried again.
constexpr int OneByOneColumns = 8;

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
// Each block of columns is painted in bands of rows, one for each thread of `workers` that may
// take part. The thread that paints a band first works out all the columns of the block (each
// on its own: HTT, operating point, colour, rows) into its own room, then paints the band's
// part of the lines and what the columns draw over them inside the band, going through the
// columns in their order. Every column's record is a pure function of the column and every
// band writes only its own rows, so the picture does not depend on which thread did what.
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
    // The bands of rows the raster is painted in: one for each thread that may take part. More
    // would cost more than they share out, as each band goes through all the columns.
    const std::int64_t overlayBands =
        std::max<std::int64_t>(1, std::min<std::int64_t>(workers.Threads() + 1, rasterHeight));

    // The words of the curves and of the minimum marks on each shade of column.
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
    // The column before the first of a block.
    ColumnRecord before = NoColumn;
    for (std::int64_t first = 0; first < width; first += blockColumns) {
        const std::int64_t end = std::min<std::int64_t>(width, first + blockColumns);

        // Each block of columns has its own number, so that a thread knows whether the columns
        // in its room are this block's.
        static std::atomic<std::uint64_t> blocksWorkedOut{0};
        const std::uint64_t block = blocksWorkedOut.fetch_add(1) + 1;

        // The columns of the block: HTT, operating point, colour and rows, into the room of
        // the thread that works them out.
        auto workOut = [&](std::int64_t piece) {
            ColumnRecord* const records = ownColumns.records.data();
            std::uint32_t* const lineWords = ownColumns.lineWords.data();
            const std::int64_t from = first + piece * PieceColumns;
            const std::int64_t to = std::min(end, from + PieceColumns);
            double htt[PieceColumns];
            for (std::int64_t x = from; x < to; ++x) {
                htt[x - from] = ColumnToHTT(limits, x, width);
            }
            // The whole part of the column before (-1 before the first). Floor of a double is
            // exact as a double, so it is kept as one: no conversion to an integer.
            double previousWhole =
                from == 0 ? -1.0 : std::floor(ColumnToHTT(limits, from - 1, width));
            bool inPlace = true;
            const auto workOutColumn = [&](std::int64_t x, const OperatingPoint& point) {
                ColumnRecord& record = records[x - first];
                const double HTT = point.HTT;
                std::int64_t rounded = 0;
                record.column = columnScale.Decides(HTT, rounded)
                                    ? rounded
                                    : HTTToColumn(limits, width, HTT, x);
                inPlace = inPlace && record.column == x;
                record.clock[0] = point.CPUClock;
                record.clock[1] = point.MemClock;
                record.clock[2] = point.LDTClock;
                record.drawn = 0;
                for (int c = 0; c < 3; ++c) {
                    if (HasScale(curves[c]) && record.clock[c] > curves[c].graphMinimum) {
                        record.drawn |= static_cast<std::uint8_t>(1u << c);
                        record.row[c] = rowScales[c].Decides(record.clock[c], rounded)
                                            ? std::int64_t{height} - 1 - rounded
                                            : rowOf(c, record.clock[c]);
                    }
                }
                // White when all three clocks meet their minimums (a missing clock is -1.0).
                const bool missesMinimum = point.CPUClock < curves[0].minimum ||
                                           point.MemClock < curves[1].minimum ||
                                           point.LDTClock < curves[2].minimum;
                // The first column of each whole MHz is darker.
                const double whole = std::floor(HTT);
                const bool darker = whole > previousWhole;
                previousWhole = whole;
                record.shade =
                    missesMinimum ? (darker ? DarkSilver : Silver) : (darker ? DarkWhite : White);
                lineWords[x - first] = PixelFromColor(Shades.column[record.shade]);
            };
            // Neighbouring columns nearly always make the same choice. It is made at the first
            // column of a run and shown to hold over as many columns after it as halving finds
            // (one test covers them all); where no run is found, as next to a change of the
            // choice, the next few columns are chosen one by one before runs are tried again.
            ChoiceHint hint; // the choice of the column before: as a rule the choice here too
            int oneByOne = 0;
            for (std::int64_t x = from; x < to;) {
                std::int32_t ldt = NoIndex;
                std::int32_t ratio = NoIndex;
                const ChoiceHint pair{chooser.Choose(htt[x - from], hint, ldt, ratio), ratio};
                std::int64_t last = x;
                if (oneByOne > 0) {
                    --oneByOne;
                } else if (x + 1 < to) {
                    for (std::int64_t span = to - 1 - x; span >= 1 && last == x; span /= 2) {
                        const double a = htt[x - from];
                        const double b = htt[x + span - from];
                        // The HTT moves monotonically with the column, either way.
                        if (a < b ? chooser.PairHolds(pair, a, b) : chooser.PairHolds(pair, b, a)) {
                            last = x + span;
                        }
                    }
                    oneByOne = last == x ? OneByOneColumns : 0;
                }
                // The LDT multiplier changes monotonically with a positive HTT (as all HTTs
                // of a run are), so one that both ends of a run take holds all along it.
                const bool ldtHolds = last == x || chooser.LDTIndexAt(htt[last - from]) == ldt;
                for (std::int64_t i = x; i <= last; ++i) {
                    const double HTT = htt[i - from];
                    workOutColumn(
                        i, chooser.PointOf(HTT, ldtHolds ? ldt : chooser.LDTIndexAt(HTT), pair));
                }
                x = last + 1;
            }
            ownColumns.inPlace = ownColumns.inPlace && inPlace;
        };
        // All the columns of the block, in the room of the calling thread, once. Whether every
        // column of the block is drawn at its own place (as in any chart whose HTTs stay apart
        // from column to column) comes with them.
        const auto workOutAll = [&] {
            if (ownColumns.block == block) {
                return;
            }
            if (ownColumns.records.size() < static_cast<std::size_t>(blockColumns)) {
                ownColumns.records.resize(static_cast<std::size_t>(blockColumns));
                ownColumns.lineWords.resize(static_cast<std::size_t>(blockColumns));
            }
            ownColumns.inPlace = true;
            for (std::int64_t from = first; from < end; from += PieceColumns) {
                workOut((from - first) / PieceColumns);
            }
            ownColumns.block = block;
        };

        // The columns' lines cover the first lineColumns columns of the rows they cover.
        const auto lineCount =
            static_cast<std::size_t>(std::max<std::int64_t>(0, std::min(end, lineColumns) - first));

        // The lines of rows top to bottom - 1 (none where the raster is empty). Where they
        // cover whole rows of the raster, the rows lie one after the other and are copied a few
        // at a time from rows of lines made once.
        const auto paintLines = [&](std::int64_t top, std::int64_t bottom,
                                    const std::uint32_t* lineWords) {
            const std::int64_t lineBottom = lineCount > 0 ? std::min(bottom, lineRows) : top;
            if (lineBottom <= top) {
                return;
            }
            if (first == 0 && lineCount == static_cast<std::size_t>(rasterWidth)) {
                thread_local std::vector<std::uint32_t> lineRowsMade;
                const std::int64_t patternRows = std::clamp<std::int64_t>(
                    PatternBytes / std::max<std::int64_t>(1, rasterWidth * 4), 1, lineBottom - top);
                lineRowsMade.resize(static_cast<std::size_t>(patternRows) * lineCount);
                for (std::int64_t y = 0; y < patternRows; ++y) {
                    std::memcpy(lineRowsMade.data() + static_cast<std::size_t>(y) * lineCount,
                                lineWords, lineCount * sizeof(std::uint32_t));
                }
                for (std::int64_t y = top; y < lineBottom; y += patternRows) {
                    std::memcpy(pixels + y * rasterWidth, lineRowsMade.data(),
                                static_cast<std::size_t>(std::min(patternRows, lineBottom - y)) *
                                    lineCount * sizeof(std::uint32_t));
                }
            } else {
                for (std::int64_t y = top; y < lineBottom; ++y) {
                    std::memcpy(pixels + y * rasterWidth + first, lineWords,
                                lineCount * sizeof(std::uint32_t));
                }
            }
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
            start = (previousRecord.drawn & (1u << c)) == 0 ? rowOf(c, previous)
                                                            : previousRecord.row[c];
            return true;
        };

        // Where every column draws at its own place (its marks and the end of each curve in
        // its own column, a segment in it and the one before), no later column's line covers
        // anything a column draws, and no mark shares a pixel with what an earlier column
        // draws. So a band gets its part of the lines, then the marks of all the columns, row
        // by row, then the curves in the order of the columns. A segment there spans one
        // column: by the line rule it is the one pixel (x - 1, p) where its ends p and r lie at
        // most a row apart, and otherwise its n = |r - p| rows from p toward r, the first
        // ceil(n / 2) in column x - 1 and the others in column x, which the end pixel (x, r)
        // then completes. Each curve of a column is thus two runs of rows, drawn directly.
        const auto PaintInPlace = [&](std::int64_t top, std::int64_t bottom,
                                      const ColumnRecord* records, const std::uint32_t* lineWords) {
            paintLines(top, bottom, lineWords);
            // The marks of all the columns, row by row.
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
            // The curves, in the order of the columns. A run of rows from `from` to `to`
            // (either way round) in column `column`, inside the raster and the band:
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

        // The lines, then what each column draws over them (minimum marks, then the curves),
        // band by band, each band going through the columns in order.
        auto paintOver = [&](std::int64_t band) {
            const std::int64_t top = rasterHeight * band / overlayBands;
            const std::int64_t bottom = rasterHeight * (band + 1) / overlayBands;
            workOutAll();
            const ColumnRecord* const records = ownColumns.records.data();
            const std::uint32_t* const lineWords = ownColumns.lineWords.data();
            if (ownColumns.inPlace) {
                PaintInPlace(top, bottom, records, lineWords);
                return;
            }
            paintLines(top, bottom, lineWords);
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
        workers.RunPinned(overlayBands, paintOver);

        // The calling thread normally painted a band; if not, it works the columns out now.
        workOutAll();
        const ColumnRecord* const records = ownColumns.records.data();
        const ColumnRecord& last = records[end - 1 - first];
        if (end == width) {
            // The pen as the last column leaves it: the colour written for its line and the
            // line's end, then the colour and the end of each segment drawn for it.
            const ColumnRecord* const beforeLast =
                end - 1 > first ? &records[end - 2 - first] : nullptr;
            canvas.SetPenColor(Shades.column[last.shade]);
            canvas.MoveTo(end - 1, height);
            for (int c = 0; c < 3; ++c) {
                const double previous =
                    beforeLast != nullptr ? beforeLast->clock[c] : before.clock[c];
                if ((last.drawn & (1u << c)) != 0 && Rises(previous, last.clock[c])) {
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
