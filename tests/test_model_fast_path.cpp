// The shipped operating-point choice against the literal one, bit for bit, on many inputs:
// random limits (negative, equal and inverted pairs, extreme magnitudes), flag sets and HTTs.
#include "TestFixtures.h"
#include "model/FrequencyModel.h"
#include "oracle/LiteralModel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace ratiowise {
namespace {

using testing::DefaultTables;

class Inputs {
  public:
    explicit Inputs(std::uint64_t seed) : rng_(seed) {}

    // Mostly clocks of plausible size, sometimes small integers (ties, equal pairs), sometimes
    // any finite double.
    double Value(double scale) {
        switch (Pick(8)) {
        case 0:
            return static_cast<double>(Pick(21)) - 10.0;
        case 1:
            return AnyFinite();
        case 2:
            return std::ldexp(Uniform(-1, 1), static_cast<int>(Pick(2070)) - 1047);
        default:
            return Uniform(-0.2, 1.2) * scale;
        }
    }
    double AnyFinite() {
        for (;;) {
            const std::uint64_t bits = rng_();
            double v = 0;
            std::memcpy(&v, &bits, sizeof v);
            if (std::isfinite(v)) {
                return v;
            }
        }
    }
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(rng_); }
    std::uint64_t Pick(std::uint64_t n) { return rng_() % n; }

    TuningLimits Limits() {
        TuningLimits l;
        l.CPUMax = Value(3000);
        l.CPUMin = Pick(4) == 0 ? l.CPUMax : Value(3000);
        l.MemMax = Value(300);
        l.MemMin = Pick(4) == 0 ? l.MemMax : Value(300);
        l.LDTMax = Value(1200);
        l.LDTMin = Value(1200);
        const std::int32_t halves[] = {0,  1,  2,  20,         49,
                                       50, 51, -3, 2147483647, static_cast<std::int32_t>(Pick(60))};
        l.MaxMultHalves = halves[Pick(10)];
        l.HTTMin = Value(300);
        l.HTTMax = Value(300);
        return l;
    }
    void Flags() {
        const std::uint64_t bits = rng_();
        for (int k = 0; k < RatioCount; ++k) {
            RatioEnabled[k] = (bits >> k) & 1;
        }
        for (int k = 0; k < LDTMultCount; ++k) {
            LDTMultEnabled[k] = (bits >> (8 + k)) & 1;
        }
    }

  private:
    std::mt19937_64 rng_;
};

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
