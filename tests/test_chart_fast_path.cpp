// The shipped chart against the literal one, pixel for pixel: random limits (negative, equal and
// inverted pairs, tiny and huge ranges, graph minimums a hair below their maximums), flag sets
// and raster sizes. Both rasters start from the same garbage, so pixels that neither draws
// compare too, and the pen (colour and current position) must end alike.
#include "TestFixtures.h"
#include "chart/Chart.h"
#include "chart/Raster.h"
#include "chart/Workers.h"
#include "model/FrequencyModel.h"
#include "reference/LiteralChart.h"
#include "support/RandomLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace ratiowise {
namespace {

using testing::DefaultTables;

struct ChartCase {
    TuningLimits limits;
    std::int32_t width = 0;  // passed to the chart
    std::int32_t height = 0; // passed to the chart
    std::int32_t rasterWidth = 0;
    std::int32_t rasterHeight = 0;
};

std::string Describe(const ChartCase& c) {
    std::ostringstream out;
    out.precision(17);
    const TuningLimits& l = c.limits;
    out << "chart " << c.width << " x " << c.height << " on a raster " << c.rasterWidth << " x "
        << c.rasterHeight << "; HTT " << l.HTTMin << " .. " << l.HTTMax << "; CPU " << l.CPUMin
        << " / " << l.CPUMax << " / " << l.CPUGMin << "; mem " << l.MemMin << " / " << l.MemMax
        << " / " << l.MemGMin << "; LDT " << l.LDTMin << " / " << l.LDTMax << " / " << l.LDTGMin
        << "; halves " << l.MaxMultHalves << "; ratios";
    for (const unsigned char f : RatioEnabled) {
        out << int{f};
    }
    out << " ldt";
    for (const unsigned char f : LDTMultEnabled) {
        out << int{f};
    }
    return out.str();
}

void ExpectSameChart(const ChartCase& c, std::uint64_t garbageSeed, Workers& workers);

// The shipped chart shares its work out among threads; the picture must not depend on how
// many there are (none: the caller does everything; one, as the program's own pool has on two
// processors) or on which thread does what (more threads than this machine may have
// processors).
Workers& PoolOf(int threads) {
    static Workers none(0);
    static Workers one(1);
    static Workers three(3);
    return threads == 0 ? none : (threads == 1 ? one : three);
}

// Draws the case with both charts onto rasters holding the same garbage and the same pen, and
// compares every pixel and the pen: the shipped chart with no pool threads, with one and with
// three, and with the program's shared pool where that has another number of them.
void ExpectSameChart(const ChartCase& c, std::uint64_t garbageSeed) {
    for (Workers* workers : {&PoolOf(0), &PoolOf(1), &PoolOf(3), &Workers::Shared()}) {
        const int threads = workers->Threads();
        if (workers == &Workers::Shared() && (threads == 0 || threads == 1 || threads == 3)) {
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSameChart(c, garbageSeed, *workers)) << threads << " threads";
    }
}

void ExpectSameChart(const ChartCase& c, std::uint64_t garbageSeed, Workers& workers) {
    Raster fast(c.rasterWidth, c.rasterHeight);
    Raster literal(c.rasterWidth, c.rasterHeight);
    const std::size_t count =
        static_cast<std::size_t>(fast.Width()) * static_cast<std::size_t>(fast.Height());
    std::mt19937_64 garbage(garbageSeed);
    for (std::size_t i = 0; i < count; ++i) {
        fast.Pixels()[i] = literal.Pixels()[i] = static_cast<std::uint32_t>(garbage());
    }
    const auto penColor = static_cast<TColor>(garbage());
    const auto penX = static_cast<std::int64_t>(garbage() % 200) - 100;
    const auto penY = static_cast<std::int64_t>(garbage() % 200) - 100;
    for (Raster* r : {&fast, &literal}) {
        r->SetPenColor(penColor);
        r->MoveTo(penX, penY);
    }

    DrawChart(fast, c.width, c.height, c.limits, workers);
    reference::DrawChartLiteral(literal, c.width, c.height, c.limits);

    ASSERT_EQ(fast.PenColor(), literal.PenColor()) << Describe(c);
    ASSERT_EQ(fast.PenX(), literal.PenX()) << Describe(c);
    ASSERT_EQ(fast.PenY(), literal.PenY()) << Describe(c);
    if (count == 0 || std::memcmp(fast.Pixels(), literal.Pixels(), count * 4) == 0) {
        return;
    }
    for (std::int32_t y = 0; y < fast.Height(); ++y) {
        for (std::int32_t x = 0; x < fast.Width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * fast.Width() + x;
            ASSERT_EQ(fast.Pixels()[i], literal.Pixels()[i])
                << "first difference at (" << x << ", " << y << "); " << Describe(c);
        }
    }
}

// Random charts: the shared random limits and flags, with raster sizes.
class Inputs : public testing::RandomLimits {
  public:
    using RandomLimits::RandomLimits;

    // Mostly small, including 0, 1, 2 and odd sizes; now and then a negative size.
    std::int32_t Side() {
        switch (Pick(12)) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            return -1 - static_cast<std::int32_t>(Pick(5));
        case 4:
            return 2 * static_cast<std::int32_t>(Pick(32)) + 1;
        default:
            return static_cast<std::int32_t>(Pick(65));
        }
    }

    ChartCase Case() {
        ChartCase c;
        c.limits = Limits();
        Flags();
        c.width = Side();
        c.height = Side();
        if (Pick(300) == 0) {
            // Wider than a block of columns (8192), and not a multiple of one; few rows.
            const std::int32_t wide[] = {1025, 8193, 8200, 12289};
            c.width = wide[Pick(4)];
            c.height = static_cast<std::int32_t>(Pick(6));
        }
        c.rasterWidth = std::max(c.width, 0);
        c.rasterHeight = std::max(c.height, 0);
        if (Pick(8) == 0) {
            // A chart drawn with a size other than the raster's: a little off, or any.
            const bool near = Pick(2) == 0;
            c.rasterWidth =
                near ? std::max(c.rasterWidth + static_cast<std::int32_t>(Pick(5)) - 2, 0)
                     : static_cast<std::int32_t>(Pick(40));
            c.rasterHeight =
                near ? std::max(c.rasterHeight + static_cast<std::int32_t>(Pick(5)) - 2, 0)
                     : static_cast<std::int32_t>(Pick(40));
        }
        return c;
    }
};

// Whether some column of the case is drawn to the right of itself, where the lines of later
// columns cover what it draws.
bool DrawsRightOfItself(const ChartCase& c) {
    for (std::int32_t x = 0; x < c.width; ++x) {
        if (HTTToColumn(c.limits, c.width, ColumnToHTT(c.limits, x, c.width), x) > x) {
            return true;
        }
    }
    return false;
}

TEST_F(DefaultTables, FastChartMatchesTheLiteralOnRandomCharts) {
    Inputs in(20260105);
    int rightOfItself = 0;
    for (int round = 0; round < 3000; ++round) {
        const ChartCase c = in.Case();
        rightOfItself += DrawsRightOfItself(c) ? 1 : 0;
        ASSERT_NO_FATAL_FAILURE(ExpectSameChart(c, in.Next())) << "round " << round;
    }
    // The inputs must reach the case that the shipped chart treats apart.
    EXPECT_GT(rightOfItself, 50);
}

// Chosen charts: the defaults and every table enabled at sizes around a block of columns,
// curves far off their scales, the degenerate sizes, a curve that rises through the bottom
// edge right of its own column on a raster taller than the chart, and steep charts whose
// segments cover much of every column.
TEST_F(DefaultTables, FastChartMatchesTheLiteralOnChosenCharts) {
    const TuningLimits defaults = limits;
    auto with = [&defaults](auto change) {
        TuningLimits l = defaults;
        change(l);
        return l;
    };
    auto ulps = [](double v, int n) {
        for (int i = 0; i < n; ++i) {
            v = std::nextafter(v, 1e300);
        }
        return v;
    };
    const TuningLimits hairBelow = with([](TuningLimits& l) {
        l.LDTGMin = std::nextafter(l.LDTMax, 0.0);
        l.CPUGMin = -1e300;
    });
    const TuningLimits equalHTT = with([](TuningLimits& l) { l.HTTMax = l.HTTMin; });
    const TuningLimits tinyHTT = with([&](TuningLimits& l) { l.HTTMax = ulps(l.HTTMin, 2); });
    const TuningLimits falling = with([](TuningLimits& l) { std::swap(l.HTTMin, l.HTTMax); });
    const TuningLimits steep = with([](TuningLimits& l) {
        l.HTTMin = 1;
        l.HTTMax = 1000;
    });
    const TuningLimits negativeHTT = with([](TuningLimits& l) {
        l.HTTMin = -3.5;
        l.LDTGMin = -5;
        l.MemGMin = -5;
    });
    // HTT 200 to 200 + 4 ulps over 41 columns: groups of about ten columns share an HTT and are
    // drawn at the group's middle. With LDT multiplier 5.0 alone the LDT clock of HTT 200 + 3
    // ulps lies two ulps above that of 200 + 2 ulps; the graph minimum between them and a
    // maximum one ulp above puts the rise from the bottom edge, ~2 x height rows long, at
    // the middle column and the one before it, both right of the group's first column.
    const TuningLimits throughBottom = with([&](TuningLimits& l) {
        l.HTTMin = 200;
        l.HTTMax = ulps(200, 4);
        l.LDTGMin = ulps(1000, 3);
        l.LDTMax = ulps(1000, 4);
    });
    // LDT multiplier 1.0 alone puts the LDT clock of column 0 on HTTMin. These HTTs give rows
    // whose scaled value lies a hair off a half-integer (in extended precision) while the same
    // formula in double lands on the half-integer or across it.
    const auto ldtAt = [&](double htt) {
        return with([htt](TuningLimits& l) {
            l.HTTMin = htt;
            l.HTTMax = htt + 1;
        });
    };
    const TuningLimits nearHalfA = ldtAt(942.59501965923982); // 764 rows high: row 110
    const TuningLimits nearHalfB = ldtAt(973.86363636363637); // 177 rows high: row 11
    const TuningLimits nearHalfC = ldtAt(870.77486272117142); // 1640 rows high: row 530
    // And here the double estimate lies a hair above the half-integer that the value lies a
    // hair below (59.4999999999999986, 112 rows high) or on (54.5, 110 rows high).
    const TuningLimits nearHalfD = ldtAt(814.41441441441441);
    const TuningLimits nearHalfE = ldtAt(800);
    constexpr unsigned DefaultMasks = 0x8000; // the flags the program starts with
    constexpr unsigned EveryTable = 0x7FFF;
    const struct {
        TuningLimits limits;
        unsigned tables; // ratio flags in bits 0 to 7, LDT multipliers in bits 8 to 14
        std::int32_t width, height, rasterWidth, rasterHeight;
    } cases[] = {
        {defaults, DefaultMasks, 559, 424, 559, 424},  {defaults, EveryTable, 559, 424, 559, 424},
        {defaults, DefaultMasks, 8193, 7, 8193, 7},    {defaults, EveryTable, 16385, 3, 16385, 3},
        {defaults, DefaultMasks, 101, 64, 101, 64},    {defaults, DefaultMasks, 1, 424, 1, 424},
        {defaults, DefaultMasks, 559, 1, 559, 1},      {defaults, DefaultMasks, 559, 0, 559, 0},
        {defaults, DefaultMasks, 2, 2, 2, 2},          {defaults, DefaultMasks, 60, -3, 50, 5},
        {hairBelow, DefaultMasks, 559, 424, 559, 424}, {hairBelow, EveryTable, 8200, 9, 8200, 9},
        {equalHTT, DefaultMasks, 300, 40, 300, 40},    {tinyHTT, DefaultMasks, 300, 40, 300, 40},
        {tinyHTT, EveryTable, 9000, 5, 9000, 5},       {falling, DefaultMasks, 333, 77, 333, 77},
        {negativeHTT, DefaultMasks, 99, 99, 99, 99},   {negativeHTT, EveryTable, 257, 3, 257, 3},
        {throughBottom, 0x4001, 41, 20, 41, 23}, // ratio 1:1, LDT multiplier 5.0
        {steep, DefaultMasks, 40, 300, 40, 300},       {steep, EveryTable, 9, 200, 9, 200},
        {steep, EveryTable, 777, 500, 777, 500},       {nearHalfA, 0x0101, 2, 764, 2, 764},
        {nearHalfB, 0x0101, 2, 177, 2, 177},           {nearHalfC, 0x0101, 2, 1640, 2, 1640},
        {nearHalfD, 0x0101, 2, 112, 2, 112},           {nearHalfE, 0x0101, 2, 110, 2, 110},
    };
    std::uint64_t seed = 1;
    for (const auto& k : cases) {
        testing::ResetTables();
        if (k.tables != DefaultMasks) {
            for (int i = 0; i < RatioCount; ++i) {
                RatioEnabled[i] = (k.tables >> i) & 1;
            }
            for (int i = 0; i < LDTMultCount; ++i) {
                LDTMultEnabled[i] = (k.tables >> (8 + i)) & 1;
            }
        }
        TuningLimits l = k.limits;
        l.MaxMultHalves = k.tables == EveryTable ? 50 : l.MaxMultHalves;
        ASSERT_NO_FATAL_FAILURE(
            ExpectSameChart({l, k.width, k.height, k.rasterWidth, k.rasterHeight}, ++seed));
    }
}

// A steep LDT curve (about 33 rows a column) that leaves the raster through its top edge
// between columns k and k + 1, for k on both sides of the first boundary between pieces of
// columns: the rise into column k + 1 still draws its first half in column k, inside the
// raster, while every later row of the curve lies above it. The other curves lie under their
// graph minimums, so nothing else is drawn right of column k.
TEST_F(DefaultTables, FastChartMatchesTheLiteralWhereACurveLeavesThroughTheTop) {
    constexpr std::int32_t Width = 130;
    constexpr std::int32_t Height = 100;
    std::uint64_t seed = 7;
    for (std::int64_t k = 56; k <= 72; ++k) {
        TuningLimits l = limits;
        l.HTTMin = 200;
        l.HTTMax = 201;
        l.CPUGMin = 1e9;
        l.MemGMin = 1e9;
        const double here = OperatingPointAt(l, ColumnToHTT(l, k, Width)).LDTClock;
        const double next = OperatingPointAt(l, ColumnToHTT(l, k + 1, Width)).LDTClock;
        ASSERT_LT(here, next);
        l.LDTMax = (here + next) / 2;
        l.LDTGMin = l.LDTMax - 3 * (next - here);
        ASSERT_NO_FATAL_FAILURE(ExpectSameChart({l, Width, Height, Width, Height}, ++seed))
            << "leaving between columns " << k << " and " << k + 1;
    }
}

} // namespace
} // namespace ratiowise
