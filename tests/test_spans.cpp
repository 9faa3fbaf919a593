// Spans and sweet spots against the literal choice: every span's ends and their neighbours,
// samples inside, SweetFrom and the double below it, over the start settings, random settings
// and flag sets, and ranges of every shape; then the ranking and its grid.
#include "TestFixtures.h"
#include "model/FrequencyModel.h"
#include "reference/LiteralModel.h"
#include "support/RandomLimits.h"
#include "support/SpanCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace ratiowise {
namespace {

using testing::CheckSpans;
using testing::DefaultTables;
using testing::NextDown;
using testing::NextUp;

std::vector<Span> Cut(const TuningLimits& limits, double from, double to,
                      std::size_t maxSpans = MaxSpans) {
    std::vector<Span> spans;
    EXPECT_TRUE(CutIntoSpans(limits, from, to, spans, maxSpans)) << from << " to " << to;
    return spans;
}

double Up(double HTT, int steps) {
    for (int i = 0; i < steps; ++i) {
        HTT = NextUp(HTT);
    }
    return HTT;
}

double Down(double HTT, int steps) {
    for (int i = 0; i < steps; ++i) {
        HTT = NextDown(HTT);
    }
    return HTT;
}

TEST_F(DefaultTables, StartSettingsSpansMatchTheLiteralChoice) {
    const std::vector<Span> spans = Cut(limits, limits.HTTMin, limits.HTTMax);
    EXPECT_GT(spans.size(), 3u);
    EXPECT_EQ(CheckSpans(limits, limits.HTTMin, limits.HTTMax, spans, 20000), "");
    // The worked example: at 250 the point is LDT 4.0 (index 5), 9.0 with 1:1.
    for (const Span& span : spans) {
        if (span.From <= 250.0 && 250.0 <= span.To) {
            EXPECT_EQ(span.LDTIndex, 5);
            EXPECT_EQ(span.CPUMult, 9.0);
            EXPECT_EQ(span.RatioIndex, 0);
            EXPECT_EQ(span.MemDivider, 9);
        }
    }
}

TEST_F(DefaultTables, EveryRatioAndMultiplierOverAWideRange) {
    std::fill(std::begin(RatioEnabled), std::end(RatioEnabled), 1);
    std::fill(std::begin(LDTMultEnabled), std::end(LDTMultEnabled), 1);
    const std::vector<Span> spans = Cut(limits, 1, 1000);
    EXPECT_GT(spans.size(), 10u);
    EXPECT_EQ(CheckSpans(limits, 1, 1000, spans, 20000), "");
}

// A planted fault of one double at a boundary is caught, either way.
TEST_F(DefaultTables, TheCheckRejectsABoundaryMovedByOneDouble) {
    const std::vector<Span> spans = Cut(limits, limits.HTTMin, limits.HTTMax);
    ASSERT_EQ(CheckSpans(limits, limits.HTTMin, limits.HTTMax, spans), "");
    for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
        std::vector<Span> later = spans;
        later[i].To = NextUp(later[i].To);
        later[i + 1].From = NextUp(later[i + 1].From);
        EXPECT_NE(CheckSpans(limits, limits.HTTMin, limits.HTTMax, later), "") << i;
        std::vector<Span> earlier = spans;
        earlier[i].To = NextDown(earlier[i].To);
        earlier[i + 1].From = NextDown(earlier[i + 1].From);
        EXPECT_NE(CheckSpans(limits, limits.HTTMin, limits.HTTMax, earlier), "") << i;
        std::vector<Span> gap = spans;
        gap[i].To = NextDown(gap[i].To);
        EXPECT_NE(CheckSpans(limits, limits.HTTMin, limits.HTTMax, gap), "") << i;
    }
}

// Ranges of a few doubles around each boundary of the start settings, every double checked:
// the cut finds the same boundary however little of the range lies on either side.
TEST_F(DefaultTables, TinyRangesAroundABoundary) {
    const std::vector<Span> spans = Cut(limits, limits.HTTMin, limits.HTTMax);
    for (std::size_t i = 1; i < spans.size(); ++i) {
        const double boundary = spans[i].From;
        for (const auto& [below, above] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1},
                                           std::pair{3, 5}, std::pair{40, 2}, std::pair{2, 40}}) {
            const double from = Down(boundary, below);
            const double to = Up(boundary, above);
            const std::vector<Span> tiny = Cut(limits, from, to);
            ASSERT_EQ(CheckSpans(limits, from, to, tiny, 100), "") << from << " to " << to;
            const bool found = std::any_of(tiny.begin(), tiny.end(),
                                           [&](const Span& s) { return s.From == boundary; });
            EXPECT_TRUE(found) << boundary;
        }
    }
}

TEST_F(DefaultTables, RangesOfEveryShape) {
    struct Range {
        double from, to;
    };
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double huge = std::numeric_limits<double>::max();
    const Range ranges[] = {
        {250, 250},        // one double
        {300, 200},        // reversed
        {-0.0, 0.0},       // one HTT, +0.0
        {0.0, -0.0},       // the same
        {-tiny, tiny},     // three doubles about zero
        {-300, -200},      // negative
        {-huge, huge},     // every double
        {-50, 50},         // across zero
        {tiny, 1e-300},    // the subnormals and beyond
        {1e300, huge},     // clocks that overflow
        {249.99, 250.01},  // narrow
        {-1e-310, 1e-310}, // subnormals on both sides
    };
    for (const Range& r : ranges) {
        std::vector<Span> spans;
        ASSERT_TRUE(CutIntoSpans(limits, r.from, r.to, spans)) << r.from << " to " << r.to;
        EXPECT_EQ(CheckSpans(limits, r.from, r.to, spans, 4000), "") << r.from << " to " << r.to;
    }
    std::vector<Span> one;
    ASSERT_TRUE(CutIntoSpans(limits, -0.0, -0.0, one));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FALSE(std::signbit(one[0].From));
    EXPECT_FALSE(std::signbit(one[0].To));
}

TEST_F(DefaultTables, EndsThatAreNotFiniteAreRefused) {
    std::vector<Span> spans(3);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(CutIntoSpans(limits, 200, inf, spans));
    EXPECT_TRUE(spans.empty());
    EXPECT_FALSE(CutIntoSpans(limits, std::nan(""), 300, spans));
}

TEST_F(DefaultTables, MoreSpansThanAllowedAreRefused) {
    const std::vector<Span> all = Cut(limits, limits.HTTMin, limits.HTTMax);
    std::vector<Span> spans;
    EXPECT_TRUE(CutIntoSpans(limits, limits.HTTMin, limits.HTTMax, spans, all.size()));
    EXPECT_EQ(spans.size(), all.size());
    EXPECT_FALSE(CutIntoSpans(limits, limits.HTTMin, limits.HTTMax, spans, all.size() - 1));
    EXPECT_TRUE(spans.empty());
    EXPECT_FALSE(CutIntoSpans(limits, limits.HTTMin, limits.HTTMax, spans, 0));
    EXPECT_TRUE(CutIntoSpans(limits, limits.HTTMin, limits.HTTMax, spans, SIZE_MAX));
    EXPECT_EQ(spans.size(), all.size());
}

// Random settings, flag sets and ranges, each cut checked against the literal choice.
TEST_F(DefaultTables, RandomSettingsMatchTheLiteralChoice) {
    testing::RandomLimits random(24);
    int refused = 0;
    for (int n = 0; n < 40; ++n) {
        const TuningLimits l = random.Limits();
        random.Flags();
        double from = l.HTTMin;
        double to = l.HTTMax;
        if (random.Pick(4) == 0) {
            from = -from;
        }
        std::vector<Span> spans;
        if (!CutIntoSpans(l, from, to, spans, 300)) {
            ++refused;
            EXPECT_TRUE(spans.empty());
            continue;
        }
        ASSERT_EQ(CheckSpans(l, from, to, spans, 150, n), "")
            << "case " << n << " CPUMax " << l.CPUMax << " CPUMin " << l.CPUMin << " MemMax "
            << l.MemMax << " MemMin " << l.MemMin << " LDTMax " << l.LDTMax << " halves "
            << l.MaxMultHalves << " from " << from << " to " << to;
    }
    // A cut may be refused for too many spans, but hardly ever for settings like these.
    EXPECT_LT(refused, 3);
    testing::ResetTables();
}

// Pairs that tie exactly over a range (the same half step and divider under two ratios): the
// lower ratio index is the choice, and the cut is exact and quick.
TEST_F(DefaultTables, PairsThatTieForEver) {
    std::fill(std::begin(RatioEnabled), std::end(RatioEnabled), 1);
    TuningLimits l = limits;
    l.CPUMax = 100;
    l.CPUMin = 50;
    l.MemMax = 100;
    l.MemMin = 50;
    const std::vector<Span> spans = Cut(l, 1, 1000);
    EXPECT_EQ(CheckSpans(l, 1, 1000, spans, 4000), "");
}

// The proofs the cut rests on, at any sign of HTT: where a pair is shown to hold over a range,
// or to hold against all but one rival that is then shown never to beat it, the literal choice
// is that pair at the ends, their neighbours, samples inside and the first doubles.
TEST_F(DefaultTables, APairShownToHoldAtAnySignIsTheChoiceThroughout) {
    testing::RandomLimits in(2424);
    int shown = 0;
    int shownNegative = 0;
    for (int round = 0; round < 2500; ++round) {
        in.Flags();
        TuningLimits l = round % 2 == 0 ? in.Limits() : limits;
        if (round % 2 == 1) {
            l.MaxMultHalves = static_cast<std::int32_t>(in.Pick(51));
        }
        double low = in.Pick(5) == 0 ? in.Value(300) : in.Uniform(50, 400);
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
        if (in.Pick(3) == 0) {
            // The same range mirrored below zero.
            const double mirrored = -high;
            high = -low;
            low = mirrored;
        }
        if (!std::isfinite(low) || !std::isfinite(high) || !(low <= high)) {
            continue;
        }
        const OperatingPointChooser chooser(l);
        Pair pair;
        std::int32_t ldt = NoIndex;
        Pair none;
        pair.halfStep =
            chooser.Choose(low + (high - low) * in.Uniform(0, 1), none, ldt, pair.ratio);
        bool holds = chooser.PairHoldsAtAnySign(pair, low, high);
        Pair rival;
        const bool holdsButRival = chooser.PairHoldsAgainstAllBut(pair, low, high, rival);
        EXPECT_EQ(holds, holdsButRival);
        if (!holds && rival.ratio != NoIndex && chooser.PairNeverBeaten(pair, rival, low, high)) {
            holds = true;
        }
        if (!holds) {
            continue;
        }
        ++shown;
        shownNegative += high < 0 ? 1 : 0;
        const auto expectChoice = [&](double htt) {
            const OperatingPoint literal = reference::OperatingPointAtLiteral(l, htt);
            const int halfStep =
                literal.RatioIndex == NoIndex ? 0 : static_cast<int>(literal.CPUMult * 2);
            ASSERT_TRUE(literal.RatioIndex == pair.ratio && halfStep == pair.halfStep)
                << "round " << round << " HTT " << htt << " in " << low << " .. " << high
                << ": literal " << halfStep << "/" << literal.RatioIndex << ", shown "
                << pair.halfStep << "/" << pair.ratio;
        };
        for (const double htt : {low, high, std::nextafter(low, high), std::nextafter(high, low)}) {
            ASSERT_NO_FATAL_FAILURE(expectChoice(htt));
        }
        for (int i = 0; i < 12; ++i) {
            ASSERT_NO_FATAL_FAILURE(expectChoice(low + (high - low) * in.Uniform(0, 1)));
        }
        const double fewUp = in.Ulps(low, 48);
        for (double htt = low; htt < high && htt < fewUp; htt = std::nextafter(htt, high)) {
            ASSERT_NO_FATAL_FAILURE(expectChoice(htt));
        }
    }
    // The inputs must reach the proofs on both sides of zero.
    EXPECT_GT(shown, 1200);
    EXPECT_GT(shownNegative, 400);
}

// Next to a crossover, where a single rival stands in the way of a proof over the few
// thousand doubles from a boundary: pieces of that stretch a tenth as long as their distance
// from the boundary, shown against the rival alone, are checked double by double with the
// literal choice (the start settings, and with every ratio enabled).
TEST_F(DefaultTables, APairShownNeverBeatenByItsRivalIsTheChoiceNearACrossover) {
    int shown = 0;
    for (const bool everyRatio : {false, true}) {
        if (everyRatio) {
            std::fill(std::begin(RatioEnabled), std::end(RatioEnabled), 1);
        }
        const OperatingPointChooser chooser(limits);
        const std::vector<Span> spans = Cut(limits, 1, 1000);
        for (const Span& span : spans) {
            if (span.RatioIndex == NoIndex) {
                continue;
            }
            const Pair pair{static_cast<int>(span.CPUMult * 2), span.RatioIndex};
            for (const bool fromStart : {true, false}) {
                const double wideLow = fromStart ? span.From : Down(span.To, 4096);
                const double wideHigh = fromStart ? Up(span.From, 4096) : span.To;
                Pair rival;
                if (!(span.From <= wideLow && wideHigh <= span.To) ||
                    chooser.PairHoldsAgainstAllBut(pair, wideLow, wideHigh, rival) ||
                    rival.ratio == NoIndex) {
                    continue;
                }
                for (const int distance : {30, 100, 400, 1500}) {
                    const int length = distance / 10;
                    const double low =
                        fromStart ? Up(span.From, distance) : Down(span.To, distance + length);
                    const double high = Up(low, length);
                    if (!chooser.PairNeverBeaten(pair, rival, low, high)) {
                        continue;
                    }
                    ++shown;
                    for (double htt = low; htt <= high; htt = NextUp(htt)) {
                        const OperatingPoint literal =
                            reference::OperatingPointAtLiteral(limits, htt);
                        ASSERT_EQ(literal.RatioIndex, pair.ratio) << htt;
                        ASSERT_EQ(literal.CPUMult * 2, pair.halfStep) << htt;
                    }
                }
            }
        }
    }
    EXPECT_GT(shown, 10);
}

// The score: the choice's own, computed as the literal steps compute it.
TEST_F(DefaultTables, ScoreOfAPairIsTheLiteralScore) {
    std::fill(std::begin(RatioEnabled), std::end(RatioEnabled), 1);
    const OperatingPointChooser chooser(limits);
    // The worked example: 9.0 with 1:1 at 250 scores 0.8125, 9.5 with 1:1 1.28125.
    EXPECT_EQ(chooser.ScoreOf(250, Pair{18, 0}), 0.8125);
    EXPECT_EQ(chooser.ScoreOf(250, Pair{19, 0}), 1.28125);
    EXPECT_EQ(chooser.ScoreOf(200, Pair{20, 0}), 13.0);
    EXPECT_EQ(chooser.ScoreOf(300, Pair{15, 2}), 0.8125);
    EXPECT_EQ(chooser.ScoreOf(280, Pair{16, 2}), 3.88);
}

// The score of a pair by the literal steps: the stored CPU clock, the divider rounded up from
// the extended quotient, the stored memory clock, the two terms over their windows (1 for a
// window of zero width) and their squares summed in extended precision, stored.
double LiteralScore(const TuningLimits& limits, double HTT, int halfStep, int ratio) {
    const double cpu = static_cast<double>(Extended(halfStep) * HTT / 2);
    const Extended q = (Extended(halfStep) / 2) / RatioValues[ratio];
    const auto divider = static_cast<std::int32_t>(RoundToInt64(Ceil(q)));
    const double mem = static_cast<double>(Extended(cpu) / divider);
    Extended cpuWindow = Extended(limits.CPUMax) - limits.CPUMin;
    Extended memWindow = Extended(limits.MemMax) - limits.MemMin;
    cpuWindow = cpuWindow == Extended(0) ? Extended(1) : cpuWindow;
    memWindow = memWindow == Extended(0) ? Extended(1) : memWindow;
    const Extended cpuTerm = (Extended(limits.CPUMax) - cpu) / cpuWindow;
    const Extended memTerm = (Extended(limits.MemMax) - mem) / memWindow;
    return static_cast<double>(cpuTerm * cpuTerm + memTerm * memTerm);
}

TEST_F(DefaultTables, ScoreOfMatchesTheLiteralStepsOnRandomInputs) {
    std::fill(std::begin(RatioEnabled), std::end(RatioEnabled), 1);
    testing::RandomLimits in(4242);
    for (int n = 0; n < 3000; ++n) {
        const TuningLimits l = n % 2 == 0 ? in.Limits() : limits;
        const OperatingPointChooser chooser(l);
        const double HTT = n % 3 == 0 ? in.Value(400) : in.Uniform(-400, 1200);
        const Pair pair{1 + static_cast<int>(in.Pick(MaxHalfSteps)),
                        static_cast<int>(in.Pick(RatioCount))};
        const double literal = LiteralScore(l, HTT, pair.halfStep, pair.ratio);
        const double score = chooser.ScoreOf(HTT, pair);
        ASSERT_TRUE(testing::SameBits(score, literal) || (std::isnan(score) && std::isnan(literal)))
            << "HTT " << HTT << " pair " << pair.halfStep << "/" << pair.ratio << ": " << score
            << " against " << literal;
    }
}

TEST_F(DefaultTables, GridValuesAreTheTypedDecimals) {
    const GridStep tenth{1, -1};
    EXPECT_EQ(GridValue(tenth, 2501), 250.1);
    EXPECT_EQ(GridValue(tenth, -2501), -250.1);
    EXPECT_EQ(GridValue(tenth, 3), 0.3); // not 3 x 0.1
    EXPECT_FALSE(std::signbit(GridValue(tenth, 0)));
    EXPECT_EQ(GridValue(GridStep{25, -2}, 1001), 250.25);
    EXPECT_EQ(GridValue(GridStep{1, 0}, 250), 250.0);
    EXPECT_TRUE(GridNames(GridStep{2, 0}, std::numeric_limits<std::int64_t>::max() / 2));
    EXPECT_FALSE(GridNames(GridStep{3, 0}, std::numeric_limits<std::int64_t>::max()));
    EXPECT_TRUE(GridNames(GridStep{1, 0}, std::numeric_limits<std::int64_t>::min()));
}

// The ranking: each spot is the greatest grid value of its span's sweet part, scored as its
// pair is scored there, and the spots are ordered by score, LDT clock, HTT.
void ExpectRankedSpots(const TuningLimits& limits, double from, double to, const GridStep& step) {
    const std::vector<Span> spans = Cut(limits, from, to);
    std::vector<SweetSpot> spots;
    ASSERT_EQ(RankSweetSpots(limits, spans, from, to, step, spots), SpotsRefusal::None);
    std::size_t sweetParts = 0;
    for (const Span& span : spans) {
        sweetParts += span.SweetFrom.has_value();
    }
    EXPECT_LE(spots.size(), sweetParts);
    const OperatingPointChooser chooser(limits);
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const SweetSpot& spot = spots[i];
        const OperatingPoint literal = reference::OperatingPointAtLiteral(limits, spot.HTT);
        EXPECT_EQ(spot.Point.RatioIndex, literal.RatioIndex);
        EXPECT_EQ(spot.Point.LDTClock, literal.LDTClock);
        EXPECT_EQ(spot.Point.CPUClock, literal.CPUClock);
        EXPECT_EQ(spot.Point.MemClock, literal.MemClock);
        EXPECT_TRUE(testing::IsSweet(limits, literal)) << spot.HTT;
        EXPECT_LE(spot.From, spot.HTT);
        EXPECT_LE(spot.HTT, spot.To);
        if (step.Units > 0) {
            // On the grid, and the next grid value lies beyond the sweet part.
            const double k = std::round(spot.HTT / GridValue(step, 1));
            const auto index = static_cast<std::int64_t>(k);
            EXPECT_EQ(GridValue(step, index), spot.HTT);
            EXPECT_GT(GridValue(step, index + 1), spot.To);
        } else {
            EXPECT_EQ(spot.HTT, spot.To);
        }
        if (i > 0) {
            const SweetSpot& before = spots[i - 1];
            if (before.Score && spot.Score) {
                EXPECT_TRUE(
                    *before.Score < *spot.Score ||
                    (*before.Score == *spot.Score &&
                     (before.Point.LDTClock > spot.Point.LDTClock ||
                      (before.Point.LDTClock == spot.Point.LDTClock && before.HTT < spot.HTT))))
                    << i;
            } else {
                EXPECT_TRUE(before.Score.has_value() || !spot.Score.has_value()) << i;
            }
        }
    }
}

TEST_F(DefaultTables, SweetSpotsOnTheGrid) {
    ExpectRankedSpots(limits, limits.HTTMin, limits.HTTMax, GridStep{1, 0});
    ExpectRankedSpots(limits, limits.HTTMin, limits.HTTMax, GridStep{1, -1});
    ExpectRankedSpots(limits, limits.HTTMin, limits.HTTMax, GridStep{0, 0});
    ExpectRankedSpots(limits, limits.HTTMax, limits.HTTMin, GridStep{333, -2});
    std::fill(std::begin(RatioEnabled), std::end(RatioEnabled), 1);
    ExpectRankedSpots(limits, 1, 1000, GridStep{1, 0});
}

TEST_F(DefaultTables, SpotsOfTheStartSettings) {
    const std::vector<Span> spans = Cut(limits, limits.HTTMin, limits.HTTMax);
    std::vector<SweetSpot> spots;
    ASSERT_EQ(RankSweetSpots(limits, spans, limits.HTTMin, limits.HTTMax, GridStep{1, 0}, spots),
              SpotsRefusal::None);
    ASSERT_FALSE(spots.empty());
    // Every spot has a pair and a score; the best scores least of all.
    for (const SweetSpot& spot : spots) {
        ASSERT_TRUE(spot.Score.has_value());
        EXPECT_LE(*spots.front().Score, *spot.Score);
    }
}

// Without a pair there is no score; such a spot ranks after every spot with one.
TEST_F(DefaultTables, SpotsWithoutAScoreComeLast) {
    TuningLimits l = limits;
    l.CPUMin = -1;
    l.MemMin = -1;
    l.LDTMin = -1;
    l.MemMax = 210; // no memory clock qualifies below ... and some above
    const std::vector<Span> spans = Cut(l, 1, 1000);
    std::vector<SweetSpot> spots;
    ASSERT_EQ(RankSweetSpots(l, spans, 1, 1000, GridStep{1, 0}, spots), SpotsRefusal::None);
    bool scoreless = false;
    for (const SweetSpot& spot : spots) {
        if (!spot.Score) {
            scoreless = true;
            EXPECT_EQ(spot.Point.RatioIndex, NoIndex);
        } else {
            EXPECT_FALSE(scoreless) << "a spot with a score after one without";
        }
    }
}

TEST_F(DefaultTables, SpotsOnNegativeGrids) {
    ExpectRankedSpots(limits, -300, 300, GridStep{1, 0});
    ExpectRankedSpots(limits, -300, -200, GridStep{7, -1});
}

TEST_F(DefaultTables, GridsTooFineOrOutOfReachAreRefused) {
    std::vector<Span> spans = Cut(limits, 200, 300);
    std::vector<SweetSpot> spots(2);
    EXPECT_EQ(RankSweetSpots(limits, spans, 200, 300, GridStep{1, -6}, spots),
              SpotsRefusal::TooManyGridValues);
    EXPECT_TRUE(spots.empty());
    // 10,000,000 values are allowed, one more is not.
    EXPECT_EQ(RankSweetSpots(limits, spans, 200, NextDown(300), GridStep{1, -5}, spots),
              SpotsRefusal::None);
    EXPECT_EQ(RankSweetSpots(limits, spans, 200, 300, GridStep{1, -5}, spots),
              SpotsRefusal::TooManyGridValues);
    // A grid value near 10^300 on a grid of 1 MHz has an index of 301 digits.
    spans = Cut(limits, 1e300, 1e300);
    EXPECT_EQ(RankSweetSpots(limits, spans, 1e300, 1e300, GridStep{1, 0}, spots),
              SpotsRefusal::GridOutOfReach);
    spans = Cut(limits, 1e300, 2e300);
    EXPECT_EQ(RankSweetSpots(limits, spans, 1e300, 2e300, GridStep{1, 295}, spots),
              SpotsRefusal::None);
}

} // namespace
} // namespace ratiowise
