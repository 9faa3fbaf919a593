#include "chart/Chart.h"

#include <algorithm>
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
    double previous; // the value in the column before, drawn or not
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

// What the chart keeps of one column between working it out and drawing over its line.
struct ColumnRecord {
    std::int64_t column; // where its marks and curve points go
    double clock[3];     // CPU, memory, LDT
    Shade shade;
};

// Columns are worked out and painted a block at a time, the lines of a block row by row. A
// block holds a whole row of any common screen, so each row is written in one go.
constexpr std::int64_t BlockColumns = 8192;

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
void DrawChart(Raster& canvas, std::int32_t width, std::int32_t height,
               const TuningLimits& limits) {
    if (width <= 0) {
        return;
    }
    Curve curves[3] = {
        {clRed, limits.CPUMin, limits.CPUMax, limits.CPUGMin, -1.0},
        {clGreen, limits.MemMin, limits.MemMax, limits.MemGMin, -1.0},
        {clBlue, limits.LDTMin, limits.LDTMax, limits.LDTGMin, -1.0},
    };
    const auto rowOf = [height](const Curve& curve, double value) {
        return ValueToRow(height, value, curve.maximum, curve.graphMinimum);
    };
    // The row of each minimum mark is the same in every column.
    std::int64_t markRow[3] = {};
    for (int c = 0; c < 3; ++c) {
        if (HasScale(curves[c])) {
            markRow[c] = rowOf(curves[c], curves[c].minimum);
        }
    }
    // The row of each curve's previous value, where the column before worked it out.
    std::int64_t previousRow[3] = {};
    bool previousRowKnown[3] = {};

    // The part of the raster the lines cover: a line from (x, 0) to (x, height) leaves out its
    // end, so it covers rows 0 to height - 1, or only row 0 when the height is negative.
    const std::int64_t rasterWidth = canvas.Width();
    const std::int64_t rasterHeight = canvas.Height();
    const std::int64_t lineColumns = std::min<std::int64_t>(width, rasterWidth);
    const std::int64_t lineRows = height > 0 ? std::min(height, canvas.Height())
                                             : (height < 0 ? std::min(1, canvas.Height()) : 0);

    // The whole part of the column before. Floor of a double is exact as a double, so it is
    // kept as one: no conversion to an integer, whatever the HTT.
    double previousWhole = -1.0;
    // Working room, kept by each thread from call to call so that it is not taken from the
    // system and given back every time (each page freshly taken costs a fault). Only its size
    // carries over: every call writes what it reads.
    struct Room {
        std::vector<std::uint32_t> lineWords;
        std::vector<ColumnRecord> records;
    };
    thread_local Room room;
    const std::int64_t blockColumns = std::min<std::int64_t>(width, BlockColumns);
    if (room.records.size() < static_cast<std::size_t>(blockColumns)) {
        room.lineWords.resize(static_cast<std::size_t>(blockColumns));
        room.records.resize(static_cast<std::size_t>(blockColumns));
    }
    std::uint32_t* const lineWords = room.lineWords.data();
    ColumnRecord* const records = room.records.data();
    std::uint32_t* const pixels = canvas.Pixels();

    for (std::int64_t first = 0; first < width; first += blockColumns) {
        const std::int64_t end = std::min<std::int64_t>(width, first + blockColumns);

        // The columns of the block: HTT, operating point and colour.
        for (std::int64_t x = first; x < end; ++x) {
            ColumnRecord& record = records[x - first];
            const double HTT = ColumnToHTT(limits, x, width);
            const OperatingPoint point = OperatingPointAt(limits, HTT);
            record.column = HTTToColumn(limits, width, HTT, x);
            record.clock[0] = point.CPUClock;
            record.clock[1] = point.MemClock;
            record.clock[2] = point.LDTClock;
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
        }

        // Their lines, row by row.
        if (first < lineColumns) {
            const auto count = static_cast<std::size_t>(std::min(end, lineColumns) - first);
            for (std::int64_t y = 0; y < lineRows; ++y) {
                std::memcpy(pixels + y * rasterWidth + first, lineWords,
                            count * sizeof(std::uint32_t));
            }
        }

        // What each column draws over the lines: minimum marks, then the curves.
        for (std::int64_t x = first; x < end; ++x) {
            const ColumnRecord& record = records[x - first];
            // Draws a pixel over the lines, unless it lies outside the raster or a later
            // column's line would cover it.
            const auto overlay = [&](std::int64_t px, std::int64_t py, std::uint32_t word) {
                const bool inside = px >= 0 && py >= 0 && px < rasterWidth && py < rasterHeight;
                const bool coveredLater = px > x && px < lineColumns && py < lineRows;
                if (inside && !coveredLater) {
                    pixels[py * rasterWidth + px] = word;
                }
            };
            // The pen as the column's line leaves it: its colour, and the line's end.
            canvas.SetPenColor(Shades.column[record.shade]);
            canvas.MoveTo(x, height);

            const std::int64_t column = record.column;
            for (int c = 0; c < 3; ++c) {
                if (HasScale(curves[c])) {
                    overlay(column, markRow[c], PixelFromColor(Shades.mark[record.shade][c]));
                }
            }

            for (int c = 0; c < 3; ++c) {
                Curve& curve = curves[c];
                const double value = record.clock[c];
                const bool drawn = HasScale(curve) && value > curve.graphMinimum;
                if (drawn) {
                    const std::int64_t row = rowOf(curve, value);
                    // A curve that rises is joined to the column before; a drop stays open.
                    if (curve.previous < value && curve.previous > 0.0) {
                        canvas.SetPenColor(curve.color);
                        canvas.MoveTo(column - 1, previousRowKnown[c]
                                                      ? previousRow[c]
                                                      : rowOf(curve, curve.previous));
                        const std::uint32_t word = PixelFromColor(canvas.PenColor());
                        canvas.WalkTo(column, row,
                                      [&overlay, word](std::int64_t px, std::int64_t py) {
                                          overlay(px, py, word);
                                      });
                    }
                    // Also the end pixel that the segment leaves out.
                    overlay(column, row, PixelFromColor(curve.color));
                    previousRow[c] = row;
                }
                previousRowKnown[c] = drawn;
                curve.previous = value;
            }
        }
    }
}

} // namespace ratiowise
