// The frame of one chart: what every stage of DrawChart reads and none changes. The curves and
// their scales, the rows of the minimum marks, the part of the raster the columns' lines
// cover, the pixel words, the operating-point chooser and the rounding estimators of places
// and rows. Made once at the start of a call.
#pragma once

#include "chart/Chart.h"
#include "chart/Raster.h"
#include "chart/detail/QuickRound.h"
#include "model/FrequencyModel.h"

#include <cstdint>

namespace ratiowise::chart_detail {

struct Curve {
    TColor color;
    double minimum;
    double maximum;
    double graphMinimum;
};

// A curve whose maximum equals its graph minimum has no scale: nothing of it is drawn.
inline bool HasScale(const Curve& curve) {
    return curve.maximum != curve.graphMinimum;
}

// The four column colours (white, silver and both darkened) and the minimum marks tinted from
// each. They depend on constant colours and weights alone, so they are blended once.
enum Shade : std::uint8_t { White, Silver, DarkWhite, DarkSilver, ShadeCount };
inline constexpr TColor CurveColors[3] = {clRed, clGreen, clBlue};

struct ShadeTable {
    TColor column[ShadeCount];
    TColor mark[ShadeCount][3];
};
extern const ShadeTable Shades;

// Columns are planned and painted a block at a time, the lines of a block row by row. A block
// holds a whole row of any common screen, so each row is written in one go.
inline constexpr std::int64_t BlockColumns = 8192;

struct ChartFrame {
    ChartFrame(Raster& canvas, std::int32_t width, std::int32_t height, const TuningLimits& limits);

    // The row of `value` on curve c's scale.
    std::int64_t RowOf(int c, double value) const {
        return detail::ValueToRowUnderGuard(height, value, curves[c].maximum,
                                            curves[c].graphMinimum);
    }

    const TuningLimits& limits;
    std::int32_t width;  // the chart's, as passed: the columns worked out
    std::int32_t height; // the chart's, as passed: the scale of the rows
    Curve curves[3];     // CPU, memory, LDT
    // The row of each minimum mark, the same in every column (0 for a curve with no scale).
    std::int64_t markRow[3] = {};

    // The raster, and the part of it the lines cover: a line from (x, 0) to (x, height) leaves
    // out its end, so it covers rows 0 to height - 1, or only row 0 when the height is
    // negative; the lines of the columns lie at 0 to width - 1.
    std::uint32_t* pixels;
    std::int64_t rasterWidth;
    std::int64_t rasterHeight;
    std::int64_t lineColumns;
    std::int64_t lineRows;
    std::int64_t blockColumns; // the columns of a full block

    // The words of the columns' lines, of the curves and of the minimum marks on each shade of
    // column.
    std::uint32_t lineWordOf[ShadeCount] = {};
    std::uint32_t curveWords[3] = {};
    std::uint32_t markWords[ShadeCount][3] = {};

    const OperatingPointChooser chooser;
    // Places and rows, estimated where the estimate decides them.
    const QuickRound columnScale;
    const QuickRound rowScales[3];
};

} // namespace ratiowise::chart_detail
