#include "reference/LiteralChart.h"

#include "reference/LiteralModel.h"

#include <cmath>
#include <limits>

namespace ratiowise::reference {

namespace {

// The row, column and colour helpers as first written, kept apart from the shipped ones so that
// the comparison also covers those.
constexpr std::int64_t CoordinateLimit = std::int64_t{1} << 62;

std::int64_t SaturatedRound(Extended value) {
    if (IsNaN(value)) {
        return 0;
    }
    const Extended rounded = RoundToEven(value); // ties to even
    if (rounded >= Extended(CoordinateLimit)) {
        return CoordinateLimit;
    }
    if (rounded <= -Extended(CoordinateLimit)) {
        return -CoordinateLimit;
    }
    return RoundToInt64(rounded);
}

std::int64_t HTTToColumn(const TuningLimits& limits, std::int32_t width, double HTT,
                         std::int64_t drawnColumn) {
    const Extended span = Extended(limits.HTTMax) - limits.HTTMin;
    if (span == Extended(0)) {
        return drawnColumn;
    }
    const Extended fraction = (Extended(HTT) - limits.HTTMin) / span;
    return SaturatedRound(fraction * (Extended(width) - 1));
}

std::int64_t ValueToRow(std::int32_t height, double value, double maximum, double graphMinimum) {
    const Extended bottom = Extended(height) - 1;
    const Extended fraction = (Extended(value) - graphMinimum) / (Extended(maximum) - graphMinimum);
    return (std::int64_t{height} - 1) - SaturatedRound(fraction * bottom);
}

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
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    if (IsNaN(v)) {
        v = 0;
    } else if (v < lowest) {
        v = lowest;
    }
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(RoundToInt64(v))) << shift;
}

TColor BlendColor(TColor color, TColor target, double weight) {
    return BlendChannel(color, target, weight, 0) | (color & 0x7F000000u) |
           BlendChannel(color, target, weight, 8) | BlendChannel(color, target, weight, 16);
}

struct Curve {
    TColor color;
    double minimum;
    double maximum;
    double graphMinimum;
    double previous; // the value in the column before, drawn or not
};

// What the operations of one DrawChartLiteral call share: the raster, its size, the limits and
// the current column.
struct ChartPass {
    Raster& canvas;
    std::int32_t width;
    std::int32_t height;
    const TuningLimits& limits;
    std::int64_t x = 0;
    double HTT = 0;

    std::int64_t Column() const { return HTTToColumn(limits, width, HTT, x); }
    std::int64_t Row(double value, const Curve& curve) const {
        return ValueToRow(height, value, curve.maximum, curve.graphMinimum);
    }

    // A curve whose maximum equals its graph minimum has no scale: nothing of it is drawn.
    static bool HasScale(const Curve& curve) { return curve.maximum != curve.graphMinimum; }

    void PlotCurvePoint(Curve& curve, double value) {
        if (HasScale(curve) && value > curve.graphMinimum) {
            // A curve that rises is joined to the column before; a drop stays open.
            if (curve.previous < value && curve.previous > 0.0) {
                canvas.SetPenColor(curve.color);
                canvas.MoveTo(Column() - 1, Row(curve.previous, curve));
                canvas.LineTo(Column(), Row(value, curve));
            }
            // Also the end pixel that the segment leaves out.
            canvas.SetPixel(Column(), Row(value, curve), curve.color);
        }
        curve.previous = value;
    }
};

} // namespace

void DrawChartLiteral(Raster& canvas, std::int32_t width, std::int32_t height,
                      const TuningLimits& limits) {
    Curve curves[3] = {
        {clRed, limits.CPUMin, limits.CPUMax, limits.CPUGMin, -1.0},
        {clGreen, limits.MemMin, limits.MemMax, limits.MemGMin, -1.0},
        {clBlue, limits.LDTMin, limits.LDTMax, limits.LDTGMin, -1.0},
    };
    Curve& cpu = curves[0];
    Curve& mem = curves[1];
    Curve& ldt = curves[2];
    // The whole part of the column before. Floor of a double is exact as a double, so it is
    // kept as one: no conversion to an integer, whatever the HTT.
    double previousWhole = -1.0;

    ChartPass pass{canvas, width, height, limits};
    for (std::int32_t x = 0; x < width; ++x) {
        pass.x = x;
        pass.HTT = ColumnToHTT(limits, x, width);
        const OperatingPoint point = OperatingPointAtLiteral(limits, pass.HTT);

        // White when all three clocks meet their minimums (a missing clock is -1.0).
        const bool missesMinimum = point.CPUClock < cpu.minimum || point.MemClock < mem.minimum ||
                                   point.LDTClock < ldt.minimum;
        canvas.SetPenColor(missesMinimum ? clSilver : clWhite);

        // The first column of each whole MHz is darker.
        const double whole = std::floor(pass.HTT);
        if (whole > previousWhole) {
            canvas.SetPenColor(BlendColor(canvas.PenColor(), clBlack, 0.1));
        }
        previousWhole = whole;

        canvas.MoveTo(x, 0);
        canvas.LineTo(x, height);

        // Minimum marks, all tinted from the column colour that the pen still holds.
        for (const Curve& curve : curves) {
            if (ChartPass::HasScale(curve)) {
                canvas.SetPixel(pass.Column(), pass.Row(curve.minimum, curve),
                                BlendColor(canvas.PenColor(), curve.color, 0.25));
            }
        }

        pass.PlotCurvePoint(cpu, point.CPUClock);
        pass.PlotCurvePoint(mem, point.MemClock);
        pass.PlotCurvePoint(ldt, point.LDTClock);
    }
}

} // namespace ratiowise::reference
