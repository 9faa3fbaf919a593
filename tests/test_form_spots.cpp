// The sweet spots window without a toolkit: its menu action and layout table, the list it
// shows for the settings and the step, the selection that the main window marks over its
// chart, and the chart column nearest an HTT.
#include "TestFixtures.h"
#include "form/Layout.h"
#include "form/SpotList.h"
#include "form/Texts.h"
#include "model/ColumnAxis.h"
#include "model/OperatingPoint.h"
#include "model/Spans.h"
#include "model/SweetSpots.h"
#include "model/Tables.h"
#include "text/Readout.h"
#include "text/SpotTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ratiowise;
using namespace ratiowise::form;
using ratiowise::testing::StartLimits;

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameRow(const SpotRowTexts& a, const SpotRowTexts& b) {
    return a.Rank == b.Rank && a.HTT == b.HTT && a.CPU == b.CPU && a.Mem == b.Mem && a.LDT == b.LDT;
}

bool SameReadout(const ReadoutTexts& a, const ReadoutTexts& b) {
    return a.lblHTT == b.lblHTT && a.lblLDT == b.lblLDT && a.lblCPU == b.lblCPU &&
           a.lblMem == b.lblMem;
}

class SpotListTest : public ratiowise::testing::DefaultTables {};

// ---- the action and the layout ----

TEST(SpotsWindowTexts, TheActionsShortcutIsNoChartActionsAndSaysItsKeys) {
    EXPECT_STREQ(SpotsAction.name, "actSweetSpots");
    EXPECT_STREQ(SpotsAction.text, "Sweet spots\u2026");
    EXPECT_GT(std::strlen(SpotsAction.description), 0u);
    const Shortcut& keys = SpotsAction.shortcut;
    std::string text = keys.control ? "Ctrl+" : "";
    text += keys.shift ? "Shift+" : "";
    text += keys.key;
    EXPECT_EQ(text, keys.text);
    for (const ChartActionInfo& info : ChartActions) {
        EXPECT_STRNE(info.name, SpotsAction.name);
        EXPECT_FALSE(info.shortcut.control == keys.control && info.shortcut.shift == keys.shift &&
                     info.shortcut.key == keys.key)
            << info.name << " has " << info.shortcut.text;
    }
    EXPECT_STREQ(SpotsWindowTitle, "Sweet spots");
}

TEST(SpotsWindowLayout, ComponentsLieInsideTheWindowWithoutOverlapAndGrowWithIt) {
    std::set<std::string> names;
    for (const SpotsComponent& c : SpotsLayout) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        // Named for assistive technology, except the status line, which its text names.
        if (c.kind == SpotsKind::Status) {
            EXPECT_EQ(c.accessible, nullptr);
        } else {
            ASSERT_NE(c.accessible, nullptr) << c.name;
            EXPECT_GT(std::strlen(c.accessible), 0u) << c.name;
        }
        EXPECT_EQ(SpotsIndexOf(c.name), static_cast<int>(&c - SpotsLayout.data()));
    }
    EXPECT_EQ(names, (std::set<std::string>{"lblStep", "editStep", "lvSpots", "lblSpotsStatus"}));
    EXPECT_EQ(SpotsIndexOf("nothing"), -1);
    // The step field comes before the list: the order of the table is the tab order.
    EXPECT_LT(SpotsIndexOf("editStep"), SpotsIndexOf("lvSpots"));
    const SpotsComponent& field = SpotsLayout[SpotsIndexOf("editStep")];
    EXPECT_EQ(field.kind, SpotsKind::Field);
    EXPECT_STREQ(field.text, DefaultStepText);
    EXPECT_STREQ(DefaultStepText, "1");
    // The caption names the field for assistive technology.
    EXPECT_STREQ(SpotsLayout[SpotsIndexOf("lblStep")].text, field.accessible);

    // At the opening size, at a larger one and at one below the least (which counts as the
    // least): inside the client area, the field, list and status one below the other.
    const int sizes[][2] = {{SpotsClientWidth, SpotsClientHeight}, {1000, 700}, {100, 50}};
    for (const auto& size : sizes) {
        const int width = std::max(size[0], SpotsClientWidth);
        const int height = std::max(size[1], SpotsClientHeight);
        const Rect step = SpotsPlace(field, size[0], size[1]);
        const Rect list = SpotsPlace(SpotsLayout[SpotsIndexOf("lvSpots")], size[0], size[1]);
        const Rect status =
            SpotsPlace(SpotsLayout[SpotsIndexOf("lblSpotsStatus")], size[0], size[1]);
        for (const Rect& r : {step, list, status}) {
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.left + r.width, width) << size[0];
            EXPECT_LE(r.top + r.height, height) << size[1];
        }
        EXPECT_LE(step.top + step.height, list.top);
        EXPECT_LE(list.top + list.height, status.top);
        // The list and the status keep 8 pixels from the right and the bottom edge.
        EXPECT_EQ(list.left + list.width, width - 8);
        EXPECT_EQ(status.top + status.height, height - 8);
        EXPECT_EQ(step, (Rect{field.left, field.top, field.width, field.height}));
    }
}

TEST(SpotsWindowLayout, TheColumnsFitTheListBesideAScrollBar) {
    const char* headers[] = {"Rank", "HTT", "CPU", "Memory", "LDT"};
    int total = 0;
    for (int k = 0; k < SpotsColumnCount; ++k) {
        EXPECT_STREQ(SpotsColumns[k].header, headers[k]);
        EXPECT_GT(SpotsColumns[k].width, 0);
        total += SpotsColumns[k].width;
    }
    // A frame of two pixels on each side and a scroll bar of up to 20.
    EXPECT_LE(total + 4 + 20, SpotsLayout[SpotsIndexOf("lvSpots")].width);

    const SpotRowTexts row{"1", "250.1", "2250.0 (multiplier 9.0)", "250.0 (ratio 1:1 or 200MHz)",
                           "1000.0 (multiplier 4.0)"};
    EXPECT_EQ(SpotsCell(row, 0), "1");
    EXPECT_EQ(SpotsCell(row, 1), "250.1");
    EXPECT_EQ(SpotsCell(row, 2), row.CPU);
    EXPECT_EQ(SpotsCell(row, 3), row.Mem);
    EXPECT_EQ(SpotsCell(row, 4), row.LDT);
}

// ---- the list ----

// The spots as the core ranks them for the settings' range and a step: what
// ratiowise-cli spots --count 0 lists without --from and --to.
std::vector<SweetSpot> CoreSpots(const TuningLimits& limits, const GridStep& step) {
    std::vector<Span> spans;
    EXPECT_TRUE(CutIntoSpans(limits, limits.HTTMin, limits.HTTMax, spans));
    std::vector<SweetSpot> spots;
    EXPECT_EQ(RankSweetSpots(limits, spans, limits.HTTMin, limits.HTTMax, step, spots),
              SpotsRefusal::None);
    return spots;
}

TEST_F(SpotListTest, RowsAreTheCoresSpotsOverTheSettingsRangeOnTheStepsGrid) {
    struct Case {
        const char* name;
        TuningLimits limits;
        const char* step;
    };
    TuningLimits reversed = StartLimits();
    std::swap(reversed.HTTMin, reversed.HTTMax);
    TuningLimits wide = StartLimits();
    wide.HTTMin = 150;
    wide.HTTMax = 420;
    wide.CPUMin = 1800;
    wide.MemMin = 180;
    TuningLimits narrow = StartLimits();
    narrow.HTTMin = 249.5;
    narrow.HTTMax = 251.25;
    const Case cases[] = {
        {"defaults", StartLimits(), "1"},      {"tenths", StartLimits(), "0.1"},
        {"no grid", StartLimits(), "0"},       {"reversed range", reversed, "1"},
        {"wide, lower minimums", wide, "2.5"}, {"narrow", narrow, "0.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpotList list;
        ASSERT_TRUE(list.SetStepText(c.step));
        list.Update(c.limits);
        GridStep step;
        ASSERT_TRUE(TextToGridStep(c.step, step));
        const std::vector<SweetSpot> expected = CoreSpots(c.limits, step);
        ASSERT_EQ(list.Spots().size(), expected.size());
        EXPECT_EQ(list.Status(), expected.empty() ? NoSpotsStatus : "");
        const std::vector<SpotRowTexts> rows = list.Rows(",");
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(SameBits(list.Spots()[i].HTT, expected[i].HTT)) << i;
            EXPECT_TRUE(
                SameRow(rows[i], SpotRowTextsFor(static_cast<int>(i + 1), expected[i], ",")))
                << i;
            EXPECT_TRUE(SameRow(list.Row(i, ","), rows[i])) << i;
            EXPECT_EQ(rows[i].Rank, std::to_string(i + 1));
            // The HTT to set lies in its sweet part and in the settings' range, and the clocks
            // shown are the operating point there.
            const SweetSpot& spot = list.Spots()[i];
            EXPECT_LE(spot.From, spot.HTT);
            EXPECT_LE(spot.HTT, spot.To);
            EXPECT_GE(spot.HTT, std::min(c.limits.HTTMin, c.limits.HTTMax));
            EXPECT_LE(spot.HTT, std::max(c.limits.HTTMin, c.limits.HTTMax));
            const OperatingPoint point = OperatingPointAt(c.limits, spot.HTT);
            EXPECT_TRUE(SameBits(point.CPUClock, spot.Point.CPUClock));
            EXPECT_TRUE(SameBits(point.MemClock, spot.Point.MemClock));
            EXPECT_TRUE(SameBits(point.LDTClock, spot.Point.LDTClock));
        }
    }
    // The default settings have spots: the cases above are not all empty lists.
    SpotList defaults;
    defaults.Update(StartLimits());
    EXPECT_FALSE(defaults.Spots().empty());
    EXPECT_EQ(defaults.Status(), "");
}

TEST_F(SpotListTest, TheStepFieldsTextAndTheRefusalsShowInTheStatus) {
    SpotList list;
    EXPECT_EQ(list.Step().Units, 1u); // the default step, 1 MHz
    EXPECT_EQ(list.Step().Exponent, 0);
    list.Update(limits);
    const std::vector<SpotRowTexts> onWholeMHz = list.Rows(".");
    ASSERT_FALSE(onWholeMHz.empty());

    // An invalid text keeps the last step, and says so until a valid one is read.
    for (const char* text : {"abc", "-1", "1,5", "", "1e", "0x10"}) {
        SCOPED_TRACE(text);
        GridStep ignored;
        if (TextToGridStep(text, ignored)) {
            continue; // a text the step reader takes is no invalid step
        }
        EXPECT_FALSE(list.SetStepText(text));
        EXPECT_EQ(list.Status(), InvalidStepStatus);
        list.Update(limits);
        EXPECT_EQ(list.Status(), InvalidStepStatus);
        EXPECT_EQ(list.Step().Units, 1u);
        ASSERT_EQ(list.Rows(".").size(), onWholeMHz.size());
        EXPECT_TRUE(SameRow(list.Rows(".")[0], onWholeMHz[0]));
    }
    ASSERT_TRUE(list.SetStepText(" 0.5"));
    list.Update(limits);
    EXPECT_EQ(list.Status(), "");
    EXPECT_EQ(list.Step().Units, 5u);
    EXPECT_EQ(list.Step().Exponent, -1);

    // A grid of more values than the spots may take is refused with the core's message.
    ASSERT_TRUE(list.SetStepText("0.000001")); // 10^8 values from 200 to 300
    list.Update(limits);
    EXPECT_TRUE(list.Spots().empty());
    EXPECT_TRUE(list.Rows(".").empty());
    EXPECT_EQ(list.Status(), SpotsRefusalMessage(SpotsRefusal::TooManyGridValues));

    // Minimums that no HTT of the range meets: no spots, and the status says so.
    ASSERT_TRUE(list.SetStepText("1"));
    TuningLimits unreachable = limits;
    unreachable.CPUMin = 1e6;
    list.Update(unreachable);
    EXPECT_TRUE(list.Spots().empty());
    EXPECT_EQ(list.Status(), NoSpotsStatus);
    list.Update(limits);
    EXPECT_EQ(list.Rows(".").size(), onWholeMHz.size());
    EXPECT_EQ(list.Status(), "");
}

TEST_F(SpotListTest, AnUpdateFromTheSameInputsKeepsTheListAndAnyChangeRecomputesIt) {
    SpotList list;
    EXPECT_TRUE(list.Update(limits));
    const std::vector<SpotRowTexts> rows = list.Rows(".");
    EXPECT_FALSE(list.Update(limits)); // a resize: the same settings and sets
    ASSERT_EQ(list.Rows(".").size(), rows.size());

    // Each input of the list on its own: a setting, a ratio, an LDT multiplier, the step.
    TuningLimits lower = limits;
    lower.CPUMin = 2100;
    EXPECT_TRUE(list.Update(lower));
    EXPECT_FALSE(list.Update(lower));
    EXPECT_TRUE(list.Update(limits));
    RatioEnabled[1] = 1;
    EXPECT_TRUE(list.Update(limits));
    EXPECT_EQ(list.Spots().size(), CoreSpots(limits, GridStep{}).size());
    RatioEnabled[1] = 0;
    EXPECT_TRUE(list.Update(limits));
    LDTMultEnabled[0] = 1;
    EXPECT_TRUE(list.Update(limits));
    LDTMultEnabled[0] = 0;
    EXPECT_TRUE(list.Update(limits));
    ASSERT_TRUE(list.SetStepText("0.5"));
    EXPECT_TRUE(list.Update(limits));
    ASSERT_TRUE(list.SetStepText("0.50")); // the same decimal
    EXPECT_FALSE(list.Update(limits));
    ASSERT_TRUE(list.SetStepText("1"));
    EXPECT_TRUE(list.Update(limits));
    ASSERT_EQ(list.Rows(".").size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(SameRow(list.Rows(".")[i], rows[i])) << i;
    }

    // The status follows the step field also when the list stays as it is.
    EXPECT_FALSE(list.SetStepText("abc"));
    EXPECT_FALSE(list.Update(limits));
    EXPECT_EQ(list.Status(), InvalidStepStatus);
    ASSERT_TRUE(list.SetStepText("1"));
    EXPECT_FALSE(list.Update(limits));
    EXPECT_EQ(list.Status(), "");
}

TEST_F(SpotListTest, TheSelectionShowsItsSpotAndStaysOnItsHTTAcrossUpdates) {
    SpotList list;
    list.Update(limits);
    ASSERT_GE(list.Spots().size(), 2u);
    EXPECT_FALSE(list.Selected());
    EXPECT_FALSE(list.CursorHTT());
    EXPECT_FALSE(list.CursorReadout(","));

    list.Select(1);
    const double HTT = list.Spots()[1].HTT;
    ASSERT_TRUE(list.CursorHTT());
    EXPECT_TRUE(SameBits(*list.CursorHTT(), HTT));
    // The readout says what the readout says for that HTT.
    ASSERT_TRUE(list.CursorReadout(","));
    EXPECT_TRUE(
        SameReadout(*list.CursorReadout(","), ReadoutTextsFor(OperatingPointAt(limits, HTT), ",")));

    // The mouse takes the readout back; selecting the row again brings the line back.
    list.HideCursor();
    EXPECT_EQ(list.Selected(), std::optional<std::size_t>(1));
    EXPECT_FALSE(list.CursorHTT());
    EXPECT_FALSE(list.CursorReadout(","));
    list.Select(1);
    EXPECT_TRUE(list.CursorHTT());

    // The same settings again (a resize, a redraw): the same row, still shown.
    list.Update(limits);
    EXPECT_EQ(list.Selected(), std::optional<std::size_t>(1));
    EXPECT_TRUE(SameBits(*list.CursorHTT(), HTT));

    // Settings under which the spot lies elsewhere in the ranking or is gone.
    TuningLimits shifted = limits;
    shifted.HTTMin = HTT; // the spot's HTT stays inside the range
    list.Update(shifted);
    bool stillListed = false;
    for (const SweetSpot& spot : list.Spots()) {
        stillListed = stillListed || spot.HTT == HTT;
    }
    if (stillListed) {
        ASSERT_TRUE(list.Selected());
        EXPECT_TRUE(SameBits(list.Spots()[*list.Selected()].HTT, HTT));
        EXPECT_TRUE(SameBits(*list.CursorHTT(), HTT));
    } else {
        EXPECT_FALSE(list.Selected());
    }
    TuningLimits unreachable = limits;
    unreachable.CPUMin = 1e6;
    list.Update(unreachable);
    EXPECT_FALSE(list.Selected());
    EXPECT_FALSE(list.CursorHTT());
    // Back to a list with the HTT: the selection that was cleared stays cleared.
    list.Update(limits);
    EXPECT_FALSE(list.Selected());

    // Nothing, or a row past the end, clears the selection.
    list.Select(0);
    EXPECT_TRUE(list.CursorHTT());
    list.Select(list.Spots().size());
    EXPECT_FALSE(list.Selected());
    EXPECT_FALSE(list.CursorHTT());
    list.Select(0);
    list.Select(std::nullopt);
    EXPECT_FALSE(list.Selected());
}

// ---- the chart column of an HTT ----

// The nearest column by trying every one: the lowest of the nearest.
std::optional<std::int64_t> NearestByTrying(const TuningLimits& limits, double HTT,
                                            std::int32_t width) {
    const double first = ColumnToHTT(limits, 0, width);
    const double last = ColumnToHTT(limits, width - 1, width);
    if (std::isnan(HTT) || HTT < std::min(first, last) || HTT > std::max(first, last)) {
        return std::nullopt;
    }
    std::int64_t best = 0;
    long double bestDistance = std::numeric_limits<long double>::infinity();
    for (std::int64_t x = 0; x < width; ++x) {
        const long double distance =
            std::fabs(static_cast<long double>(ColumnToHTT(limits, x, width)) - HTT);
        if (distance < bestDistance) {
            best = x;
            bestDistance = distance;
        }
    }
    return best;
}

TEST(ColumnOfHTT, EveryColumnsOwnHTTGivesThatColumn) {
    TuningLimits reversed = StartLimits();
    std::swap(reversed.HTTMin, reversed.HTTMax);
    TuningLimits tiny = StartLimits(); // fewer doubles in the range than columns
    tiny.HTTMin = 250;
    tiny.HTTMax = std::nextafter(std::nextafter(250.0, 300.0), 300.0);
    for (const TuningLimits& limits : {StartLimits(), reversed}) {
        for (const std::int32_t width : {2, 3, 559, 1920}) {
            for (std::int64_t x = 0; x < width; ++x) {
                ASSERT_EQ(ColumnOfHTT(limits, ColumnToHTT(limits, x, width), width),
                          std::optional<std::int64_t>(x))
                    << "width " << width << " x " << x << " HTTMin " << limits.HTTMin;
            }
        }
    }
    // Where neighbouring columns share an HTT, the first of them.
    const std::int32_t width = 100;
    for (std::int64_t x = 0; x < width; ++x) {
        const double HTT = ColumnToHTT(tiny, x, width);
        const std::optional<std::int64_t> column = ColumnOfHTT(tiny, HTT, width);
        ASSERT_TRUE(column);
        EXPECT_LE(*column, x);
        EXPECT_TRUE(SameBits(ColumnToHTT(tiny, *column, width), HTT));
        EXPECT_TRUE(*column == 0 || ColumnToHTT(tiny, *column - 1, width) != HTT);
    }
    // A chart on a range of one HTT: its first column.
    TuningLimits point = StartLimits();
    point.HTTMax = point.HTTMin;
    EXPECT_EQ(ColumnOfHTT(point, point.HTTMin, 559), std::optional<std::int64_t>(0));
}

TEST(ColumnOfHTT, AnHTTBetweenColumnsGoesToTheNearestAndNothingOutsideTheChart) {
    std::mt19937_64 random(24);
    TuningLimits reversed = StartLimits();
    std::swap(reversed.HTTMin, reversed.HTTMax);
    for (const TuningLimits& limits : {StartLimits(), reversed}) {
        for (const std::int32_t width : {2, 7, 371}) {
            std::uniform_real_distribution<double> inRange(std::min(limits.HTTMin, limits.HTTMax),
                                                           std::max(limits.HTTMin, limits.HTTMax));
            for (int k = 0; k < 300; ++k) {
                const double HTT = inRange(random);
                ASSERT_EQ(ColumnOfHTT(limits, HTT, width), NearestByTrying(limits, HTT, width))
                    << HTT << " width " << width;
            }
        }
        // Half-way between the two columns of the narrowest chart (250 exactly): the lower.
        EXPECT_EQ(ColumnOfHTT(limits, 250, 2), std::optional<std::int64_t>(0));
    }
    const TuningLimits limits = StartLimits();
    struct Outside {
        double HTT;
        std::int32_t width;
    };
    const Outside outside[] = {
        {std::nextafter(200.0, 0.0), 559},
        {std::nextafter(300.0, 400.0), 559},
        {-250, 559},
        {std::numeric_limits<double>::infinity(), 559},
        {-std::numeric_limits<double>::infinity(), 559},
        {std::numeric_limits<double>::quiet_NaN(), 559},
        {250, 1}, // a chart narrower than two columns has no axis
        {200, 1},
        {250, 0},
        {250, -5},
    };
    for (const Outside& o : outside) {
        EXPECT_FALSE(ColumnOfHTT(limits, o.HTT, o.width)) << o.HTT << " width " << o.width;
    }
    // The ends themselves are columns; so is every HTT of the widest chart's range.
    const std::int32_t widest = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(ColumnOfHTT(limits, 200, widest), std::optional<std::int64_t>(0));
    EXPECT_EQ(ColumnOfHTT(limits, ColumnToHTT(limits, widest - 1, widest), widest),
              std::optional<std::int64_t>(widest - 1));
    const std::int64_t middle = widest / 3;
    EXPECT_EQ(ColumnOfHTT(limits, ColumnToHTT(limits, middle, widest), widest),
              std::optional<std::int64_t>(middle));
}

} // namespace
