// The shipped operating-point choice against the literal one, bit for bit, on many inputs:
// random limits (negative, equal and inverted pairs, extreme magnitudes), flag sets and HTTs.
#include "TestFixtures.h"
#include "model/FrequencyModel.h"
#include "oracle/LiteralModel.h"
#include "support/RandomLimits.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace ratiowise {
namespace {

using testing::DefaultTables;
using Inputs = testing::RandomLimits;

void ExpectSameChoice(const TuningLimits& limits, double htt) {
    double fastMult = -123.0;
    double literalMult = -123.0;
    std::int32_t fastLDT = 99, literalLDT = 99, fastRatio = 99, literalRatio = 99;
    ChooseOperatingPoint(limits, htt, fastMult, fastLDT, fastRatio);
    oracle::ChooseOperatingPointLiteral(limits, htt, literalMult, literalLDT, literalRatio);
    ASSERT_EQ(fastLDT, literalLDT) << "HTT " << htt;
    ASSERT_EQ(fastRatio, literalRatio)
        << "HTT " << htt << " CPUMax " << limits.CPUMax << " CPUMin " << limits.CPUMin << " MemMax "
        << limits.MemMax << " MemMin " << limits.MemMin;
    // Bitwise, so that -0.0 and 0.0 or NaNs would not pass for each other.
    ASSERT_EQ(std::memcmp(&fastMult, &literalMult, sizeof fastMult), 0)
        << "HTT " << htt << " fast " << fastMult << " literal " << literalMult << " ratio "
        << fastRatio << " CPUMax " << limits.CPUMax << " CPUMin " << limits.CPUMin << " MemMax "
        << limits.MemMax << " MemMin " << limits.MemMin << " halves " << limits.MaxMultHalves;

    // The whole point, clocks and divider included, field by field and bit for bit.
    const OperatingPoint fast = OperatingPointAt(limits, htt);
    const OperatingPoint literal = oracle::OperatingPointAtLiteral(limits, htt);
    ASSERT_EQ(fast.MemDivider, literal.MemDivider) << "HTT " << htt;
    for (const auto field :
         {&OperatingPoint::HTT, &OperatingPoint::CPUMult, &OperatingPoint::LDTClock,
          &OperatingPoint::CPUClock, &OperatingPoint::MemClock}) {
        ASSERT_EQ(std::memcmp(&(fast.*field), &(literal.*field), sizeof(double)), 0)
            << "HTT " << htt << " fast " << fast.*field << " literal " << literal.*field;
    }
}

TEST_F(DefaultTables, FastChoiceMatchesTheLiteralOnRandomInputs) {
    Inputs in(20261214);
    for (int round = 0; round < 4000; ++round) {
        const TuningLimits l = in.Limits();
        in.Flags();
        for (int i = 0; i < 25; ++i) {
            const double htt = in.Pick(3) == 0 ? in.Value(400) : in.Uniform(l.HTTMin, l.HTTMax);
            ASSERT_NO_FATAL_FAILURE(ExpectSameChoice(l, std::isfinite(htt) ? htt : 250.0));
        }
    }
}

// Every flag set over the default window and a fine HTT sweep, where ties between ratios and
// scores that differ in the last bit are common.
TEST_F(DefaultTables, FastChoiceMatchesTheLiteralForEveryRatioSet) {
    TuningLimits l = limits;
    for (int mask = 0; mask < 256; ++mask) {
        for (int k = 0; k < RatioCount; ++k) {
            RatioEnabled[k] = (mask >> k) & 1;
        }
        l.MaxMultHalves = mask % 2 == 0 ? 20 : 50;
        for (double htt = 150; htt <= 350; htt += 0.4375) {
            ASSERT_NO_FATAL_FAILURE(ExpectSameChoice(l, htt));
        }
    }
}

TEST_F(DefaultTables, FastChoiceMatchesTheLiteralOnTies) {
    // Equal windows make many candidates score exactly alike.
    TuningLimits l = limits;
    l.CPUMax = 100;
    l.CPUMin = 50;
    l.MemMax = 100;
    l.MemMin = 50;
    l.MaxMultHalves = 50;
    std::fill(std::begin(RatioEnabled), std::end(RatioEnabled), 1);
    for (double htt = 1; htt <= 400; htt += 0.5) {
        ASSERT_NO_FATAL_FAILURE(ExpectSameChoice(l, htt));
    }
}

} // namespace
} // namespace ratiowise
