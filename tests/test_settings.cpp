// The settings pass over the twelve field texts, and the texts Escape writes back.
#include "TestFixtures.h"
#include "text/Settings.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace ratiowise {
namespace {

// Limits that differ from everything the tests type, so a stored field shows.
TuningLimits Previous() {
    // The twelve values are all different and none equals what Texts() stores for its field, so an
    // untouched field and a value stored in the wrong field both show up.
    TuningLimits l;
    l.CPUMax = 1;
    l.CPUMin = 2;
    l.MemMax = 3;
    l.MemMin = 4;
    l.LDTMax = 5;
    l.LDTMin = 6;
    l.MaxMultHalves = 7;
    l.HTTMin = 8;
    l.HTTMax = 9;
    l.CPUGMin = 10;
    l.MemGMin = 11;
    l.LDTGMin = 12;
    return l;
}

// Returns one text per field in pass order, 100 plus the index except for the maximum multiplier
// at index 3, so a mix-up between fields changes a checked number. With badField from 0 to 11 that
// one text becomes "abc", which is not a number; the default of -1 leaves them all good.
FieldTexts Texts(int badField = -1) {
    FieldTexts t = {"100", "101", "102", "10.5", "104", "105",
                    "106", "107", "108", "109",  "110", "111"};
    if (badField >= 0) {
        t[badField] = "abc";
    }
    return t;
}

TEST(SettingsPass, AllGoodStoresEveryField) {
    TuningLimits l = Previous();
    const SettingsPassResult r = RunSettingsPass(Texts(), l);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.failedField, -1);
    EXPECT_EQ(l.CPUMin, 100);
    EXPECT_EQ(l.CPUMax, 101);
    EXPECT_EQ(l.CPUGMin, 102);
    // The multiplier is stored in half steps: 10.5 * 2 = 21.
    EXPECT_EQ(l.MaxMultHalves, 21);
    EXPECT_EQ(r.maxMultText, "10.5");
    EXPECT_EQ(l.MemMin, 104);
    EXPECT_EQ(l.MemMax, 105);
    EXPECT_EQ(l.MemGMin, 106);
    EXPECT_EQ(l.LDTMin, 107);
    EXPECT_EQ(l.LDTMax, 108);
    EXPECT_EQ(l.LDTGMin, 109);
    EXPECT_EQ(l.HTTMin, 110);
    EXPECT_EQ(l.HTTMax, 111);
}

// The pass stops at the first bad field: the fields before it hold their new values, that
// field and the later ones keep the old, and MaxMultHalves is never touched by a failed pass.
TEST(SettingsPass, PartialStoreAtEachFailingField) {
    // The loop also makes the maximum multiplier, index 3, the bad field; the fields after it must
    // then keep their old values too.
    for (int bad = 0; bad < FieldCount; ++bad) {
        TuningLimits l = Previous();
        const SettingsPassResult r = RunSettingsPass(Texts(bad), l);
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.failedField, bad);
        const TuningLimits old = Previous();
        // Compares a field's pass index with the bad one. With bad = 4, CPUGMin at index 2 must
        // hold the new 102, while MemMin at index 4 must still hold the old 4. The parameters are
        // doubles so that one lambda serves fields of different number types.
        const auto expect = [&](Field f, double stored, double oldValue, double newValue) {
            const int i = static_cast<int>(f);
            EXPECT_EQ(stored, i < bad ? newValue : oldValue)
                << InfoOf(f).editName << " with " << Fields[bad].editName << " bad";
        };
        expect(Field::CPUMin, l.CPUMin, old.CPUMin, 100);
        expect(Field::CPUMax, l.CPUMax, old.CPUMax, 101);
        expect(Field::CPUGMin, l.CPUGMin, old.CPUGMin, 102);
        expect(Field::MemMin, l.MemMin, old.MemMin, 104);
        expect(Field::MemMax, l.MemMax, old.MemMax, 105);
        expect(Field::MemGMin, l.MemGMin, old.MemGMin, 106);
        expect(Field::LDTMin, l.LDTMin, old.LDTMin, 107);
        expect(Field::LDTMax, l.LDTMax, old.LDTMax, 108);
        expect(Field::LDTGMin, l.LDTGMin, old.LDTGMin, 109);
        expect(Field::HTTMin, l.HTTMin, old.HTTMin, 110);
        expect(Field::HTTMax, l.HTTMax, old.HTTMax, 111);
        // Checked apart from the others because its store does not follow the index rule. With bad
        // = 5 the text "10.5" at index 3 has already been passed, yet the value must still be 7
        // and not 21.
        EXPECT_EQ(l.MaxMultHalves, old.MaxMultHalves);
    }
}

// MemMin has index 4 and HTTMax index 11, so the message must be the one for MemMin, whatever
// order the texts were changed in. It also shows that a comma is not taken as a decimal separator
// here.
TEST(SettingsPass, FirstBadFieldInPassOrderWins) {
    FieldTexts t = Texts();
    t[static_cast<int>(Field::HTTMax)] = "";
    t[static_cast<int>(Field::MemMin)] = "1,5";
    TuningLimits l = Previous();
    const SettingsPassResult r = RunSettingsPass(t, l);
    ASSERT_FALSE(r.ok);
    EXPECT_STREQ(Fields[r.failedField].message, "Invalid memory minimum");
}

TEST(SettingsPass, MessagesInPassOrder) {
    const char* expected[] = {
        "Invalid CPU minimum",          "Invalid CPU maximum",    "Invalid CPU graph minimum",
        "Invalid maximum multiplier",   "Invalid memory minimum", "Invalid memory maximum",
        "Invalid memory graph minimum", "Invalid LDT minimum",    "Invalid LDT maximum",
        "Invalid LDT graph minimum",    "Invalid HTT minimum",    "Invalid HTT maximum",
    };
    // The position in the Fields table is the pass order, so moving an entry there changes which
    // error is reported first and fails here.
    for (int i = 0; i < FieldCount; ++i) {
        EXPECT_STREQ(Fields[i].message, expected[i]);
    }
}

TEST(SettingsPass, MaximumMultiplierInHalfSteps) {
    struct Row {
        const char* text;
        std::int32_t halves;
        const char* rewritten;
    };
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    // The text's value is doubled and rounded to a whole number, with ties going to the even one:
    // 10.25 gives 20.5 and then 20, while 10.75 gives 21.5 and then 22. Results outside the int32
    // range are clamped to its ends: 1073741823.75 doubles to 2147483647.5, which rounds past the
    // maximum. A text too small for a double, such as 1e-400, counts as zero and is not an error.
    // The rewritten text is half of the stored number, so 21 comes back as "10.5".
    const Row rows[] = {
        {"10.0", 20, "10.0"},
        {"10.25", 20, "10.0"},
        {"10.3", 21, "10.5"},
        {"10.75", 22, "11.0"},
        {"24.5", 49, "24.5"},
        {"0.25", 0, "0.0"},
        {"0.75", 2, "1.0"},
        {"-3.25", -6, "-3.0"},
        {"1e300", highest, "1.074E9"},
        {"-1e300", lowest, "-1.074E9"},
        {"1073741823.75", highest, "1.074E9"},
        {"1e-400", 0, "0.0"},
    };
    for (const Row& row : rows) {
        // The other eleven fields keep their good initial texts, so the multiplier alone decides
        // the result.
        FieldTexts t = InitialFieldTexts();
        t[static_cast<int>(Field::MaxMult)] = row.text;
        TuningLimits l;
        const SettingsPassResult r = RunSettingsPass(t, l);
        ASSERT_TRUE(r.ok) << row.text;
        EXPECT_EQ(l.MaxMultHalves, row.halves) << row.text;
        EXPECT_EQ(r.maxMultText, row.rewritten) << row.text;
    }
}

// The fields' initial texts give the limits the program starts with, and so does the fixture
// that the tests of the model and the chart start from.
TEST(SettingsPass, StartValues) {
    // Inside this namespace, testing finds ratiowise::testing before the global namespace of
    // GoogleTest.
    for (const TuningLimits& limits : {DefaultTuningLimits(), testing::StartLimits()}) {
        // Maximum comes before minimum in each pair, and got must list its fields in the same
        // order.
        const double expected[] = {2400, 2200, 260, 240, 1000, 800};
        const double got[] = {limits.CPUMax, limits.CPUMin, limits.MemMax,
                              limits.MemMin, limits.LDTMax, limits.LDTMin};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(got[i], expected[i]) << i;
        }
        EXPECT_EQ(limits.MaxMultHalves, 20);
        EXPECT_EQ(limits.HTTMin, 200);
        EXPECT_EQ(limits.HTTMax, 300);
        EXPECT_EQ(limits.CPUGMin, 2050);
        EXPECT_EQ(limits.MemGMin, 200);
        EXPECT_EQ(limits.LDTGMin, 600);
    }
}

TEST(SettingsPass, EscapeWritesTheStoredSettingsBack) {
    // Formatting the default limits must give the initial texts character for character, so Escape
    // without any edits leaves the fields looking the same.
    EXPECT_EQ(EscapeTexts(DefaultTuningLimits()), InitialFieldTexts());

    FieldTexts t = InitialFieldTexts();
    // Each text is accepted by the pass but is not in the form Escape writes, so the checks below
    // show that the texts come from the stored numbers and not from what was typed: leading spaces
    // and trailing zeros disappear, "." reads as 0, and very small or large values get an E
    // exponent.
    t[static_cast<int>(Field::CPUMin)] = "  2200";
    t[static_cast<int>(Field::CPUMax)] = "2.5e3";
    t[static_cast<int>(Field::MemMin)] = "2.50";
    t[static_cast<int>(Field::MemGMin)] = ".";
    t[static_cast<int>(Field::LDTGMin)] = "-0.00001";
    t[static_cast<int>(Field::HTTMax)] = "1e300";
    TuningLimits l;
    ASSERT_TRUE(RunSettingsPass(t, l).ok);
    const FieldTexts back = EscapeTexts(l);
    EXPECT_EQ(back[static_cast<int>(Field::CPUMin)], "2200");
    EXPECT_EQ(back[static_cast<int>(Field::CPUMax)], "2500");
    EXPECT_EQ(back[static_cast<int>(Field::MemMin)], "2.5");
    EXPECT_EQ(back[static_cast<int>(Field::MemGMin)], "0");
    EXPECT_EQ(back[static_cast<int>(Field::LDTGMin)], "-1E-5");
    EXPECT_EQ(back[static_cast<int>(Field::HTTMax)], "1E300");
    // The multiplier keeps its one decimal even when whole, unlike the plain limits, where 2200
    // has none.
    EXPECT_EQ(back[static_cast<int>(Field::MaxMult)], "10.0");
}

// The flags' text of the command line and the link: read back to the same flags, and nothing
// changed by a text of the wrong length or with another character.
TEST(EnabledFlags, TextRoundTripsAndBadTextsChangeNothing) {
    unsigned char flags[8] = {1, 0, 1, 0, 0, 1, 0, 1};
    EXPECT_EQ(EnabledFlagsText(flags, 8), "10100101");
    // This text is the exact opposite of the starting flags, so a flag that was not written would
    // show in the next check.
    ASSERT_TRUE(ReadEnabledFlags("01011010", flags, 8));
    EXPECT_EQ(EnabledFlagsText(flags, 8), "01011010");
    for (const char* bad : {"", "0101101", "010110100", "0101101x", "0101 010", "2101101"}) {
        EXPECT_FALSE(ReadEnabledFlags(bad, flags, 8)) << "'" << bad << "'";
        // The array carries over from one bad text to the next, so each pass compares with the
        // last text that was accepted.
        EXPECT_EQ(EnabledFlagsText(flags, 8), "01011010") << "'" << bad << "'";
    }
    // Any nonzero flag counts as enabled.
    const unsigned char nonzero[2] = {7, 0};
    EXPECT_EQ(EnabledFlagsText(nonzero, 2), "10");
}

} // namespace
} // namespace ratiowise
