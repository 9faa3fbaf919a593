// The raster: pixel layout, pen, dropping what falls outside, and the line rule with its
// clipping, checked against a naive walker that visits every step of the line.
#include "chart/Raster.h"
#include "extended/Extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace ratiowise;

using Pixel = std::pair<std::int64_t, std::int64_t>; // (x, y)
using PixelSet = std::set<Pixel>;

constexpr TColor Background = 0x00123456;
constexpr TColor Ink = 0x00ABCDEF;

void Fill(Raster& raster, TColor color) {
    for (std::int32_t y = 0; y < raster.Height(); ++y) {
        for (std::int32_t x = 0; x < raster.Width(); ++x) {
            raster.SetPixel(x, y, color);
        }
    }
}

PixelSet PixelsOf(const Raster& raster, TColor color) {
    PixelSet set;
    for (std::int32_t y = 0; y < raster.Height(); ++y) {
        for (std::int32_t x = 0; x < raster.Width(); ++x) {
            if (raster.PixelAt(x, y) == color) {
                set.insert({x, y});
            }
        }
    }
    return set;
}

PixelSet DrawLine(std::int32_t width, std::int32_t height, Pixel from, Pixel to) {
    Raster raster(width, height);
    Fill(raster, Background);
    raster.SetPenColor(Ink);
    raster.MoveTo(from.first, from.second);
    raster.LineTo(to.first, to.second);
    return PixelsOf(raster, Ink);
}

std::int64_t Sign(std::int64_t v) {
    return v < 0 ? -1 : 1;
}

// The line rule written out as plainly as possible, for modest coordinates: visit every step
// i = 0 .. n - 1 and put the minor coordinate at round(i * a / n), a half rounding toward the
// end; keep what lies inside the raster.
PixelSet NaiveLine(std::int32_t width, std::int32_t height, Pixel from, Pixel to) {
    const std::int64_t dx = to.first - from.first;
    const std::int64_t dy = to.second - from.second;
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    const std::int64_t n = std::max(adx, ady);
    PixelSet set;
    for (std::int64_t i = 0; i < n; ++i) {
        std::int64_t x = 0;
        std::int64_t y = 0;
        if (adx >= ady) {
            x = from.first + Sign(dx) * i;
            y = from.second + Sign(dy) * ((2 * i * ady + n) / (2 * n));
        } else {
            y = from.second + Sign(dy) * i;
            x = from.first + Sign(dx) * ((2 * i * adx + n) / (2 * n));
        }
        if (x >= 0 && y >= 0 && x < width && y < height) {
            set.insert({x, y});
        }
    }
    return set;
}

// The same rule evaluated only where the line's major coordinate lies inside the raster, in
// 128-bit arithmetic: a reference for ends anywhere in the 64-bit range. It shares no code
// with the raster's clipping.
PixelSet ReferenceLine(std::int32_t width, std::int32_t height, Pixel from, Pixel to) {
    using I = __int128;
    using U = unsigned __int128;
    const I dx = I{to.first} - from.first;
    const I dy = I{to.second} - from.second;
    const I adx = dx < 0 ? -dx : dx;
    const I ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const U n = static_cast<U>(xMajor ? adx : ady);
    const U a = static_cast<U>(xMajor ? ady : adx);
    const I majorStart = xMajor ? from.first : from.second;
    const I minorStart = xMajor ? from.second : from.first;
    const I majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const I minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const I majorSize = xMajor ? width : height;
    const I minorSize = xMajor ? height : width;
    PixelSet set;
    for (I major = 0; major < majorSize; ++major) {
        const I i = (major - majorStart) * majorSign;
        if (i < 0 || static_cast<U>(i) >= n) {
            continue;
        }
        const U product = static_cast<U>(i) * a;
        const U q = product / n;
        const U r = product % n;
        const I minor = minorStart + minorSign * static_cast<I>(q + (2 * r >= n ? 1 : 0));
        if (minor >= 0 && minor < minorSize) {
            set.insert(
                xMajor ? Pixel{static_cast<std::int64_t>(major), static_cast<std::int64_t>(minor)}
                       : Pixel{static_cast<std::int64_t>(minor), static_cast<std::int64_t>(major)});
        }
    }
    return set;
}

TEST(Raster, StoresPixelsAsRgb32WordsAndReadsThemBack) {
    Raster raster(3, 2);
    EXPECT_EQ(raster.Width(), 3);
    EXPECT_EQ(raster.Height(), 2);
    EXPECT_EQ(raster.BytesPerLine(), 12);
    raster.SetPixel(2, 1, 0x00332211); // blue 0x33, green 0x22, red 0x11
    EXPECT_EQ(raster.Pixels()[1 * 3 + 2], 0xFF112233u);
    EXPECT_EQ(raster.PixelAt(2, 1), 0x00332211u);
    // The colour's top byte is not stored.
    raster.SetPixel(0, 0, 0x7F0000FF);
    EXPECT_EQ(raster.Pixels()[0], 0xFFFF0000u);
    EXPECT_EQ(raster.PixelAt(0, 0), clRed);
}

TEST(Raster, PenColourReadsBackExactly) {
    Raster raster(1, 1);
    for (const TColor color : {clBlack, clSilver, 0x7FE5E5E5u, 0xFFFFFFFFu}) {
        raster.SetPenColor(color);
        EXPECT_EQ(raster.PenColor(), color);
    }
}

TEST(Raster, ResizeTakesNegativeSizesAsZeroAndKeepsTheNewSize) {
    Raster raster(10, 10);
    raster.Resize(-4, 7);
    EXPECT_EQ(raster.Width(), 0);
    EXPECT_EQ(raster.Height(), 7);
    raster.Resize(4, 5);
    EXPECT_EQ(raster.Width(), 4);
    EXPECT_EQ(raster.Height(), 5);
    Fill(raster, Ink);
    EXPECT_EQ(PixelsOf(raster, Ink).size(), 20u);
    raster.Resize(2, 1);
    Fill(raster, Background);
    EXPECT_EQ(PixelsOf(raster, Background).size(), 2u);
}

TEST(Raster, DropsWhatFallsOutside) {
    constexpr auto big = std::numeric_limits<std::int64_t>::max();
    constexpr auto small = std::numeric_limits<std::int64_t>::min();
    Raster raster(4, 3);
    Fill(raster, Background);
    const std::vector<Pixel> outside = {{-1, 0},        {0, -1},          {4, 0},   {0, 3},
                                        {4, 3},         {big, 0},         {0, big}, {small, small},
                                        {1LL << 32, 1}, {1, -(1LL << 32)}};
    for (const auto& [x, y] : outside) {
        raster.SetPixel(x, y, Ink);
    }
    raster.SetPenColor(Ink);
    raster.MoveTo(-10, -1);
    raster.LineTo(10, -1); // along the row above
    raster.MoveTo(small, 5);
    raster.LineTo(big, 5); // along a row below
    raster.MoveTo(-1, big);
    raster.LineTo(-1, small); // along the column to the left
    raster.LineTo(-1, small); // length 0
    EXPECT_EQ(PixelsOf(raster, Background).size(), 12u);

    Raster empty(0, 0);
    empty.SetPixel(0, 0, Ink);
    empty.MoveTo(-5, -5);
    empty.LineTo(5, 5);
    EXPECT_EQ(empty.Width(), 0);
}

// Ends around a centre, covering every octant, the axes and the diagonals.
const std::vector<Pixel> OctantEnds = {
    {9, 4},  {4, 9},   {-4, 9},  {-9, 4}, {-9, -4}, {-4, -9}, {4, -9}, {9, -4}, // octants
    {9, 0},  {0, 9},   {-9, 0},  {0, -9},                                       // axes
    {7, 7},  {-7, 7},  {-7, -7}, {7, -7},                                       // diagonals
    {1, 0},  {0, 1},   {1, 1},   {2, 1},  {-2, -1}, {1, 2},   {10, 1}, {-1, -10},
    {10, 9}, {-9, 10}, {3, 8},   {8, -3},
};

TEST(RasterLine, StartInEndOutOnePixelPerMajorStep) {
    constexpr std::int32_t size = 25;
    constexpr std::int64_t c = 12;
    for (const auto& [dx, dy] : OctantEnds) {
        SCOPED_TRACE("end offset (" + std::to_string(dx) + ", " + std::to_string(dy) + ")");
        const PixelSet pixels = DrawLine(size, size, {c, c}, {c + dx, c + dy});
        EXPECT_TRUE(pixels.count({c, c})) << "start pixel left out";
        EXPECT_FALSE(pixels.count({c + dx, c + dy})) << "end pixel drawn";
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const std::int64_t steps = std::max(std::abs(dx), std::abs(dy));
        ASSERT_EQ(static_cast<std::int64_t>(pixels.size()), steps);
        // Exactly one pixel at each major coordinate from the start up to, not including, the
        // end, each within half a pixel of the true line.
        std::set<std::int64_t> majors;
        for (const auto& [x, y] : pixels) {
            const std::int64_t major = xMajor ? x - c : y - c;
            const std::int64_t minor = xMajor ? y - c : x - c;
            majors.insert(major);
            const Extended exact = Extended(major) * (xMajor ? dy : dx) / (xMajor ? dx : dy);
            EXPECT_LE(Abs(Extended(minor) - exact), 0.5) << "pixel " << x << "," << y;
            EXPECT_TRUE(major * (xMajor ? dx : dy) >= 0) << "pixel behind the start";
        }
        EXPECT_EQ(static_cast<std::int64_t>(majors.size()), steps);
        EXPECT_EQ(pixels, NaiveLine(size, size, {c, c}, {c + dx, c + dy}));
    }
}

TEST(RasterLine, AHalfRoundsTowardTheEnd) {
    EXPECT_EQ(DrawLine(8, 8, {2, 2}, {4, 3}), (PixelSet{{2, 2}, {3, 3}}));
    EXPECT_EQ(DrawLine(8, 8, {4, 3}, {2, 2}), (PixelSet{{4, 3}, {3, 2}}));
    EXPECT_EQ(DrawLine(8, 8, {5, 1}, {4, 3}), (PixelSet{{5, 1}, {4, 2}}));
}

TEST(RasterLine, TheEndBecomesTheCurrentPosition) {
    Raster raster(8, 8);
    Fill(raster, Background);
    raster.SetPenColor(Ink);
    raster.MoveTo(1, 1);
    raster.LineTo(4, 1);
    raster.LineTo(4, 3);
    raster.MoveTo(6, 6);
    raster.LineTo(6, 6); // length 0: nothing
    EXPECT_EQ(PixelsOf(raster, Ink), (PixelSet{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}}));
}

TEST(RasterLine, ClippedLinesMatchTheNaiveWalker) {
    constexpr std::int32_t width = 23;
    constexpr std::int32_t height = 17;
    std::mt19937_64 random(20240601);
    std::uniform_int_distribution<std::int64_t> far(-100000, 100000);
    std::uniform_int_distribution<std::int64_t> near(-3, 25);
    std::uniform_int_distribution<int> multiple(1, 3);
    int crossing = 0;
    for (int n = 0; n < 400; ++n) {
        // A line through a lattice point near the raster, from a far point to that point or
        // beyond it, in either direction; some lines stay wholly outside.
        const Pixel through{near(random), near(random)};
        Pixel from{far(random), far(random)};
        if (n % 4 == 0) {
            from = {through.first + far(random) / 1000, through.second + far(random)};
        }
        const std::int64_t m = multiple(random);
        Pixel to{from.first + m * (through.first - from.first),
                 from.second + m * (through.second - from.second)};
        if (n % 2 == 1) {
            std::swap(from, to);
        }
        SCOPED_TRACE("line from (" + std::to_string(from.first) + ", " +
                     std::to_string(from.second) + ") to (" + std::to_string(to.first) + ", " +
                     std::to_string(to.second) + ")");
        const PixelSet expected = NaiveLine(width, height, from, to);
        ASSERT_EQ(DrawLine(width, height, from, to), expected);
        ASSERT_EQ(ReferenceLine(width, height, from, to), expected);
        crossing += expected.empty() ? 0 : 1;
    }
    EXPECT_GT(crossing, 200); // most lines cross the raster, so the comparison has teeth
}

// Lines one column wide or one row high, as the chart's segments and column lines are: every
// direction, odd and even lengths, ends inside, on and beyond every edge.
TEST(RasterLine, ThinLinesMatchTheNaiveWalker) {
    constexpr std::int32_t width = 9;
    constexpr std::int32_t height = 8;
    std::mt19937_64 random(20261214);
    std::uniform_int_distribution<std::int64_t> along(-12, 21);
    std::uniform_int_distribution<std::int64_t> across(-2, 10);
    std::uniform_int_distribution<int> step(-1, 1);
    for (int n = 0; n < 2000; ++n) {
        const std::int64_t side = across(random);
        Pixel from{side, along(random)};
        Pixel to{side + step(random), along(random)};
        if (n % 2 == 1) { // one row high instead
            from = {from.second, from.first};
            to = {to.second, to.first};
        }
        SCOPED_TRACE("line from (" + std::to_string(from.first) + ", " +
                     std::to_string(from.second) + ") to (" + std::to_string(to.first) + ", " +
                     std::to_string(to.second) + ")");
        ASSERT_EQ(DrawLine(width, height, from, to), NaiveLine(width, height, from, to));
    }
}

TEST(RasterLine, FarEndsGiveTheSamePixelsAsTheReference) {
    constexpr std::int32_t width = 31;
    constexpr std::int32_t height = 29;
    constexpr auto big = std::numeric_limits<std::int64_t>::max();
    constexpr auto small = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t e12 = 1000000000000;
    constexpr std::int64_t p62 = std::int64_t{1} << 62;
    const std::vector<std::pair<Pixel, Pixel>> lines = {
        {{14, p62}, {15, 3}},       // a chart segment entering from far below
        {{14, -p62}, {15, 20}},     // and from far above
        {{3, 5}, {4, -p62}},        // leaving upward
        {{10, e12}, {11, -e12}},    // crossing the whole raster, one column apart
        {{-e12, 7}, {e12, 8}},      // nearly level
        {{-e12, -e12}, {e12, e12}}, // the diagonal
        {{-e12, -e12 + 3}, {e12, e12 - 5}},
        {{small, small}, {big, big}},
        {{small, 0}, {big, 1}},
        {{0, small}, {1, big}},
        {{big, small}, {small, big}},
        {{-p62, 10}, {p62, 17}},
        {{5, -p62}, {6, p62}},
        {{small, 14}, {20, 14}},
        {{30, 0}, {small, big}},
    };
    for (const auto& [from, to] : lines) {
        SCOPED_TRACE("line from (" + std::to_string(from.first) + ", " +
                     std::to_string(from.second) + ") to (" + std::to_string(to.first) + ", " +
                     std::to_string(to.second) + ")");
        EXPECT_EQ(DrawLine(width, height, from, to), ReferenceLine(width, height, from, to));
    }
    // Lines that meet the raster draw something there.
    EXPECT_EQ(DrawLine(width, height, {14, p62}, {15, 3}).size(), 25u);
    EXPECT_EQ(DrawLine(width, height, {-e12, 7}, {e12, 8}).size(), 31u);
    EXPECT_EQ(DrawLine(width, height, {small, 14}, {20, 14}).size(), 20u);
}

} // namespace
