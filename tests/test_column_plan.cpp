// The column plan on its own: every record of a planned block (place, clocks, drawn curves,
// rows, shade) and every line word equal the values worked out column by column from their
// definitions, with the literal operating-point choice. A wrong planning stage (a run or a
// stretch that goes too far, a place or a row estimated wrong, a shade) fails here, by column
// and field, and not only as a pixel of the whole chart.
#include "TestFixtures.h"
#include "chart/Chart.h"
#include "chart/Raster.h"
#include "chart/detail/ChartFrame.h"
#include "chart/detail/ColumnPlan.h"
#include "extended/BitCast.h"
#include "model/FrequencyModel.h"
#include "reference/LiteralModel.h"
#include "support/RandomLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace ratiowise {
namespace {

using namespace chart_detail;
using testing::DefaultTables;

std::string Where(const TuningLimits& l, std::int32_t width, std::int32_t height, std::int64_t x) {
    return "column " + std::to_string(x) + " of a chart " + std::to_string(width) + " x " +
           std::to_string(height) + "; HTT " + std::to_string(l.HTTMin) + " .. " +
           std::to_string(l.HTTMax);
}

// Plans every block of the chart into a plan of the test's own and compares each column's
// record and line word with the literal values.
void ExpectLiteralPlan(const TuningLimits& limits, std::int32_t width, std::int32_t height) {
    Raster raster(std::max(width, 0), std::max(height, 0));
    const ChartFrame frame(raster, width, height, limits);
    const double clockMinimum[3] = {limits.CPUMin, limits.MemMin, limits.LDTMin};
    ColumnPlan plan;
    double previousWhole = -1.0;
    for (std::int64_t first = 0; first < width; first += frame.blockColumns) {
        const Block block{first, std::min<std::int64_t>(width, first + frame.blockColumns),
                          NewBlockNumber()};
        PlanBlock(frame, block, plan);
        ASSERT_TRUE(plan.Holds(block));
        bool inPlace = true;
        for (std::int64_t x = block.first; x < block.end; ++x) {
            SCOPED_TRACE(Where(limits, width, height, x));
            const ColumnRecord& record = plan.records[static_cast<std::size_t>(x - first)];
            const double htt = ColumnToHTT(limits, x, width);
            const OperatingPoint point = reference::OperatingPointAtLiteral(limits, htt);
            const double clock[3] = {point.CPUClock, point.MemClock, point.LDTClock};

            const std::int64_t column = HTTToColumn(limits, width, htt, x);
            ASSERT_EQ(record.column, column);
            inPlace = inPlace && column == x;
            bool missesMinimum = false;
            for (int c = 0; c < 3; ++c) {
                SCOPED_TRACE("curve " + std::to_string(c));
                ASSERT_EQ(BitCast<std::uint64_t>(record.clock[c]), BitCast<std::uint64_t>(clock[c]))
                    << record.clock[c] << " planned, " << clock[c] << " literal";
                const Curve& curve = frame.curves[c];
                const bool drawn = HasScale(curve) && clock[c] > curve.graphMinimum;
                ASSERT_EQ((record.drawn >> c) & 1u, drawn ? 1u : 0u);
                if (drawn) {
                    ASSERT_EQ(record.row[c],
                              ValueToRow(height, clock[c], curve.maximum, curve.graphMinimum));
                }
                missesMinimum = missesMinimum || clock[c] < clockMinimum[c];
            }
            ASSERT_EQ(record.drawn >> 3, 0u);

            // White or silver, darkened at the first column of each whole MHz.
            TColor color = missesMinimum ? clSilver : clWhite;
            const double whole = std::floor(htt);
            if (whole > previousWhole) {
                color = BlendColor(color, clBlack, 0.1);
            }
            previousWhole = whole;
            ASSERT_EQ(Shades.column[record.shade], color);
            ASSERT_EQ(plan.lineWords[static_cast<std::size_t>(x - first)], PixelFromColor(color));
        }
        ASSERT_EQ(plan.inPlace, inPlace) << "block from column " << first;
    }
}

void SetTables(unsigned tables) {
    for (int i = 0; i < RatioCount; ++i) {
        RatioEnabled[i] = (tables >> i) & 1;
    }
    for (int i = 0; i < LDTMultCount; ++i) {
        LDTMultEnabled[i] = (tables >> (8 + i)) & 1;
    }
}

// Chosen charts: the defaults and every table at screen widths; a wide HTT range, where the
// choice and the LDT multiplier change often (short runs, stretches, columns chosen one by
// one); two blocks; an HTT range of a few doubles (places estimated off the column, and not in
// place); rows a hair off a half-integer, which the estimate leaves to the exact rounding;
// graph minimums a hair below the maximum (rows far outside).
TEST_F(DefaultTables, PlannedColumnsEqualTheLiteralOnChosenCharts) {
    const TuningLimits defaults = limits;
    auto with = [&defaults](auto change) {
        TuningLimits l = defaults;
        change(l);
        return l;
    };
    const TuningLimits wide = with([](TuningLimits& l) {
        l.HTTMin = 50;
        l.HTTMax = 1000;
    });
    const TuningLimits falling = with([](TuningLimits& l) { std::swap(l.HTTMin, l.HTTMax); });
    const TuningLimits tinyHTT = with(
        [](TuningLimits& l) { l.HTTMax = std::nextafter(std::nextafter(l.HTTMin, 1e9), 1e9); });
    const TuningLimits hairBelow = with([](TuningLimits& l) {
        l.LDTGMin = std::nextafter(l.LDTMax, 0.0);
        l.CPUGMin = -1e300;
    });
    // With LDT multiplier 1.0 alone the LDT clock of column 0 is HTTMin. These give scaled
    // rows a hair below a half-integer, or on it, where the estimate in double lies a hair
    // above it: 59.4999999999999986 on a raster 112 high (row 111 - 59), 54.5 on one 110 high.
    const auto ldtAt = [&with](double htt) {
        return with([htt](TuningLimits& l) {
            l.HTTMin = htt;
            l.HTTMax = htt + 1;
        });
    };
    const TuningLimits belowHalf = ldtAt(814.41441441441441);
    const TuningLimits onHalf = ldtAt(800);
    constexpr unsigned Defaults = 0x8000; // the flags the program starts with
    constexpr unsigned EveryTable = 0x7FFF;
    const struct {
        TuningLimits limits;
        unsigned tables; // ratio flags in bits 0 to 7, LDT multipliers in bits 8 to 14
        std::int32_t width, height;
    } cases[] = {
        {defaults, Defaults, 559, 424},     {defaults, Defaults, 1920, 1080},
        {defaults, EveryTable, 3840, 2160}, {wide, Defaults, 1920, 1080},
        {wide, EveryTable, 1920, 1080},     {falling, EveryTable, 777, 300},
        {defaults, EveryTable, 8200, 9},    {wide, EveryTable, 16385, 50},
        {tinyHTT, Defaults, 300, 40},       {hairBelow, EveryTable, 559, 424},
        {belowHalf, 0x0101, 2, 112},        {onHalf, 0x0101, 2, 110},
        {defaults, Defaults, 1, 424},       {defaults, Defaults, 559, 0},
        {defaults, Defaults, 60, -3},
    };
    for (const auto& k : cases) {
        testing::ResetTables();
        if (k.tables != Defaults) {
            SetTables(k.tables);
        }
        TuningLimits l = k.limits;
        l.MaxMultHalves = k.tables == EveryTable ? 50 : l.MaxMultHalves;
        ASSERT_NO_FATAL_FAILURE(ExpectLiteralPlan(l, k.width, k.height))
            << "tables " << std::hex << k.tables;
    }
}

// Random limits and flags, as the differential chart tests draw them.
TEST_F(DefaultTables, PlannedColumnsEqualTheLiteralOnRandomCharts) {
    testing::RandomLimits in(20260301);
    for (int round = 0; round < 2000; ++round) {
        const TuningLimits l = in.Limits();
        in.Flags();
        const auto width = static_cast<std::int32_t>(in.Pick(200)) + 1;
        const auto height = static_cast<std::int32_t>(in.Pick(100)) - 5;
        ASSERT_NO_FATAL_FAILURE(ExpectLiteralPlan(l, width, height)) << "round " << round;
    }
}

} // namespace
} // namespace ratiowise
