// The operating-point choice and the derived clocks.
#include "TestFixtures.h"
#include "model/FrequencyModel.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace ratiowise {
namespace {

using testing::DefaultTables;

// The start values of the limits come from the fields' initial texts: text_tests checks them.
TEST_F(DefaultTables, StartFlags) {
    // Enabled at the start are indexes 0, 2, 5 and 7, that is 1, about 5/6, about 2/3 and 1/2. The
    // point cases below build on this set: where one changes no flags, only these four ratios can
    // win.
    const unsigned char ratios[] = {1, 0, 1, 0, 0, 1, 0, 1};
    const unsigned char ldts[] = {0, 0, 1, 1, 1, 1, 1};
    for (int k = 0; k < RatioCount; ++k) {
        EXPECT_EQ(RatioEnabled[k], ratios[k]) << k;
    }
    for (int k = 0; k < LDTMultCount; ++k) {
        EXPECT_EQ(LDTMultEnabled[k], ldts[k]) << k;
    }
}

// Which side of its fraction each stored ratio lies on decides the divider at exact multiples.
// The products below are exact in extended precision (53 + 4 bits).
TEST(RatioValues, SidesOfTheirFractions) {
    EXPECT_EQ(RatioValues[0], 1.0);
    EXPECT_EQ(RatioValues[3], 0.75);
    EXPECT_EQ(RatioValues[6], 0.625);
    EXPECT_EQ(RatioValues[7], 0.5);
    // The products are taken in Extended because in double they could round to the whole number
    // itself, hiding the side. A stored value just below its fraction pushes an exact quotient
    // over the integer, so its ceiling is one higher; a value just above does not.
    EXPECT_LT(Extended(RatioValues[1]) * 12, 11);
    EXPECT_LT(Extended(RatioValues[5]) * 3, 2);
    EXPECT_GT(Extended(RatioValues[2]) * 6, 5);
    EXPECT_GT(Extended(RatioValues[4]) * 7, 5);
    // ... each the nearest double, so less than one unit in the last place away.
    EXPECT_EQ(RatioValues[1], 11.0 / 12.0);
    // One double further up already lies past the fraction, so the stored value is the largest
    // double below it.
    EXPECT_GT(Extended(std::nextafter(RatioValues[5], 1.0)) * 3, 2);
    EXPECT_GT(Extended(std::nextafter(RatioValues[1], 1.0)) * 12, 11);
}

// The cases fill this struct by position, so the field order must match the rows of PointCases. An
// index of -1 goes with clocks of -1.0, since nothing was chosen to derive them from.
struct PointCase {
    std::string name;
    double htt;
    // Null keeps the fixture's limits. The enable flags are not part of TuningLimits, so a case
    // that needs other flags writes the global arrays directly.
    std::function<void(TuningLimits&)> setUp;
    std::int32_t ldtIndex;
    double ldtClock;
    std::int32_t ratioIndex; // -1: CPUMult, CPUClock and MemDivider are 'none'
    double cpuMult;
    double cpuClock;
    std::int32_t memDivider;
    double memClock;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes, so it has to stay in PointCase's namespace.
void PrintTo(const PointCase& c, std::ostream* os) {
    *os << c.name;
}

void SetAll(unsigned char* flags, int count, unsigned char value) {
    std::fill(flags, flags + count, value);
}

class OperatingPointCases : public DefaultTables,
                            public ::testing::WithParamInterface<PointCase> {};

TEST_P(OperatingPointCases, ChoiceAndClocks) {
    const PointCase& c = GetParam();
    if (c.setUp) {
        c.setUp(limits);
    }
    // The expected numbers are all exact in double, so the comparisons need no tolerance.
    const OperatingPoint p = OperatingPointAt(limits, c.htt);
    EXPECT_EQ(p.HTT, c.htt);
    EXPECT_EQ(p.LDTIndex, c.ldtIndex);
    EXPECT_EQ(p.LDTClock, c.ldtClock);
    EXPECT_EQ(p.RatioIndex, c.ratioIndex);
    EXPECT_EQ(p.CPUMult, c.cpuMult);
    EXPECT_EQ(p.CPUClock, c.cpuClock);
    EXPECT_EQ(p.MemDivider, c.memDivider);
    EXPECT_EQ(p.MemClock, c.memClock);
}

const PointCase PointCases[] = {
    {"WorkedExample250", 250, nullptr, 5, 1000, 0, 9.0, 2250, 9, 250},
    {"LDTAtItsMaximum200", 200, nullptr, 6, 1000, 0, 10.0, 2000, 10, 200},
    {"CPUAtItsMaximum240", 240, nullptr, 5, 960, 0, 10.0, 2400, 10, 240},
    {"FiveSixths280", 280, nullptr, 4, 840, 2, 8.0, 2240, 10, 224},
    {"FiveSixths300", 300, nullptr, 4, 900, 2, 7.5, 2250, 9, 250},
    {"OnlyTwoThirdsDividesBy16", 200,
     [](TuningLimits&) {
         // The exact quotient 10 / (2/3) is 15, but the stored ratio lies just below 2/3, so the
         // divider rounds up to 16 and memory runs at 2000 / 16 = 125.
         SetAll(RatioEnabled, RatioCount, 0);
         RatioEnabled[5] = 1;
     },
     6, 1000, 5, 10.0, 2000, 16, 125},
    {"TiesGoToTheFirstVisited", 200,
     [](TuningLimits& l) {
         // Only half step 1 keeps the CPU within 100 MHz at HTT 200. No ratio is below 0.5, so
         // each one gives divider 1 and memory at 100: all score alike and index 0 must win.
         l.CPUMax = 100;
         l.CPUMin = 50;
         l.MemMax = 100;
         l.MemMin = 50;
         SetAll(RatioEnabled, RatioCount, 1);
     },
     6, 1000, 0, 0.5, 100, 1, 100},
    {"FiftyHalfStepCap", 50, [](TuningLimits& l) { l.MaxMultHalves = 80; }, 6, 250, 0, 25.0, 1250,
     25, 50},
    {"NoHalfSteps", 250, [](TuningLimits& l) { l.MaxMultHalves = 0; }, 5, 1000, -1, -1.0, -1.0, -1,
     -1.0},
    {"NegativeHalfSteps", 250, [](TuningLimits& l) { l.MaxMultHalves = -7; }, 5, 1000, -1, -1.0,
     -1.0, -1, -1.0},
    {"NoRatioEnabled", 250, [](TuningLimits&) { SetAll(RatioEnabled, RatioCount, 0); }, 5, 1000, -1,
     -1.0, -1.0, -1, -1.0},
    {"NoLDTEnabled", 250, [](TuningLimits&) { SetAll(LDTMultEnabled, LDTMultCount, 0); }, -1, -1.0,
     0, 9.0, 2250, 9, 250},
    {"LDTMultiplierOne", 250,
     [](TuningLimits& l) {
         // Index 0 starts disabled, so the flags must be set before multiplier 1 can be chosen
         // under this lower maximum.
         l.LDTMax = 300;
         SetAll(LDTMultEnabled, LDTMultCount, 1);
     },
     0, 250, 0, 9.0, 2250, 9, 250},
    {"AnyNonzeroFlagEnables", 250,
     [](TuningLimits&) {
         // Neither value equals 1, and 0x80 has its lowest bit clear, so a test for 1 or for that
         // bit would miss it. The result must equal that of WorkedExample250.
         RatioEnabled[0] = 0x80;
         LDTMultEnabled[5] = 7;
     },
     5, 1000, 0, 9.0, 2250, 9, 250},
    // A window of zero width measures that term in MHz: at 250 the CPU distance dominates, so
    // 9.5 (2375 MHz, 25 MHz short) beats 9.0 (150 MHz short) despite its memory clock.
    {"EqualCPUBoundsScoreInMHz", 250, [](TuningLimits& l) { l.CPUMin = l.CPUMax; }, 5, 1000, 0, 9.5,
     2375, 10, 237.5},
    {"EqualMemBoundsScoreInMHz", 250, [](TuningLimits& l) { l.MemMin = l.MemMax; }, 5, 1000, 0, 9.0,
     2250, 9, 250},
};

// GoogleTest needs these names to be unique and made of letters and digits, so a new case's name
// must be too.
INSTANTIATE_TEST_SUITE_P(Model, OperatingPointCases, ::testing::ValuesIn(PointCases),
                         [](const auto& info) { return info.param.name; });

// The divider from exact rational arithmetic on the stored ratio value, with no floating point:
// ceil(j / (2 v)) where v = m * 2^e exactly.
std::int32_t ExactDivider(int halfSteps, double ratio) {
    int e = 0;
    const double fraction = std::frexp(ratio, &e); // ratio = fraction * 2^e, 0.5 <= fraction < 1
    // A double has 53 significant bits, so the scaled fraction is a whole number and the cast
    // loses nothing.
    const auto m = static_cast<unsigned __int128>(std::ldexp(fraction, 53));
    // ratio = m * 2^(e - 53); q = j * 2^(53 - e) / (2 m)
    const unsigned __int128 num = static_cast<unsigned __int128>(halfSteps) << (53 - e);
    const unsigned __int128 den = 2 * m;
    // Adding den - 1 turns truncating division into a ceiling. For ratio 1 and 18 half steps, e is
    // 1 and m is 2^52, so num is 18 * 2^52, den is 2^53 and the result is 9.
    return static_cast<std::int32_t>((num + den - 1) / den);
}

TEST_F(DefaultTables, MemDividerIsTheExactCeilingOnTheStoredRatio) {
    for (int k = 0; k < RatioCount; ++k) {
        for (int j = 1; j <= MaxHalfSteps; ++j) {
            OperatingPoint p;
            p.HTT = 200;
            p.CPUMult = j / 2.0;
            p.RatioIndex = k;
            DeriveClocks(p);
            EXPECT_EQ(p.MemDivider, ExactDivider(j, RatioValues[k])) << "k=" << k << " j=" << j;
        }
    }
}

TEST_F(DefaultTables, MemDividerAtExactMultiples) {
    struct Row {
        int ratio;
        double mult;
        std::int32_t divider;
    };
    // With ratio 1, 5.5 * 12 / 11 is exactly 6 and becomes 7, as the stored value is low. With
    // ratio 2, 7.5 * 6 / 5 is exactly 9 and stays 9, as the stored value is high.
    const Row rows[] = {
        {1, 5.5, 7},   {1, 11.0, 13}, {1, 16.5, 19}, {1, 22.0, 25}, {2, 7.5, 9},
        {4, 12.5, 18}, {5, 2.0, 4},   {5, 10.0, 16}, {5, 24.0, 37},
    };
    for (const Row& r : rows) {
        OperatingPoint p;
        p.HTT = 200;
        p.CPUMult = r.mult;
        p.RatioIndex = r.ratio;
        DeriveClocks(p);
        EXPECT_EQ(p.MemDivider, r.divider) << RatioNames[r.ratio] << " x" << r.mult;
    }
    // 2:3 at every even multiplier: one more than the exact quotient 1.5 x multiplier.
    for (int m = 2; m <= 24; m += 2) {
        OperatingPoint p;
        p.HTT = 200;
        p.CPUMult = m;
        p.RatioIndex = 5;
        DeriveClocks(p);
        EXPECT_EQ(p.MemDivider, m * 3 / 2 + 1) << m;
    }
}

TEST_F(DefaultTables, MaxMultHalvesAboveFiftyActsAsFifty) {
    TuningLimits sixty = limits;
    TuningLimits fifty = limits;
    sixty.MaxMultHalves = 60;
    fifty.MaxMultHalves = 50;
    // The sweep starts low because the cap matters only there: 25 x HTT stays under the 2400 MHz
    // CPU maximum up to about 96, where a multiplier above 25 would otherwise be possible.
    for (double htt = 20; htt <= 400; htt += 0.37) {
        const OperatingPoint a = OperatingPointAt(sixty, htt);
        const OperatingPoint b = OperatingPointAt(fifty, htt);
        ASSERT_EQ(a.RatioIndex, b.RatioIndex) << htt;
        ASSERT_EQ(a.CPUMult, b.CPUMult) << htt;
        ASSERT_EQ(a.MemClock, b.MemClock) << htt;
    }
}

// The CPU window's width overflows a double and the memory window has zero width, both ways to
// reach a NaN in the scores. Infinite clocks are accepted here.
TEST_F(DefaultTables, ExtremeLimitsGiveNoNaN) {
    limits.CPUMax = 1.7976931348623157e308;
    limits.CPUMin = -1.7976931348623157e308;
    limits.MemMax = 1e-300;
    limits.MemMin = 1e-300;
    limits.LDTMax = 1.7976931348623157e308;
    limits.MaxMultHalves = 2147483647;
    for (const double htt : {1.7976931348623157e308, -1e308, 1e-320, 0.0, 250.0}) {
        const OperatingPoint p = OperatingPointAt(limits, htt);
        EXPECT_FALSE(std::isnan(p.CPUClock) || std::isnan(p.MemClock) || std::isnan(p.LDTClock))
            << htt;
    }
}

// Columns map linearly from 200 at column 0 to 300 at column width - 1, so 279 of 559 is the exact
// middle, 250.
TEST_F(DefaultTables, ColumnToHTT) {
    EXPECT_EQ(ColumnToHTT(limits, 250, 559), 244.80286738351253);
    EXPECT_EQ(ColumnToHTT(limits, 279, 559), 250.0);
    EXPECT_EQ(ColumnToHTT(limits, 0, 559), 200.0);
    EXPECT_EQ(ColumnToHTT(limits, 558, 559), 300.0);
    EXPECT_EQ(ColumnToHTT(limits, 1, 401), 200.25);
    // With a single column, width - 1 is zero and cannot divide; the result must be the lower end.
    EXPECT_EQ(ColumnToHTT(limits, 0, 1), 200.0);
}

} // namespace
} // namespace ratiowise
