#include "chart/detail/Painting.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ratiowise::chart_detail {

namespace {

// Where the lines cover whole rows, they are copied from the first rows painted, about this
// many bytes of them at a time.
constexpr std::int64_t PatternBytes = 128 * 1024;

} // namespace

// Where the lines cover whole rows of the raster, the rows lie one after the other: the first
// gets the columns' line words and the others copies of the first few, up to about
// PatternBytes at a time, which stay in the cache while they are copied.
void PaintLines(const ChartFrame& frame, const Block& block, const ColumnPlan& plan,
                std::int64_t top, std::int64_t bottom) {
    const std::int64_t first = block.first;
    const std::int64_t rasterWidth = frame.rasterWidth;
    std::uint32_t* const pixels = frame.pixels;
    // The columns' lines cover the first lineColumns columns of the rows they cover.
    const std::int64_t lineEnd = std::min(block.end, frame.lineColumns);
    const std::uint32_t* const lineWords = plan.lineWords.data();
    const std::int64_t count = lineEnd - first;
    bottom = std::min(bottom, frame.lineRows);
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
    const std::int64_t patternRows =
        std::max<std::int64_t>(1, PatternBytes / std::max<std::int64_t>(1, rasterWidth * 4));
    for (std::int64_t done = 1; done < bottom - top;) {
        const std::int64_t copied = std::min({done, patternRows, bottom - top - done});
        std::memcpy(firstRow + done * rasterWidth, firstRow,
                    static_cast<std::size_t>(copied) * rowBytes);
        done += copied;
    }
}

// Where every column draws at its own place (its marks and the end of each curve in its own
// column, a segment in it and the one before), no later column's line covers anything a column
// draws, and no mark shares a pixel with what an earlier column draws. So rows top to
// bottom - 1, their lines painted, get the marks of all the columns, row by row, then the
// curves in the order of the columns. A segment there spans one column: by the thin-line rule
// it is the one pixel (x - 1, p) where its ends p and r lie at most a row apart, and otherwise
// its n = |r - p| rows from p toward r, the first ThinLineTurn(1, n) in column x - 1 and the
// others in column x, which the end pixel (x, r) then completes. Each curve of a column thus
// fills a few rows of two neighbouring columns, written directly.
void PaintInPlace(const ChartFrame& frame, const Block& block, const ColumnPlan& plan,
                  const ColumnRecord& before, std::int64_t top, std::int64_t bottom) {
    const std::int64_t first = block.first;
    const std::int64_t end = block.end;
    const std::int64_t rasterWidth = frame.rasterWidth;
    std::uint32_t* const pixels = frame.pixels;
    const ColumnRecord* const records = plan.records.data();
    const std::int64_t markEnd = std::min(end, rasterWidth);
    for (int c = 0; c < 3; ++c) {
        const std::int64_t y = frame.markRow[c];
        if (!HasScale(frame.curves[c]) || y < top || y >= bottom) {
            continue;
        }
        std::uint32_t* const row = pixels + y * rasterWidth;
        for (std::int64_t x = first; x < markEnd; ++x) {
            row[x] = frame.markWords[records[x - first].shade][c];
        }
    }
    // The rows from `from` to `to` (either way round) in column `column`, inside the raster
    // and the rows.
    const auto paintRows = [&](std::int64_t column, std::int64_t from, std::int64_t to,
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
            const std::uint32_t word = frame.curveWords[c];
            const std::int64_t row = record.row[c];
            std::int64_t start = 0;
            if (RisesFrom(frame, previousRecord, record, c, start)) {
                // Rows lie within +-2^62 of the raster: the distance fits in 64 bits unsigned,
                // and every row worked out from it lies between the ends.
                const std::uint64_t distance =
                    start < row
                        ? static_cast<std::uint64_t>(row) - static_cast<std::uint64_t>(start)
                        : static_cast<std::uint64_t>(start) - static_cast<std::uint64_t>(row);
                if (distance <= 1) {
                    paintRows(x - 1, start, start, word);
                    paintRows(x, row, row, word);
                } else {
                    const std::uint64_t turn = ThinLineTurn<std::uint64_t>(1, distance);
                    const auto toward = [start, row](std::uint64_t steps) {
                        return static_cast<std::int64_t>(
                            start < row ? static_cast<std::uint64_t>(start) + steps
                                        : static_cast<std::uint64_t>(start) - steps);
                    };
                    paintRows(x - 1, start, toward(turn - 1), word);
                    paintRows(x, toward(turn), row, word);
                }
            } else {
                paintRows(x, row, row, word);
            }
        }
    }
}

// Each band of rows goes through every column: its marks and the segments of its curves, drawn
// as lines.
void PaintBand(const ChartFrame& frame, const Block& block, const ColumnPlan& plan,
               const ColumnRecord& before, std::int64_t band, std::int64_t bands) {
    const std::int64_t first = block.first;
    const std::int64_t end = block.end;
    const std::int64_t rasterWidth = frame.rasterWidth;
    const std::int64_t lineColumns = frame.lineColumns;
    const std::int64_t lineRows = frame.lineRows;
    std::uint32_t* const pixels = frame.pixels;
    const ColumnRecord* const records = plan.records.data();
    const std::int64_t top = frame.rasterHeight * band / bands;
    const std::int64_t bottom = frame.rasterHeight * (band + 1) / bands;
    PaintLines(frame, block, plan, top, bottom);
    for (std::int64_t x = first; x < end; ++x) {
        const ColumnRecord& record = records[x - first];
        const ColumnRecord& previousRecord = x > first ? records[x - first - 1] : before;
        // Draws a pixel over the lines, unless it lies outside the band or a later column's
        // line would cover it.
        const auto overlay = [&](std::int64_t px, std::int64_t py, std::uint32_t word) {
            const bool inside = px >= 0 && py >= top && px < rasterWidth && py < bottom;
            const bool coveredLater = px > x && px < lineColumns && py < lineRows;
            if (inside && !coveredLater) {
                pixels[py * rasterWidth + px] = word;
            }
        };
        const std::int64_t column = record.column;
        for (int c = 0; c < 3; ++c) {
            if (HasScale(frame.curves[c])) {
                overlay(column, frame.markRow[c], frame.markWords[record.shade][c]);
            }
        }
        for (int c = 0; c < 3; ++c) {
            if ((record.drawn & (1u << c)) == 0) {
                continue;
            }
            const std::uint32_t word = frame.curveWords[c];
            const std::int64_t row = record.row[c];
            std::int64_t previousRow = 0;
            if (RisesFrom(frame, previousRecord, record, c, previousRow)) {
                // The segment covers the rows from one end to the other.
                if (std::max(previousRow, row) >= top && std::min(previousRow, row) < bottom) {
                    WalkLine(column - 1, previousRow - top, column, row - top, rasterWidth,
                             bottom - top, [&overlay, word, top](std::int64_t px, std::int64_t py) {
                                 overlay(px, py + top, word);
                             });
                }
            }
            // Also the end pixel that the segment leaves out.
            overlay(column, row, word);
        }
    }
}

} // namespace ratiowise::chart_detail
