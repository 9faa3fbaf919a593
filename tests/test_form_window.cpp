// The main window's behaviour without a toolkit: the settings pass and its one error box, the
// keys, the chart and what it offers to copy, the readout, the options' flags and the texts
// every face shows.
#include "chart/Chart.h"
#include "form/Layout.h"
#include "form/MainWindow.h"
#include "form/Texts.h"
#include "model/Tables.h"
#include "text/Readout.h"
#include "text/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ratiowise;
using namespace ratiowise::form;

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A window as a face has it after it was created: the first pass over the initial texts has
// run and the chart has the default area's size.
class FormWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEnabledFlags();
        const PassOutcome first = window.SettingsPass(InitialFieldTexts(), nullptr);
        ASSERT_TRUE(first.ok);
        window.ResizeChart(559, 424);
        window.Redraw();
    }
    void TearDown() override { ResetEnabledFlags(); }

    MainWindow window;
};

TEST_F(FormWindow, AGoodPassStoresEverythingRewritesTheMultiplierAndRedraws) {
    FieldTexts texts = InitialFieldTexts();
    texts[static_cast<int>(Field::CPUMin)] = "2100";
    texts[static_cast<int>(Field::MaxMult)] = "10.3"; // 20.6 half steps: 21, shown as 10.5
    int boxes = 0;
    const PassOutcome outcome =
        window.SettingsPass(texts, [&boxes](const std::string&) { ++boxes; });
    EXPECT_TRUE(outcome.ran);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.failedField, -1);
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(outcome.maxMultText, "10.5");
    EXPECT_TRUE(outcome.redraw);
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(window.Limits().CPUMin, 2100.0);
    EXPECT_EQ(window.Limits().MaxMultHalves, 21);
    EXPECT_FALSE(window.InSettingsPass());
}

// A bad text shows one box with its field's message; the fields before it are stored, it and
// the ones after keep their values.
TEST_F(FormWindow, ABadFieldShowsItsMessageOnceAndStopsThePass) {
    struct Case {
        Field bad;
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{Field::CPUMin, "", "Invalid CPU minimum"},
                          Case{Field::MaxMult, "ten", "Invalid maximum multiplier"},
                          Case{Field::MemGMin, "2,5", "Invalid memory graph minimum"},
                          Case{Field::HTTMax, "1e99999", "Invalid HTT maximum"}}) {
        SCOPED_TRACE(c.message);
        window.SettingsPass(InitialFieldTexts(), nullptr);
        const TuningLimits before = window.Limits();
        FieldTexts texts;
        for (int k = 0; k < FieldCount; ++k) {
            texts[k] = "7"; // a number in every other field
        }
        const int bad = static_cast<int>(c.bad);
        texts[bad] = c.text;
        std::vector<std::string> shown;
        const PassOutcome outcome = window.SettingsPass(texts, [&](const std::string& message) {
            EXPECT_TRUE(window.InSettingsPass()); // the box is open inside the pass
            shown.push_back(message);
        });
        EXPECT_TRUE(outcome.ran);
        EXPECT_FALSE(outcome.ok);
        EXPECT_FALSE(outcome.redraw);
        EXPECT_EQ(outcome.failedField, bad);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.maxMultText, "");
        EXPECT_EQ(shown, std::vector<std::string>{c.message});
        EXPECT_FALSE(window.InSettingsPass());
        for (int k = 0; k < FieldCount; ++k) {
            const SettingMember setting = FieldSettings[k];
            if (setting == nullptr) {
                continue;
            }
            const double expected = k < bad ? 7.0 : before.*setting;
            EXPECT_TRUE(SameBits(window.Limits().*setting, expected)) << Fields[k].editName;
        }
        EXPECT_EQ(window.Limits().MaxMultHalves, before.MaxMultHalves); // only a whole pass
    }
}

// The box takes the focus and gives it back: the field left that way (or any other focus
// change meanwhile) starts no pass, so the user sees one box, not a second behind it.
TEST_F(FormWindow, NoSecondPassWhileTheErrorBoxIsOpen) {
    FieldTexts bad = InitialFieldTexts();
    bad[0] = "x";
    FieldTexts good = InitialFieldTexts();
    good[0] = "1000";
    int boxes = 0;
    PassOutcome inner;
    const PassOutcome outer = window.SettingsPass(bad, [&](const std::string&) {
        ++boxes;
        inner = window.SettingsPass(good, [&](const std::string&) { ++boxes; });
        EXPECT_FALSE(inner.ran);
        window.SettingsPass(bad, [&](const std::string&) { ++boxes; });
    });
    EXPECT_TRUE(outer.ran);
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(inner.ok);
    EXPECT_FALSE(inner.redraw);
    EXPECT_EQ(window.Limits().CPUMin, 2200.0); // the inner pass stored nothing
    // Once the box is closed, the next pass runs again.
    EXPECT_TRUE(window.SettingsPass(good, nullptr).ok);
    EXPECT_EQ(window.Limits().CPUMin, 1000.0);
}

TEST(FormKeys, EnterPassesEscapeWritesBackOthersDoNothing) {
    EXPECT_EQ(ActionForKey(13), KeyAction::SettingsPass);
    EXPECT_EQ(ActionForKey(27), KeyAction::WriteBackTexts);
    for (const int key : {0, 9, 10, 32, 65, -13, 13 + 256, 27 * 2}) {
        EXPECT_EQ(ActionForKey(key), KeyAction::None) << key;
    }
    // The program never moves the focus after an error box.
    EXPECT_EQ(FocusAfter(PassTrigger::Enter), FocusAfterError::FieldOfEnter);
    EXPECT_EQ(FocusAfter(PassTrigger::FieldLeft), FocusAfterError::MovedTo);
}

// Escape writes the settings in use back, whatever the fields hold now: after a pass that
// stopped half-way, the fields before the bad one show their new values.
TEST_F(FormWindow, EscapeWritesBackTheSettingsInUse) {
    EXPECT_EQ(window.EscapeTexts()[0], "2200");
    EXPECT_EQ(window.EscapeTexts()[static_cast<int>(Field::MaxMult)], "10.0");
    FieldTexts texts = InitialFieldTexts();
    texts[0] = "2250.5";
    texts[1] = "oops";
    window.SettingsPass(texts, [](const std::string&) {});
    const FieldTexts back = window.EscapeTexts();
    EXPECT_EQ(back[0], "2250.5");
    EXPECT_EQ(back[1], "2400");
    EXPECT_EQ(back, ratiowise::EscapeTexts(window.Limits()));
}

TEST_F(FormWindow, RedrawPaintsTheChartAtTheRastersSize) {
    EXPECT_TRUE(window.ChartDrawn());
    EXPECT_EQ(window.RedrawCount(), 1);
    Raster expected(559, 424);
    DrawChart(expected, 559, 424, window.Limits());
    ASSERT_EQ(window.Chart().Width(), 559);
    ASSERT_EQ(window.Chart().Height(), 424);
    EXPECT_EQ(std::memcmp(window.Chart().Pixels(), expected.Pixels(), 559 * 424 * 4), 0);

    // A new setting shows only after Redraw.
    FieldTexts texts = InitialFieldTexts();
    texts[static_cast<int>(Field::HTTMax)] = "250";
    ASSERT_TRUE(window.SettingsPass(texts, nullptr).redraw);
    EXPECT_EQ(std::memcmp(window.Chart().Pixels(), expected.Pixels(), 559 * 424 * 4), 0);
    window.Redraw();
    EXPECT_EQ(window.RedrawCount(), 2);
    EXPECT_NE(std::memcmp(window.Chart().Pixels(), expected.Pixels(), 559 * 424 * 4), 0);
}

// An area narrower than two columns (or without a row) is shown plain silver: nothing is
// drawn, read, copied or saved, though Redraw still counts.
TEST_F(FormWindow, ANarrowAreaHasNoChartNoReadoutAndNoActions) {
    struct Case {
        std::int32_t width, height;
        bool drawn;
    };
    for (const Case& c : {Case{0, 0, false}, Case{1, 424, false}, Case{-5, -5, false},
                          Case{2, 0, false}, Case{2, 1, true}, Case{3, 2, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        window.ResizeChart(c.width, c.height);
        EXPECT_GE(window.Chart().Width(), 0);
        EXPECT_GE(window.Chart().Height(), 0);
        const int before = window.RedrawCount();
        window.Redraw();
        EXPECT_EQ(window.RedrawCount(), before + 1);
        EXPECT_EQ(window.ChartDrawn(), c.drawn);
        EXPECT_EQ(window.ReadoutAt(0, ".").has_value(), c.width >= 2);
    }
}

TEST_F(FormWindow, ReadoutForADevicePixelColumn) {
    window.ResizeChart(101, 50);
    const auto texts = window.ReadoutAt(90, ".");
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->lblHTT, "HTT = 290.0");
    EXPECT_EQ(texts->lblLDT, "LDT = 870.0 (multiplier 3.0)");
    EXPECT_EQ(texts->lblCPU, "CPU = 2175.0 (multiplier 7.5)");
    EXPECT_EQ(texts->lblMem, "Mem = 241.7 (ratio 5:6 or 166MHz)");
    EXPECT_EQ(window.ReadoutAt(90, ",")->lblHTT, "HTT = 290,0");
    // Columns off the chart read on along the same scale.
    EXPECT_EQ(window.ReadoutAt(-10, ".")->lblHTT, "HTT = 190.0");
}

TEST_F(FormWindow, CopyTableIsTheCommandLinesTableForTheChartsWidth) {
    window.ResizeChart(7, 30);
    const std::string csv = window.TableCsv(",");
    EXPECT_EQ(csv, ratiowise::TableCsv(window.Limits(), 7, ","));
    EXPECT_EQ(csv.rfind(TableCsvHeader(), 0), 0u);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 8);
}

// A tick writes its flag at once; the next redraw shows it.
TEST_F(FormWindow, OptionTicksWriteTheEnabledFlags) {
    for (const Column column : {Column::Ratios, Column::LDTMults}) {
        const int count = ColumnOf(column).count;
        for (int k = 0; k < count; ++k) {
            const unsigned char* flags = column == Column::Ratios ? RatioEnabled : LDTMultEnabled;
            EXPECT_EQ(OptionFlag(column, k), flags[k] != 0);
            EXPECT_TRUE(SetOptionFlag(column, k, !OptionFlag(column, k)));
            EXPECT_EQ(OptionFlag(column, k), flags[k] != 0);
        }
        EXPECT_FALSE(SetOptionFlag(column, -1, true));
        EXPECT_FALSE(SetOptionFlag(column, count, true));
        EXPECT_FALSE(OptionFlag(column, count));
    }
    ResetEnabledFlags();
    Raster before(559, 424);
    DrawChart(before, 559, 424, window.Limits());
    for (int k = 0; k < LDTMultCount; ++k) {
        SetOptionFlag(Column::LDTMults, k, k == 0); // only the lowest LDT multiplier
    }
    window.Redraw();
    EXPECT_NE(std::memcmp(window.Chart().Pixels(), before.Pixels(), 559 * 424 * 4), 0);
}

TEST(FormTexts, ChartActions) {
    EXPECT_STREQ(InfoOf(ChartAction::CopyChart).text, "Copy chart");
    EXPECT_STREQ(InfoOf(ChartAction::SaveChart).text, "Save chart as\u2026");
    EXPECT_STREQ(InfoOf(ChartAction::CopyTable).text, "Copy table");
    std::set<std::string> shortcuts;
    std::set<std::string> names;
    for (const ChartActionInfo& info : ChartActions) {
        EXPECT_TRUE(info.shortcut.control) << info.name;
        names.insert(info.name);
        // The text says the keys the flags say.
        std::string text = "Ctrl+";
        text += info.shortcut.shift ? "Shift+" : "";
        text += info.shortcut.key;
        EXPECT_EQ(text, info.shortcut.text);
        shortcuts.insert(text);
        EXPECT_GT(std::strlen(info.description), 0u);
    }
    EXPECT_EQ(shortcuts, (std::set<std::string>{"Ctrl+C", "Ctrl+S", "Ctrl+Shift+C"}));
    EXPECT_EQ(names, (std::set<std::string>{"actCopyChart", "actSaveChart", "actCopyTable"}));
    EXPECT_EQ(SaveErrorMessage("C:\\charts\\a.png", "Access is denied."),
              "Cannot save the chart as \"C:\\charts\\a.png\": Access is denied.");
}

TEST(FormTexts, AccessibleNamesAndTheFieldsCaptions) {
    ASSERT_NE(AccessibleFor("Image1"), nullptr);
    EXPECT_STREQ(AccessibleFor("Image1")->name, "Chart");
    EXPECT_STREQ(AccessibleFor("Panel2")->name, "Settings");
    EXPECT_EQ(AccessibleFor("lblHTT")->name, nullptr); // named by its text, the value
    EXPECT_EQ(AccessibleFor("editCPUMin"), nullptr);
    for (const AccessibleInfo& info : AccessibleTexts) {
        EXPECT_GE(IndexOf(info.component), 0) << info.component;
    }
    EXPECT_EQ(FieldAccessibleName(0), "CPU Min");
    EXPECT_EQ(FieldAccessibleName(static_cast<int>(Field::MaxMult)), "CPU Maximum multiplier");
    EXPECT_EQ(FieldAccessibleName(static_cast<int>(Field::HTTMax)), "HTT Graph max");
    EXPECT_EQ(FieldAccessibleName(FieldCount), "");
    // Each field's caption label shows the field's caption and lies on its row, left of it.
    for (int k = 0; k < FieldCount; ++k) {
        SCOPED_TRACE(Fields[k].editName);
        const int row = FieldCaptionLabel(k);
        ASSERT_GE(row, 0);
        const Component& label = MainLayout[static_cast<std::size_t>(row)];
        const Component& field = MainLayout[static_cast<std::size_t>(FieldComponent(k))];
        EXPECT_STREQ(label.text, Fields[k].caption);
        EXPECT_LT(label.left, field.left);
        EXPECT_GE(label.top, field.top - 2);
        EXPECT_LT(label.top, field.top + field.height);
    }
    EXPECT_EQ(FieldCaptionLabel(-1), -1);
}

} // namespace
