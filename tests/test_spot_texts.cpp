// The texts of the sweet spots: the grid step read exactly as typed and written back, a spot's
// row as the lists show it, and the refusals' messages.
#include "TestFixtures.h"
#include "extended/BitCast.h"
#include "model/OperatingPoint.h"
#include "text/DoubleChars.h"
#include "text/NumberText.h"
#include "text/SpotTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace ratiowise {
namespace {

using testing::DefaultTables;

constexpr std::uint64_t MaxUnits = std::numeric_limits<std::uint64_t>::max();
constexpr std::int32_t MaxExponent = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MinExponent = std::numeric_limits<std::int32_t>::min();

bool operator==(const GridStep& a, const GridStep& b) {
    return a.Units == b.Units && a.Exponent == b.Exponent;
}

std::string Show(const GridStep& step) {
    return std::to_string(step.Units) + "e" + std::to_string(step.Exponent);
}

TEST(GridStepText, ReadsTheDecimalExactly) {
    const struct {
        const char* text;
        GridStep step;
    } cases[] = {
        {"1", {1, 0}},
        {"0.1", {1, -1}},
        {"0.25", {25, -2}},
        {"2.5e-1", {25, -2}},
        {"2.50", {25, -1}}, // trailing zeros are no digits of the step
        {"100", {1, 2}},
        {"  +0.5", {5, -1}},
        {"007.0700", {707, -2}},
        {"5.", {5, 0}},
        {".5", {5, -1}},
        {"1E3", {1, 3}},
        {"0", {0, 0}},
        {"0.000", {0, 0}},
        {"0e99999999999999999999", {0, 0}}, // zero whatever its exponent
        {".", {0, 0}},                      // no digits: zero, as a field reads it
        {"e5", {0, 0}},
        {"18446744073709551615", {MaxUnits, 0}},
        {"1844674407370955161500", {MaxUnits, 2}},
        {"0.000018446744073709551615", {MaxUnits, -24}},
        {"1e2147483647", {1, MaxExponent}},
        {"1e-2147483648", {1, MinExponent}},
        {"0.1e-2147483647", {1, MinExponent}},
    };
    for (const auto& c : cases) {
        GridStep step{7, 7};
        ASSERT_TRUE(TextToGridStep(c.text, step)) << c.text;
        EXPECT_TRUE(step == c.step) << c.text << " read as " << Show(step);
    }
}

TEST(GridStepText, RefusesWhatIsNoStep) {
    const char* const bad[] = {
        "",
        " ",
        "+",
        "-1",
        "-0",
        "- 1",
        "abc",
        "1,5",
        "1.5 ",
        "1e",
        "1e+",
        "1e-",
        "inf",
        "nan",
        "0x10",
        "1..2",
        "++1",
        "1e5.5",
        "18446744073709551616", // one more than Units holds
        "1.8446744073709551616",
        "1e2147483648",  // the exponent one beyond what Exponent holds
        "10e2147483647", // the same after the trailing zero moves into it
        "0.1e-2147483648",
        "1e999999999999999999999999999",
    };
    for (const char* text : bad) {
        GridStep step{7, -3};
        EXPECT_FALSE(TextToGridStep(text, step)) << "'" << text << "'";
        EXPECT_TRUE(step == (GridStep{7, -3})) << "'" << text << "' changed the step";
    }
}

TEST(GridStepText, WritesWhatReadsBack) {
    const struct {
        GridStep step;
        const char* text;
    } cases[] = {
        {{1, 0}, "1"},
        {{0, 0}, "0"},
        {{0, -5}, "0"},
        {{1, -1}, "0.1"},
        {{25, -2}, "0.25"},
        {{125, -1}, "12.5"},
        {{1, 2}, "100"},
        {{10, 0}, "10"}, // as given, even when not the shortest form
        {{1, 20}, "100000000000000000000"},
        {{1, 21}, "1e21"},
        {{25, -8}, "0.00000025"},
        {{1, -7}, "0.0000001"},
        {{15, -10}, "1.5e-9"},
        {{MaxUnits, MaxExponent}, "1.8446744073709551615e2147483666"},
        {{1, MinExponent}, "1e-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GridStepText(c.step), c.text) << Show(c.step);
    }

    // Any step comes back from its text with the same value (leading and trailing zeros of
    // Units move into the exponent, as the reader drops them).
    std::mt19937_64 random(24);
    for (int i = 0; i < 20000; ++i) {
        GridStep step;
        step.Units = random() >> (random() % 64);
        step.Exponent =
            static_cast<std::int32_t>(random() % 2 == 0 ? random() % 61 - 30 : random());
        while (step.Units != 0 && step.Units % 10 == 0 && step.Exponent < MaxExponent) {
            step.Units /= 10;
            ++step.Exponent;
        }
        if (step.Units % 10 == 0 && step.Units != 0) {
            continue; // Exponent already at its largest: such a step has no normal form
        }
        const GridStep expected = step.Units == 0 ? GridStep{0, 0} : step;
        const std::string text = GridStepText(step);
        GridStep back{7, 7};
        ASSERT_TRUE(TextToGridStep(text, back)) << Show(step) << " as '" << text << "'";
        EXPECT_TRUE(back == expected)
            << Show(step) << " as '" << text << "' read as " << Show(back);
    }
}

using SpotRows = DefaultTables;

SweetSpot SpotAt(const TuningLimits& limits, double HTT) {
    SweetSpot spot;
    spot.HTT = HTT;
    spot.From = HTT;
    spot.To = HTT;
    spot.Point = OperatingPointAt(limits, HTT);
    return spot;
}

TEST_F(SpotRows, AreTheReadoutsTextsWithTheHTTToSet) {
    const SpotRowTexts row = SpotRowTextsFor(1, SpotAt(limits, 250), ".");
    EXPECT_EQ(row.Rank, "1");
    EXPECT_EQ(row.HTT, "250");
    EXPECT_EQ(row.CPU, "2250.0 (multiplier 9.0)");
    EXPECT_EQ(row.Mem, "250.0 (ratio 1:1 or 200MHz)");
    EXPECT_EQ(row.LDT, "1000.0 (multiplier 4.0)");

    // The separator goes into every number; the HTT keeps every digit it needs (the readout
    // would show 290.0).
    double HTT = 0;
    ASSERT_TRUE(TextToNumber("290.0000000000001", HTT));
    const SpotRowTexts comma = SpotRowTextsFor(12, SpotAt(limits, HTT), ",");
    EXPECT_EQ(comma.Rank, "12");
    EXPECT_EQ(comma.HTT, "290,0000000000001");
    EXPECT_EQ(comma.CPU, "2175,0 (multiplier 7,5)");
    EXPECT_EQ(comma.Mem, "241,7 (ratio 5:6 or 166MHz)");
    EXPECT_EQ(comma.LDT, "870,0 (multiplier 3,0)");
    EXPECT_EQ(SpotRowTextsFor(1, SpotAt(limits, 250.1), ",").HTT, "250,1");
    // The shortest digits of this HTT, 257.368192364235, read back in a field as the double
    // below it (the field rounds to extended precision first), so the text takes a digit more.
    EXPECT_EQ(SpotRowTextsFor(1, SpotAt(limits, 0x1.015e41dad306bp+8), ",").HTT,
              "257,36819236423497");

    // No memory ratio and no LDT multiplier.
    std::fill(std::begin(RatioEnabled), std::end(RatioEnabled), false);
    std::fill(std::begin(LDTMultEnabled), std::end(LDTMultEnabled), false);
    const SpotRowTexts none = SpotRowTextsFor(2, SpotAt(limits, 250), ".");
    EXPECT_EQ(none.CPU, "-1.0 (no multiplier)");
    EXPECT_EQ(none.Mem, "-1.0 (no ratio)");
    EXPECT_EQ(none.LDT, "-1.0 (no multiplier)");
}

TEST_F(SpotRows, TheHTTReadsBackInAField) {
    std::mt19937_64 random(2024);
    std::uniform_real_distribution<double> plain(-1000, 1000);
    int longer = 0;
    for (int i = 0; i < 200000; ++i) {
        // Doubles of every magnitude and HTTs as the grid makes them.
        double HTT = 0;
        switch (i % 3) {
        case 0:
            HTT = BitCast<double>(random());
            break;
        case 1:
            HTT = plain(random);
            break;
        default:
            HTT = static_cast<double>(random() % 100000) / 10;
        }
        if (!std::isfinite(HTT)) {
            continue;
        }
        SweetSpot spot;
        spot.HTT = HTT;
        const std::string text = SpotRowTextsFor(1, spot, ".").HTT;
        double back = 0;
        ASSERT_TRUE(TextToNumber(text, back)) << text;
        ASSERT_EQ(BitCast<std::uint64_t>(back), BitCast<std::uint64_t>(HTT)) << text;
        // The shortest digits where the field reads them back, else more digits.
        const std::string shortest = ShortestText(HTT);
        if (TextToNumber(shortest, back) &&
            BitCast<std::uint64_t>(back) == BitCast<std::uint64_t>(HTT)) {
            ASSERT_EQ(text, shortest);
        } else {
            ++longer;
        }
    }
    // Among these HTTs are some whose shortest digits the field reads as another double.
    EXPECT_GT(longer, 0);
}

TEST(SpotMessages, AreOneLineEach) {
    const std::string messages[] = {
        TooManySpansMessage(),
        SpotsRefusalMessage(SpotsRefusal::TooManyGridValues),
        SpotsRefusalMessage(SpotsRefusal::GridOutOfReach),
    };
    for (const std::string& message : messages) {
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    EXPECT_NE(messages[0].find("more than 1000000"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("10000000 grid values"), std::string::npos) << messages[1];
    EXPECT_NE(messages[0], messages[1]);
    EXPECT_NE(messages[1], messages[2]);
    EXPECT_EQ(SpotsRefusalMessage(SpotsRefusal::None), "");
}

} // namespace
} // namespace ratiowise
