// The shipped operating-point choice against the literal one, bit for bit, on many inputs:
// random limits (negative, equal and inverted pairs, extreme magnitudes), flag sets and HTTs.
#include "TestFixtures.h"
#include "model/FrequencyModel.h"
#include "reference/LiteralModel.h"
#include "support/RandomLimits.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace ratiowise {
namespace {

using testing::DefaultTables;
using Inputs = testing::RandomLimits;

// The whole point, indices, clocks and divider included, field by field and bit for bit.
void ExpectSamePoint(const OperatingPoint& fast, const OperatingPoint& literal) {
    const double htt = literal.HTT;
    ASSERT_EQ(fast.LDTIndex, literal.LDTIndex) << "HTT " << htt;
    ASSERT_EQ(fast.RatioIndex, literal.RatioIndex) << "HTT " << htt;
    ASSERT_EQ(fast.MemDivider, literal.MemDivider) << "HTT " << htt;
    for (const auto field :
         {&OperatingPoint::HTT, &OperatingPoint::CPUMult, &OperatingPoint::LDTClock,
          &OperatingPoint::CPUClock, &OperatingPoint::MemClock}) {
        ASSERT_EQ(std::memcmp(&(fast.*field), &(literal.*field), sizeof(double)), 0)
            << "HTT " << htt << " fast " << fast.*field << " literal " << literal.*field;
    }
}

void ExpectSameChoice(const TuningLimits& limits, double htt) {
    double fastMult = -123.0;
    double literalMult = -123.0;
    std::int32_t fastLDT = 99, literalLDT = 99, fastRatio = 99, literalRatio = 99;
    ChooseOperatingPoint(limits, htt, fastMult, fastLDT, fastRatio);
    reference::ChooseOperatingPointLiteral(limits, htt, literalMult, literalLDT, literalRatio);
    ASSERT_EQ(fastLDT, literalLDT) << "HTT " << htt;
    ASSERT_EQ(fastRatio, literalRatio)
        << "HTT " << htt << " CPUMax " << limits.CPUMax << " CPUMin " << limits.CPUMin << " MemMax "
        << limits.MemMax << " MemMin " << limits.MemMin;
    // Bitwise, so that -0.0 and 0.0 or NaNs would not pass for each other.
    ASSERT_EQ(std::memcmp(&fastMult, &literalMult, sizeof fastMult), 0)
        << "HTT " << htt << " fast " << fastMult << " literal " << literalMult << " ratio "
        << fastRatio << " CPUMax " << limits.CPUMax << " CPUMin " << limits.CPUMin << " MemMax "
        << limits.MemMax << " MemMin " << limits.MemMin << " halves " << limits.MaxMultHalves;

    ASSERT_NO_FATAL_FAILURE(ExpectSamePoint(OperatingPointAt(limits, htt),
                                            reference::OperatingPointAtLiteral(limits, htt)));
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

// Limits where the choice is hardest to decide quickly, around one HTT: a memory clock a few
// ulps either side of the widened MemMax (or on it), and windows that put the scores of two
// pairs within a few ulps of each other (or equal), including huge and tiny windows. Not all
// are finite (a huge HTT can overflow them); the settings refuse those.
TuningLimits NearTieLimits(Inputs& in, TuningLimits l, double htt) {
    const double dividers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 20};
    l.MaxMultHalves = static_cast<std::int32_t>(in.Pick(51));
    const int j = 1 + static_cast<int>(in.Pick(50));
    const double cpu = static_cast<double>(Extended(j) * htt / 2);
    l.CPUMax = cpu * in.Uniform(1.0, 1.3);
    l.CPUMin = in.Pick(5) == 0 ? l.CPUMax : l.CPUMax - in.Uniform(0, 1) * std::abs(l.CPUMax);
    // The memory clock of half step j with some divider, the widened maximum on it.
    const Extended mem = static_cast<double>(Extended(cpu) / dividers[in.Pick(13)]);
    double memMax = static_cast<double>(mem / ClockTolerance);
    const int steps = static_cast<int>(in.Pick(9)) - 4;
    for (int i = 0; i < std::abs(steps); ++i) {
        memMax = std::nextafter(memMax, steps > 0 ? 1e308 : -1e308);
    }
    l.MemMax = memMax;
    switch (in.Pick(4)) {
    case 0:
        l.MemMin = l.MemMax; // a window of 1 MHz
        break;
    case 1:
        // A window so narrow that the memory term dwarfs the CPU term, or so wide that every
        // score is nearly the CPU term alone.
        l.MemMin = l.MemMax - std::ldexp(1.0, static_cast<int>(in.Pick(80)) - 40);
        break;
    default:
        l.MemMin = l.MemMax - in.Uniform(0, 0.5) * std::abs(l.MemMax);
        break;
    }
    return l;
}

bool Finite(const TuningLimits& l) {
    return std::isfinite(l.CPUMax) && std::isfinite(l.CPUMin) && std::isfinite(l.MemMax) &&
           std::isfinite(l.MemMin);
}

// The CPU and LDT clocks a few ulps either side of their widened maxima (or on them), where the
// quick decision on double estimates must give way to the exact one, at HTTs of every size up
// to where the estimates are no longer used.
TEST_F(DefaultTables, FastChoiceMatchesTheLiteralAtTheCPUAndLDTBounds) {
    Inputs in(1215);
    std::fill(std::begin(LDTMultEnabled), std::end(LDTMultEnabled), 1);
    const auto nudged = [&](double value) {
        const int steps = static_cast<int>(in.Pick(9)) - 4;
        for (int i = 0; i < std::abs(steps); ++i) {
            value = std::nextafter(value, steps > 0 ? 1e308 : -1e308);
        }
        return value;
    };
    for (int round = 0; round < 4000; ++round) {
        const double htt = std::ldexp(in.Uniform(1, 2), static_cast<int>(in.Pick(2100)) - 1050);
        TuningLimits l = limits;
        l.MaxMultHalves = 50;
        const int j = 1 + static_cast<int>(in.Pick(50));
        const double cpu = static_cast<double>(Extended(j) * htt / 2 / ClockTolerance);
        l.CPUMax = nudged(cpu);
        l.CPUMin = l.CPUMax / 2;
        l.MemMax = l.CPUMax / 4;
        l.MemMin = l.MemMax / 2;
        const double ldt = LDTMults[in.Pick(LDTMultCount)];
        l.LDTMax = nudged(static_cast<double>(Extended(ldt) * htt / ClockTolerance));
        if (!Finite(l)) {
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSameChoice(l, htt)) << "round " << round;
    }
}

TEST_F(DefaultTables, FastChoiceMatchesTheLiteralAtTheMemoryBoundAndNearTies) {
    Inputs in(20261214);
    for (int round = 0; round < 30000; ++round) {
        in.Flags();
        const double htt = in.Pick(4) == 0 ? in.Value(300) : in.Uniform(50, 400);
        const TuningLimits l = NearTieLimits(in, limits, htt);
        if (Finite(l)) {
            ASSERT_NO_FATAL_FAILURE(ExpectSameChoice(l, htt)) << "round " << round;
        }
    }
}

// The literal choice's pair at an HTT: half steps and ratio (0 and -1 for none).
Pair LiteralPair(const TuningLimits& l, double htt) {
    double mult = -1;
    std::int32_t ldt = NoIndex;
    std::int32_t ratio = NoIndex;
    reference::ChooseOperatingPointLiteral(l, htt, mult, ldt, ratio);
    return Pair{ratio == NoIndex ? 0 : static_cast<int>(mult * 2), ratio};
}

// Whether two pairs name the same choice: a pair without a ratio names none, whatever its half
// step says.
bool SamePair(const Pair& a, const Pair& b) {
    return a.ratio == b.ratio && (a.ratio == NoIndex || a.halfStep == b.halfStep);
}

// A chart makes its choice at one column and shows it to hold over a run of columns at once.
// Wherever the chooser says that a pair holds from low to high, it must be the literal choice
// at every HTT in between: the ends and their neighbours, points inside, and every double of
// a range only a few doubles wide. The pairs asked about are the choice somewhere in the
// range, or any pair at all; the limits random, near ties, or the defaults with other flags.
TEST_F(DefaultTables, APairShownToHoldOverARangeIsTheChoiceThroughout) {
    Inputs in(1214);
    int shown = 0;
    int shownNearTies = 0;
    for (int round = 0; round < 12000; ++round) {
        in.Flags();
        const double low = in.Pick(5) == 0 ? std::fabs(in.Value(300)) : in.Uniform(50, 400);
        TuningLimits l = limits;
        switch (round % 3) {
        case 0:
            l = in.Limits();
            break;
        case 1:
            l = NearTieLimits(in, limits, low);
            break;
        default:
            l.MaxMultHalves = static_cast<std::int32_t>(in.Pick(51));
            break;
        }
        double high = low;
        switch (in.Pick(4)) {
        case 0:
            high = in.Ulps(low, static_cast<int>(in.Pick(40)));
            break;
        case 1:
            high = low + in.Uniform(0, 1);
            break;
        case 2:
            high = low + in.Uniform(0, 20);
            break;
        default:
            high = low * in.Uniform(1, 2);
            break;
        }
        if (!Finite(l) || !std::isfinite(high)) {
            continue;
        }
        const OperatingPointChooser chooser(l);
        Pair pair{static_cast<int>(in.Pick(52)), static_cast<int>(in.Pick(9)) - 1};
        if (in.Pick(3) != 0) {
            Pair none;
            std::int32_t ldt = NoIndex;
            pair.halfStep = chooser.Choose(in.Uniform(low, high), none, ldt, pair.ratio);
        }
        if (!chooser.PairHolds(pair, low, high)) {
            continue;
        }
        ++shown;
        shownNearTies += round % 3 == 1 ? 1 : 0;
        const auto expectChoice = [&](double htt) {
            const Pair literal = LiteralPair(l, htt);
            ASSERT_TRUE(SamePair(literal, pair))
                << "HTT " << htt << " in " << low << " .. " << high << ": literal "
                << literal.halfStep << "/" << literal.ratio << ", shown " << pair.halfStep << "/"
                << pair.ratio;
        };
        const double inside[] = {low, high, std::nextafter(low, high), std::nextafter(high, low)};
        for (const double htt : inside) {
            ASSERT_NO_FATAL_FAILURE(expectChoice(htt)) << "round " << round;
        }
        for (int i = 0; i < 12; ++i) {
            ASSERT_NO_FATAL_FAILURE(expectChoice(in.Uniform(low, high))) << "round " << round;
        }
        const double fewUlpsUp = in.Ulps(low, 64);
        for (double htt = low; htt < high && htt < fewUlpsUp; htt = std::nextafter(htt, high)) {
            ASSERT_NO_FATAL_FAILURE(expectChoice(htt)) << "round " << round;
        }
    }
    // The inputs must reach both outcomes, near ties included.
    EXPECT_GT(shown, 2000);
    EXPECT_GT(shownNearTies, 300);
}

// The same at the margin: where the choice switches from one pair to another between two
// doubles, the pair before must not be shown to hold up to the HTT of the switch, and where it
// is shown to hold up to the double before, it must be the choice throughout. The switches are
// found along sweeps over near-tie and default limits and pinned down to the double.
TEST_F(DefaultTables, APairIsNeverShownToHoldPastTheSwitchOfTheChoice) {
    Inputs in(99);
    int switches = 0;
    int shownToTheDoubleBefore = 0;
    for (int round = 0; round < 600; ++round) {
        in.Flags();
        const double from = in.Uniform(50, 400);
        TuningLimits l = limits;
        if (round % 2 == 0) {
            l = NearTieLimits(in, limits, from);
        } else {
            l.MaxMultHalves = static_cast<std::int32_t>(in.Pick(51));
        }
        if (!Finite(l)) {
            continue;
        }
        const OperatingPointChooser chooser(l);
        const double step = in.Uniform(0.01, 2);
        Pair previous = LiteralPair(l, from);
        for (int n = 1; n <= 40; ++n) {
            double below = from + step * (n - 1);
            double above = from + step * n;
            const Pair next = LiteralPair(l, above);
            if (SamePair(next, previous)) {
                continue;
            }
            // The first double at which the choice is no longer `previous`.
            const Pair before = previous;
            previous = next;
            while (std::nextafter(below, above) < above) {
                const double middle = below + (above - below) / 2;
                (SamePair(LiteralPair(l, middle), before) ? below : above) = middle;
            }
            ++switches;
            for (const double low : {below, below - step / 3, from}) {
                ASSERT_FALSE(chooser.PairHolds(before, low, above))
                    << "round " << round << " switch at " << above;
                if (!chooser.PairHolds(before, low, below)) {
                    continue;
                }
                ++shownToTheDoubleBefore;
                for (int i = 0; i < 8; ++i) {
                    const double htt = in.Uniform(low, below);
                    ASSERT_TRUE(SamePair(LiteralPair(l, htt), before)) << "round " << round;
                }
            }
        }
    }
    EXPECT_GT(switches, 300);
    EXPECT_GT(shownToTheDoubleBefore, 300);
}

// The chooser that the chart uses takes a hint, the pair that won the column before: right,
// wrong, out of range or naming a disabled ratio, the hint must never change the choice.
TEST_F(DefaultTables, HintsNeverChangeTheChoice) {
    Inputs in(4242);
    for (int round = 0; round < 3000; ++round) {
        TuningLimits l = in.Limits();
        in.Flags();
        const OperatingPointChooser chooser(l);
        Pair carried; // carried from one HTT to the next, as along a chart
        const double from = in.Pick(3) == 0 ? in.Value(400) : in.Uniform(50, 400);
        const double step = in.Pick(2) == 0 ? in.Uniform(-2, 2) : in.Value(1);
        for (int n = 0; n < 20; ++n) {
            const double htt = from + step * n;
            if (!std::isfinite(htt)) {
                break;
            }
            const OperatingPoint literal = reference::OperatingPointAtLiteral(l, htt);
            Pair random{static_cast<int>(in.Pick(53)) - 1, static_cast<int>(in.Pick(10)) - 1};
            for (Pair* hint : {&carried, &random}) {
                ASSERT_NO_FATAL_FAILURE(ExpectSamePoint(chooser.At(htt, *hint), literal));
            }
        }
    }
}

// The chart derives the clocks of a run of columns at once, in double: each product of a
// multiplier and an HTT must come out as the literal derivation's extended product rounded to
// double, and each column's HTT as ColumnToHTT gives it, for HTTs of every magnitude
// (subnormal, huge, negative) and every LDT multiplier and pair, none included.
TEST_F(DefaultTables, RunsOfColumnsDeriveTheClocksOfEachPoint) {
    Inputs in(1412);
    for (int round = 0; round < 4000; ++round) {
        const TuningLimits l = in.Limits();
        in.Flags();
        const OperatingPointChooser chooser(l);
        constexpr int count = 16;
        double htt[count];
        std::int32_t ldt[count];
        for (int i = 0; i < count; ++i) {
            htt[i] = in.Pick(4) == 0
                         ? std::ldexp(in.Uniform(-1, 1), -1074 + static_cast<int>(in.Pick(2100)))
                         : in.Value(400);
            ldt[i] = static_cast<std::int32_t>(in.Pick(LDTMultCount + 1)) - 1;
        }
        const int ratio = static_cast<int>(in.Pick(RatioCount + 1)) - 1;
        const Pair pair{ratio == NoIndex ? 0 : 1 + static_cast<int>(in.Pick(MaxHalfSteps)), ratio};
        // The clocks at HTT[i] with LDT multiplier `ldtIndex`, against the literal derivation.
        const auto expectClocks = [&](int i, std::int32_t ldtIndex, double cpu, double mem,
                                      double ldtClock) {
            OperatingPoint literal;
            literal.HTT = htt[i];
            literal.LDTIndex = ldtIndex;
            literal.RatioIndex = pair.ratio;
            literal.CPUMult = pair.ratio == NoIndex ? NoClock : pair.halfStep * 0.5;
            reference::DeriveClocksLiteral(literal);
            OperatingPoint run = literal;
            run.CPUClock = cpu;
            run.MemClock = mem;
            run.LDTClock = ldtClock;
            ExpectSamePoint(run, literal);
        };
        // One HTT at a time, each with its own multiplier, and all of them as one run with the
        // first one's multiplier, as the chart asks for them.
        double cpu[count], mem[count], ldtClock[count];
        for (int i = 0; i < count; ++i) {
            chooser.ClocksOf(htt + i, 1, ldt[i], pair, cpu + i, mem + i, ldtClock + i);
            ASSERT_NO_FATAL_FAILURE(expectClocks(i, ldt[i], cpu[i], mem[i], ldtClock[i]))
                << "round " << round;
        }
        chooser.ClocksOf(htt, count, ldt[0], pair, cpu, mem, ldtClock);
        for (int i = 0; i < count; ++i) {
            ASSERT_NO_FATAL_FAILURE(expectClocks(i, ldt[0], cpu[i], mem[i], ldtClock[i]))
                << "round " << round << " in a run";
        }

        const std::int32_t width = static_cast<std::int32_t>(in.Pick(4)) == 0
                                       ? static_cast<std::int32_t>(in.Pick(3))
                                       : 2 + static_cast<std::int32_t>(in.Pick(5000));
        const std::int64_t first = static_cast<std::int64_t>(in.Pick(6000)) - 100;
        double columns[count];
        ColumnsToHTT(l, first, count, width, columns);
        for (int i = 0; i < count; ++i) {
            const double one = ColumnToHTT(l, first + i, width);
            ASSERT_EQ(std::memcmp(&columns[i], &one, sizeof one), 0)
                << "round " << round << " column " << first + i << " of " << width;
        }
    }
}

// The memory clock is divided in double: for every divider the choice uses (below 1024), the
// quotient rounded to extended and then to double must be the one rounded to double at once,
// for clocks of every magnitude, subnormal ones and exact multiples included.
TEST(MemoryDivision, DoubleQuotientEqualsTheExtendedOneRounded) {
    Inputs in(77);
    for (int divider = 1; divider < 1024; ++divider) {
        for (int round = 0; round < 2000; ++round) {
            double cpu = 0;
            switch (in.Pick(4)) {
            case 0:
                cpu = in.Value(3000);
                break;
            case 1:
                // A multiple of the divider near a power of two: quotients end early.
                cpu = std::ldexp(static_cast<double>(in.Pick(1u << 20)) * divider,
                                 static_cast<int>(in.Pick(200)) - 100);
                break;
            case 2:
                cpu = std::ldexp(in.Uniform(0, 1), -1060 + static_cast<int>(in.Pick(40)));
                break;
            default:
                cpu = std::nextafter(in.Uniform(1, 4000), 1e300);
                break;
            }
            const double extended = static_cast<double>(Extended(cpu) / Extended(divider));
            const double direct = cpu / divider;
            ASSERT_EQ(std::memcmp(&extended, &direct, sizeof direct), 0)
                << "clock " << cpu << " divider " << divider;
        }
    }
}

} // namespace
} // namespace ratiowise
