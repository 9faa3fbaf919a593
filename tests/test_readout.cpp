// The four readout texts for the mouse over a chart column.
#include "model/FrequencyModel.h"
#include "text/Readout.h"
#include "text/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace ratiowise;

// Checks the four caption strings that ReadoutAt builds for one chart column, row by row from a
// table. Each row starts from the default limits and flags, lets its setup change them, then
// compares the HTT, LDT, CPU and Mem texts literally. The enabled flags are global arrays that
// setups write to directly, so the fixture resets them before the test and again afterwards to
// keep changes from reaching other tests.
class ReadoutTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetEnabledFlags(); }
    void TearDown() override { ResetEnabledFlags(); }
};

struct ReadoutCase {
    const char* name;
    std::int32_t width;
    std::int64_t X;
    const char* separator;
    std::function<void(TuningLimits&)> setup; // changes to the defaults, if any
    const char* HTT;
    const char* LDT;
    const char* CPU;
    const char* Mem;
};

// HTT runs linearly from 200 at X = 0 to 300 at X = width - 1, so X = 279 of 559 gives 200 + 100 *
// 279 / 558 = 250. Mem agrees with HTT times the ratio: 290 at 5:6 is 241.67, shown as 241.7.
const ReadoutCase Cases[] = {
    {"559 wide, middle", 559, 279, ".", nullptr, "HTT = 250.0", "LDT = 1000.0 (multiplier 4.0)",
     "CPU = 2250.0 (multiplier 9.0)", "Mem = 250.0 (ratio 1:1 or 200MHz)"},
    {"559 wide, left edge", 559, 0, ".", nullptr, "HTT = 200.0", "LDT = 1000.0 (multiplier 5.0)",
     "CPU = 2000.0 (multiplier 10.0)", "Mem = 200.0 (ratio 1:1 or 200MHz)"},
    {"559 wide, right edge", 559, 558, ".", nullptr, "HTT = 300.0", "LDT = 900.0 (multiplier 3.0)",
     "CPU = 2250.0 (multiplier 7.5)", "Mem = 250.0 (ratio 5:6 or 166MHz)"},
    {"101 wide", 101, 90, ".", nullptr, "HTT = 290.0", "LDT = 870.0 (multiplier 3.0)",
     "CPU = 2175.0 (multiplier 7.5)", "Mem = 241.7 (ratio 5:6 or 166MHz)"},
    // HTT exactly 200.25: halves round away from zero.
    {"401 wide", 401, 1, ".", nullptr, "HTT = 200.3", "LDT = 801.0 (multiplier 4.0)",
     "CPU = 2002.5 (multiplier 10.0)", "Mem = 200.3 (ratio 1:1 or 200MHz)"},
    {"comma separator", 559, 279, ",", nullptr, "HTT = 250,0", "LDT = 1000,0 (multiplier 4,0)",
     "CPU = 2250,0 (multiplier 9,0)", "Mem = 250,0 (ratio 1:1 or 200MHz)"},
    {"multiplier 1.0", 559, 279, ".",
     [](TuningLimits& l) {
         l.LDTMax = 300;
         // With LDTMax at 300 and HTT at 250, a multiplier above 1.2 would exceed the limit, which
         // leaves 1.0.
         std::fill(std::begin(LDTMultEnabled), std::end(LDTMultEnabled), 1);
     },
     "HTT = 250.0", "LDT = 250.0 (multiplier 1.0)", "CPU = 2250.0 (multiplier 9.0)",
     "Mem = 250.0 (ratio 1:1 or 200MHz)"},
    {"no LDT multiplier", 559, 279, ".",
     [](TuningLimits&) { std::fill(std::begin(LDTMultEnabled), std::end(LDTMultEnabled), 0); },
     "HTT = 250.0", "LDT = -1.0 (no multiplier)", "CPU = 2250.0 (multiplier 9.0)",
     "Mem = 250.0 (ratio 1:1 or 200MHz)"},
    {"no memory ratio", 559, 279, ".",
     [](TuningLimits&) { std::fill(std::begin(RatioEnabled), std::end(RatioEnabled), 0); },
     "HTT = 250.0", "LDT = 1000.0 (multiplier 4.0)", "CPU = -1.0 (no multiplier)",
     "Mem = -1.0 (no ratio)"},
    // X is not clamped: left of the chart the HTT goes on along the same line.
    {"left of the chart", 101, -10, ".", nullptr, "HTT = 190.0", "LDT = 950.0 (multiplier 5.0)",
     "CPU = 1900.0 (multiplier 10.0)", "Mem = 190.0 (ratio 1:1 or 200MHz)"},
};

TEST_F(ReadoutTest, Captions) {
    for (const ReadoutCase& c : Cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so each row needs its own reset before its setup.
        // Otherwise the zeros of "no LDT multiplier" would still be there for "no memory ratio",
        // which expects 4.0.
        ResetEnabledFlags();
        TuningLimits limits = DefaultTuningLimits();
        // A nullptr row holds an empty std::function, and calling that would throw
        // std::bad_function_call.
        if (c.setup) {
            c.setup(limits);
        }
        const ReadoutTexts t = ReadoutAt(limits, c.X, c.width, c.separator);
        EXPECT_EQ(t.lblHTT, c.HTT);
        EXPECT_EQ(t.lblLDT, c.LDT);
        EXPECT_EQ(t.lblCPU, c.CPU);
        EXPECT_EQ(t.lblMem, c.Mem);
    }
}

} // namespace
