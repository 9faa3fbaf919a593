/*
 * Gathers, once per chart, the values every column shares, so that planning and painting only read
 * them. The tinted colours come from a table filled during static initialization; a frame built by
 * another file's static initializer could find it still zero.
 */
#include "chart/detail/ChartFrame.h"

#include <algorithm>

namespace ratiowise::chart_detail {

namespace {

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

} // namespace

const ShadeTable Shades = MakeShadeTable();

// Members are initialized in the order the header declares them, so curves must stay ahead of
// rowScales, and the raster's size ahead of lineColumns. The frame keeps a reference to the limits
// and a raw pixel pointer, so both must outlive it. Scales use size minus one as their steps: with
// width 5, HTTMin falls on column 0 and HTTMax on column 4.
ChartFrame::ChartFrame(Raster& canvas, std::int32_t width, std::int32_t height,
                       const TuningLimits& limits)
    : limits(limits), width(width), height(height),
      curves{
          {clRed, limits.CPUMin, limits.CPUMax, limits.CPUGMin},
          {clGreen, limits.MemMin, limits.MemMax, limits.MemGMin},
          {clBlue, limits.LDTMin, limits.LDTMax, limits.LDTGMin},
      },
      pixels(canvas.Pixels()), rasterWidth(canvas.Width()), rasterHeight(canvas.Height()),
      lineColumns(std::min<std::int64_t>(width, rasterWidth)),
      lineRows(height > 0 ? std::min(height, canvas.Height())
                          : (height < 0 ? std::min(1, canvas.Height()) : 0)),
      blockColumns(std::min<std::int64_t>(width, BlockColumns)), chooser(limits),
      columnScale(limits.HTTMin, limits.HTTMax, static_cast<double>(width) - 1),
      rowScales{
          {curves[0].graphMinimum, curves[0].maximum, static_cast<double>(height) - 1},
          {curves[1].graphMinimum, curves[1].maximum, static_cast<double>(height) - 1},
          {curves[2].graphMinimum, curves[2].maximum, static_cast<double>(height) - 1},
      } {
    // RowOf reads height and curves, both set by now. A curve without a scale is skipped because
    // its range is zero, which leaves its row at 0.
    for (int c = 0; c < 3; ++c) {
        if (HasScale(curves[c])) {
            markRow[c] = RowOf(c, curves[c].minimum);
        }
    }
    for (int shade = 0; shade < ShadeCount; ++shade) {
        lineWordOf[shade] = PixelFromColor(Shades.column[shade]);
    }
    for (int c = 0; c < 3; ++c) {
        curveWords[c] = PixelFromColor(curves[c].color);
        for (int shade = 0; shade < ShadeCount; ++shade) {
            markWords[shade][c] = PixelFromColor(Shades.mark[shade][c]);
        }
    }
}

} // namespace ratiowise::chart_detail
