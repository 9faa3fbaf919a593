// The chart: column HTT, shading, darkening, minimum marks, curves and their segments, the
// row and column mappings in extended precision, and the degenerate sizes and scales.
#include "TestFixtures.h"
#include "chart/Chart.h"
#include "chart/Raster.h"
#include "model/FrequencyModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace ratiowise;

constexpr TColor DarkWhite = 0x00E5E5E5;
constexpr TColor DarkSilver = 0x00ADADAD;
constexpr TColor Sentinel = 0x00123456;

// The frequency tables are process-wide: every test starts from the initial flags.
class ChartTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetEnabledFlags(); }
    void TearDown() override { ResetEnabledFlags(); }

    static Raster Draw(std::int32_t width, std::int32_t height, const TuningLimits& limits) {
        Raster raster(width, height);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                raster.SetPixel(x, y, Sentinel);
            }
        }
        DrawChart(raster, width, height, limits);
        return raster;
    }

    // The colour of most pixels of a column: the column colour the chart shaded it with.
    static TColor ColumnColour(const Raster& raster, std::int32_t x) {
        std::map<TColor, int> counts;
        for (std::int32_t y = 0; y < raster.Height(); ++y) {
            ++counts[raster.PixelAt(x, y)];
        }
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    }

    static std::set<std::int32_t> RowsOf(const Raster& raster, std::int32_t x, TColor color) {
        std::set<std::int32_t> rows;
        for (std::int32_t y = 0; y < raster.Height(); ++y) {
            if (raster.PixelAt(x, y) == color) {
                rows.insert(y);
            }
        }
        return rows;
    }

    static std::int64_t Count(const Raster& raster, TColor color) {
        std::int64_t n = 0;
        for (std::int32_t x = 0; x < raster.Width(); ++x) {
            n += static_cast<std::int64_t>(RowsOf(raster, x, color).size());
        }
        return n;
    }

    TuningLimits limits = ratiowise::testing::StartLimits();
};

TEST_F(ChartTest, WorkedExampleColumn250) {
    // The column's HTT, clocks and rows.
    const double HTT = ColumnToHTT(limits, 250, 559);
    EXPECT_EQ(HTT, 244.80286738351253);
    EXPECT_EQ(ColumnToHTT(limits, 249, 559), 244.6236559139785);
    EXPECT_EQ(HTTToColumn(limits, 559, HTT, -7), 250);
    const OperatingPoint p = OperatingPointAt(limits, HTT);
    EXPECT_EQ(p.LDTClock, 979.2114695340501);
    EXPECT_EQ(p.CPUClock, 2203.2258064516127);
    EXPECT_EQ(p.MemClock, 244.80286738351253);

    struct RowCase {
        double value, maximum, graphMinimum;
        std::int64_t row;
    };
    const RowCase rows[] = {
        {2200, 2400, 2050, 242},               // CPU mark
        {240, 260, 200, 141},                  // memory mark
        {800, 1000, 600, 211},                 // LDT mark: 211.5 rounds to 212
        {2201.6129032258063, 2400, 2050, 240}, // CPU, column 249
        {2203.2258064516127, 2400, 2050, 238}, // CPU, column 250
        {244.6236559139785, 260, 200, 108},    // memory, column 249
        {244.80286738351253, 260, 200, 107},   // memory, column 250
        {978.494623655914, 1000, 600, 23},     // LDT, column 249
        {979.2114695340501, 1000, 600, 22},    // LDT, column 250
    };
    for (const RowCase& c : rows) {
        EXPECT_EQ(ValueToRow(424, c.value, c.maximum, c.graphMinimum), c.row) << c.value;
    }

    // What the raster holds in columns 249 and 250: white, the three marks, the curve pixels
    // and the segments from column 249, which start at 249's own curve pixels. The CPU
    // segment from (249, 240) to (250, 238) passes row 239 in column 250 (a half rounds toward
    // the end); the other two rise one row and cover only their start pixels.
    const Raster raster = Draw(559, 424, limits);
    const std::map<std::int32_t, TColor> column250 = {
        {22, clBlue}, {107, clGreen}, {141, 0x00BFDFBF}, {211, 0x00FFBFBF},
        {238, clRed}, {239, clRed},   {242, 0x00BFBFFF},
    };
    for (std::int32_t y = 0; y < 424; ++y) {
        const auto it = column250.find(y);
        EXPECT_EQ(raster.PixelAt(250, y), it == column250.end() ? clWhite : it->second)
            << "row " << y;
    }
    // Column 249 holds the start pixels of those segments, its own curve pixels, and the
    // middle pixels of its own segments from column 248 (CPU from row 242, memory from 110).
    EXPECT_EQ(
        ValueToRow(424, OperatingPointAt(limits, ColumnToHTT(limits, 248, 559)).MemClock, 260, 200),
        110);
    EXPECT_EQ(RowsOf(raster, 249, clRed), (std::set<std::int32_t>{240, 241}));
    EXPECT_EQ(RowsOf(raster, 249, clGreen), (std::set<std::int32_t>{108, 109}));
    EXPECT_EQ(RowsOf(raster, 249, clBlue), (std::set<std::int32_t>{23}));
}

TEST_F(ChartTest, DarkenedColumnWithItsMarks) {
    const Raster raster = Draw(559, 424, limits);
    EXPECT_EQ(ColumnToHTT(limits, 252, 559), 245.16129032258064);
    EXPECT_EQ(ColumnColour(raster, 251), clWhite);
    EXPECT_EQ(ColumnColour(raster, 252), DarkWhite);
    EXPECT_EQ(raster.PixelAt(252, 242), 0x00ACACECu);
    EXPECT_EQ(raster.PixelAt(252, 141), 0x00ACCCACu);
    EXPECT_EQ(raster.PixelAt(252, 211), 0x00ECACACu);
}

TEST_F(ChartTest, AFallingCurveGetsItsPixelOnly) {
    // Column 224: the CPU multiplier drops from 10.0 to 9.0.
    EXPECT_EQ(OperatingPointAt(limits, ColumnToHTT(limits, 223, 559)).CPUClock, 2399.641577060932);
    EXPECT_EQ(OperatingPointAt(limits, ColumnToHTT(limits, 224, 559)).CPUClock, 2161.2903225806454);
    EXPECT_EQ(ValueToRow(424, 2161.2903225806454, 2400, 2050), 288);
    const Raster raster = Draw(559, 424, limits);
    EXPECT_EQ(RowsOf(raster, 224, clRed), (std::set<std::int32_t>{288}));
}

TEST_F(ChartTest, ACurveEnteringFromBelowTheRaster) {
    // Column 28: the first CPU clock above the graph minimum; the previous one lies on row
    // 425, two rows below the raster, so only the pixel (28, 423) shows.
    EXPECT_EQ(OperatingPointAt(limits, ColumnToHTT(limits, 27, 559)).CPUClock, 2048.3870967741937);
    EXPECT_EQ(OperatingPointAt(limits, ColumnToHTT(limits, 28, 559)).CPUClock, 2050.179211469534);
    EXPECT_EQ(ValueToRow(424, 2048.3870967741937, 2400, 2050), 425);
    const Raster raster = Draw(559, 424, limits);
    EXPECT_EQ(RowsOf(raster, 28, clRed), (std::set<std::int32_t>{423}));
    for (std::int32_t x = 0; x < 28; ++x) {
        EXPECT_TRUE(RowsOf(raster, x, clRed).empty()) << "column " << x;
    }
}

TEST_F(ChartTest, RowsRoundInExtendedPrecision) {
    // The scaled value lies about 1.3e-14 above 258.5 in extended precision (exactly 258.5
    // in double arithmetic, which would give row 165).
    EXPECT_EQ(ValueToRow(424, 844.4444444444445, 1000, 600), 164);
    EXPECT_EQ(OperatingPointAt(limits, ColumnToHTT(limits, 62, 559)).LDTClock, 844.4444444444445);
    const Raster raster = Draw(559, 424, limits);
    EXPECT_TRUE(RowsOf(raster, 62, clBlue).count(164));
    EXPECT_FALSE(RowsOf(raster, 62, clBlue).count(165));
    // 200 / 400 * 421 = 210.5 rounds to the even 210: the LDT mark of a raster 422 high.
    EXPECT_EQ(ValueToRow(422, 800, 1000, 600), 211);
    // A value on its maximum lands on row 0, on its graph minimum on the bottom row.
    EXPECT_EQ(ValueToRow(424, 1000, 1000, 600), 0);
    EXPECT_EQ(ValueToRow(424, 600, 1000, 600), 423);
}

TEST_F(ChartTest, RowsFarOutsideDoNotOverflow) {
    // A graph minimum a hair below the maximum.
    EXPECT_EQ(ValueToRow(424, 1000, 1000, 999.9999999), 0);
    const std::int64_t below = ValueToRow(424, 600, 1000, 999.9999999);
    EXPECT_GT(below, std::int64_t{1} << 40);
    EXPECT_LT(below, std::int64_t{1} << 62);
    EXPECT_EQ(ValueToRow(424, 1e308, 1000, 999.9999999), 423 - (std::int64_t{1} << 62));
    EXPECT_EQ(ValueToRow(424, -1e308, 1000, 999.9999999), 423 + (std::int64_t{1} << 62));
    // An infinite clock on a raster 1 high: infinity times 0 counts as 0, so row 0.
    EXPECT_EQ(ValueToRow(1, std::numeric_limits<double>::infinity(), 1000, 600), 0);

    // With that graph minimum, the LDT clock 1000.0 of HTT 250 (column 279 of 559) rises from
    // 999.28..., whose row lies some 3e9 rows below: the segment enters from the bottom edge
    // and fills the whole column, but for the start pixels of column 280's rising CPU and
    // memory segments, drawn afterwards.
    limits.LDTGMin = 999.9999999;
    const Raster raster = Draw(559, 424, limits);
    const std::int64_t cpuRow = ValueToRow(424, 2250, 2400, 2050);
    const std::int64_t memRow = ValueToRow(424, 250, 260, 200);
    for (std::int32_t y = 0; y < 424; ++y) {
        const TColor expected = y == cpuRow ? clRed : y == memRow ? clGreen : clBlue;
        EXPECT_EQ(raster.PixelAt(279, y), expected) << "row " << y;
    }
    EXPECT_TRUE(RowsOf(raster, 278, clBlue).empty());
    EXPECT_TRUE(RowsOf(raster, 280, clBlue).empty());
}

TEST_F(ChartTest, DarkenedColumnsAtEachNewWholeMHz) {
    // 559 columns over 200 to 300 MHz: whole k MHz first reached at column ceil(5.58 k).
    std::set<std::int32_t> expected;
    for (std::int32_t k = 0; k <= 100; ++k) {
        expected.insert((558 * k + 99) / 100);
    }
    ASSERT_EQ(expected.size(), 101u);
    const std::vector<std::int32_t> first = {0, 6, 12, 17, 23, 28};
    EXPECT_TRUE(std::equal(first.begin(), first.end(), expected.begin()));

    const Raster wide = Draw(559, 424, limits);
    std::set<std::int32_t> darkened;
    for (std::int32_t x = 0; x < 559; ++x) {
        const TColor c = ColumnColour(wide, x);
        ASSERT_TRUE(c == clWhite || c == clSilver || c == DarkWhite || c == DarkSilver)
            << "column " << x;
        if (c == DarkWhite || c == DarkSilver) {
            darkened.insert(x);
        }
    }
    EXPECT_EQ(darkened, expected);

    // 101 columns: one MHz per column, every column darkened.
    const Raster narrow = Draw(101, 424, limits);
    for (std::int32_t x = 0; x < 101; ++x) {
        const TColor c = ColumnColour(narrow, x);
        EXPECT_TRUE(c == DarkWhite || c == DarkSilver) << "column " << x;
    }
}

TEST_F(ChartTest, BlendColourTable) {
    struct Case {
        TColor column, target;
        double weight;
        TColor result;
    };
    const Case cases[] = {
        // Darkening: 255 * (1 - 0.1) lies just below 229.5 in extended precision.
        {clWhite, clBlack, 0.1, DarkWhite},
        {clSilver, clBlack, 0.1, DarkSilver},
        // The marks.
        {clWhite, clRed, 0.25, 0x00BFBFFF},
        {clWhite, clGreen, 0.25, 0x00BFDFBF},
        {clWhite, clBlue, 0.25, 0x00FFBFBF},
        {clSilver, clRed, 0.25, 0x009090D0},
        {clSilver, clGreen, 0.25, 0x0090B090},
        {clSilver, clBlue, 0.25, 0x00D09090},
        {DarkWhite, clRed, 0.25, 0x00ACACEC},
        {DarkWhite, clGreen, 0.25, 0x00ACCCAC},
        {DarkWhite, clBlue, 0.25, 0x00ECACAC},
        {DarkSilver, clRed, 0.25, 0x008282C2},
        {DarkSilver, clGreen, 0.25, 0x0082A282},
        {DarkSilver, clBlue, 0.25, 0x00C28282},
        // Bits 24 to 30 of the colour pass through, bit 31 is cleared, the target's top byte
        // is ignored.
        {0xFE000000 | clWhite, clBlack, 0.1, 0x7E000000 | DarkWhite},
        {clWhite, 0xFF000000, 0.1, DarkWhite},
        // The weights at their ends.
        {0x00102030, 0x00A0B0C0, 0.0, 0x00102030},
        {0x00102030, 0x00A0B0C0, 1.0, 0x00A0B0C0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlendColor(c.column, c.target, c.weight), c.result)
            << std::hex << c.column << " toward " << c.target;
    }
}

TEST_F(ChartTest, WidthZeroOrLessDrawsNothing) {
    for (const std::int32_t width : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        Raster raster(4, 4);
        for (std::int32_t y = 0; y < 4; ++y) {
            for (std::int32_t x = 0; x < 4; ++x) {
                raster.SetPixel(x, y, Sentinel);
            }
        }
        raster.SetPenColor(Sentinel);
        DrawChart(raster, width, 4, limits);
        EXPECT_EQ(Count(raster, Sentinel), 16) << width;
        EXPECT_EQ(raster.PenColor(), Sentinel) << width;
    }
}

TEST_F(ChartTest, WidthOneStandsForHTTMin) {
    // HTT 200: the CPU clock 2000 misses its minimum, so the column is silver, darkened as 200
    // is a new whole MHz. 2000 lies below the CPU graph minimum and the memory clock 200 on
    // its graph minimum: neither is drawn. The LDT clock 1000 is on its maximum, row 0.
    const Raster raster = Draw(1, 424, limits);
    std::map<std::int32_t, TColor> expected = {
        {0, clBlue}, {242, 0x008282C2}, {141, 0x0082A282}, {211, 0x00C28282}};
    for (std::int32_t y = 0; y < 424; ++y) {
        const auto it = expected.find(y);
        EXPECT_EQ(raster.PixelAt(0, y), it == expected.end() ? DarkSilver : it->second)
            << "row " << y;
    }
}

TEST_F(ChartTest, HeightOneDrawsEverythingOnRowZero) {
    // Columns for HTT 200, 250 and 300. Each pixel keeps what was drawn over it last: at
    // column 0 the memory segment of column 1 (the CPU one came before it), at column 1 the
    // LDT pixel (no LDT segment: 1000 does not rise), at column 2 the LDT pixel.
    const Raster raster = Draw(3, 1, limits);
    EXPECT_EQ(raster.PixelAt(0, 0), clGreen);
    EXPECT_EQ(raster.PixelAt(1, 0), clBlue);
    EXPECT_EQ(raster.PixelAt(2, 0), clBlue);

    // With every graph minimum above its maximum no curve is drawn and the marks show: the
    // LDT mark is the last one drawn, tinted from the column colour.
    limits.CPUGMin = 2500;
    limits.MemGMin = 300;
    limits.LDTGMin = 1000.5;
    const Raster marks = Draw(3, 1, limits);
    EXPECT_EQ(marks.PixelAt(0, 0), 0x00C28282u); // darkened silver
    EXPECT_EQ(marks.PixelAt(1, 0), 0x00ECACACu); // darkened white
    EXPECT_EQ(marks.PixelAt(2, 0), 0x00ECACACu);
}

TEST_F(ChartTest, HeightZeroComputesColumnsAndDrawsNothing) {
    Raster raster(5, 0);
    DrawChart(raster, 5, 0, limits);
    EXPECT_EQ(raster.Height(), 0);
    // The columns were computed: in the last one (HTT 300) the LDT clock rises from 825 to
    // 900, and its segment left blue in the pen.
    EXPECT_EQ(raster.PenColor(), clBlue);
}

TEST_F(ChartTest, HTTFallingFromLeftToRight) {
    limits.HTTMin = 300;
    limits.HTTMax = 200;
    for (std::int64_t x = 0; x < 559; ++x) {
        ASSERT_EQ(HTTToColumn(limits, 559, ColumnToHTT(limits, x, 559), -1), x);
    }
    const Raster raster = Draw(559, 424, limits);
    EXPECT_EQ(ColumnColour(raster, 0), DarkWhite);
    for (std::int32_t x = 1; x < 559; ++x) {
        const TColor c = ColumnColour(raster, x);
        ASSERT_TRUE(c == clWhite || c == clSilver) << "column " << x;
    }
    // Column 0 is HTT 300: CPU 2250 and LDT 900.
    EXPECT_TRUE(RowsOf(raster, 0, clRed).count(ValueToRow(424, 2250, 2400, 2050)));
    EXPECT_TRUE(RowsOf(raster, 0, clBlue).count(ValueToRow(424, 900, 1000, 600)));
    // The last column is HTT 200: LDT 1000 on row 0.
    EXPECT_TRUE(RowsOf(raster, 558, clBlue).count(0));
}

TEST_F(ChartTest, EqualHTTLimitsDrawEachColumnAtItself) {
    limits.HTTMin = 250;
    limits.HTTMax = 250;
    EXPECT_EQ(HTTToColumn(limits, 10, 250, 7), 7);
    const Raster raster = Draw(10, 424, limits);
    const std::int32_t cpuRow = static_cast<std::int32_t>(ValueToRow(424, 2250, 2400, 2050));
    for (std::int32_t x = 0; x < 10; ++x) {
        EXPECT_EQ(RowsOf(raster, x, clRed), (std::set<std::int32_t>{cpuRow})) << x;
        EXPECT_EQ(ColumnColour(raster, x), x == 0 ? DarkWhite : clWhite) << x;
    }
}

TEST_F(ChartTest, MissingClocks) {
    // No memory ratio: the CPU and memory clocks are -1.0, every column silver, and with the
    // default graph minimums neither curve draws anything.
    std::fill(std::begin(RatioEnabled), std::end(RatioEnabled), 0);
    const Raster none = Draw(101, 100, limits);
    EXPECT_EQ(Count(none, clRed), 0);
    EXPECT_EQ(Count(none, clGreen), 0);
    EXPECT_GT(Count(none, clBlue), 0);
    for (std::int32_t x = 0; x < 101; ++x) {
        EXPECT_EQ(ColumnColour(none, x), DarkSilver) << x;
    }

    // With graph minimums below -1.0 the missing clocks are plotted at the row of -1.0, one
    // pixel a column: -1.0 as the previous value never starts a segment.
    limits.CPUGMin = -2;
    limits.MemGMin = -2;
    const Raster plotted = Draw(101, 100, limits);
    const auto cpuRow = static_cast<std::int32_t>(ValueToRow(100, -1.0, 2400, -2));
    const auto memRow = static_cast<std::int32_t>(ValueToRow(100, -1.0, 260, -2));
    EXPECT_EQ(cpuRow, 99);
    EXPECT_EQ(memRow, 99); // 1 / 262 * 99 rounds to 0
    for (std::int32_t x = 0; x < 101; ++x) {
        // The memory pixel is drawn after the CPU one on the same row.
        EXPECT_EQ(RowsOf(plotted, x, clGreen), (std::set<std::int32_t>{memRow})) << x;
    }
    limits.MemGMin = 200;
    const Raster cpuOnly = Draw(101, 100, limits);
    for (std::int32_t x = 0; x < 101; ++x) {
        EXPECT_EQ(RowsOf(cpuOnly, x, clRed), (std::set<std::int32_t>{cpuRow})) << x;
    }

    // No LDT multiplier: no LDT curve.
    limits = ratiowise::testing::StartLimits();
    ResetEnabledFlags();
    std::fill(std::begin(LDTMultEnabled), std::end(LDTMultEnabled), 0);
    const Raster noLdt = Draw(101, 100, limits);
    EXPECT_EQ(Count(noLdt, clBlue), 0);
    EXPECT_GT(Count(noLdt, clRed), 0);
}

TEST_F(ChartTest, ACurveWithoutScaleIsNotDrawn) {
    limits.LDTGMin = limits.LDTMax;
    const Raster raster = Draw(101, 424, limits);
    EXPECT_EQ(Count(raster, clBlue), 0);
    for (const TColor ldtMark : {0x00FFBFBFu, 0x00D09090u, 0x00ECACACu, 0x00C28282u}) {
        EXPECT_EQ(Count(raster, ldtMark), 0) << std::hex << ldtMark;
    }
    EXPECT_GT(Count(raster, clRed), 0);
    EXPECT_GT(Count(raster, 0x00ACACECu) + Count(raster, 0x008282C2u), 0); // CPU marks
}

TEST_F(ChartTest, EveryPixelIsRepainted) {
    const Raster raster = Draw(37, 23, limits);
    EXPECT_EQ(Count(raster, Sentinel), 0);
}

} // namespace
