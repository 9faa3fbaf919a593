// The windows' layout table, checked without a toolkit: every face builds its controls from it,
// so a wrong name, a lost tab stop or a control outside its parent shows in every window.
#include "form/Layout.h"
#include "model/Tables.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace {

using namespace ratiowise;
using namespace ratiowise::form;

TEST(FormLayout, NamesAreUniqueAndFieldsMatchTheSettingsPass) {
    std::set<std::string> names;
    int fields = 0;
    for (const Component& c : MainLayout) {
        ASSERT_NE(c.name, nullptr);
        EXPECT_TRUE(names.insert(c.name).second) << "twice: " << c.name;
        if (c.kind == Kind::Field) {
            ++fields;
            ASSERT_GE(c.field, 0) << c.name;
            ASSERT_LT(c.field, FieldCount) << c.name;
            // The field's name and initial text are the settings pass's own.
            EXPECT_STREQ(c.name, Fields[c.field].editName);
            EXPECT_STREQ(c.text, Fields[c.field].initialText) << c.name;
            EXPECT_EQ(c.face, Face::Control) << c.name;
        } else {
            EXPECT_EQ(c.field, -1) << c.name;
        }
    }
    EXPECT_EQ(fields, FieldCount);
    EXPECT_EQ(names.size(), static_cast<std::size_t>(ComponentCount));

    EXPECT_EQ(&ComponentNamed("editMaxMult"), &MainLayout[34]);
    EXPECT_EQ(IndexOf("Image1"), 0);
    EXPECT_EQ(IndexOf("Button1"), ComponentCount - 1);
    EXPECT_EQ(IndexOf("XPManifest1"), -1); // design-time only: no component of the window
#ifndef __EMSCRIPTEN__ // the WebAssembly build catches no exceptions: a throw ends the program
    EXPECT_THROW(ComponentNamed("nothing"), std::out_of_range);
#endif
}

TEST(FormLayout, TabRunsThroughTheFieldsInPassOrderThenTheButton) {
    const auto sequence = TabSequence();
    for (int k = 0; k < FieldCount; ++k) {
        const Component& c = MainLayout[static_cast<std::size_t>(sequence[k])];
        EXPECT_EQ(c.kind, Kind::Field) << k;
        EXPECT_EQ(c.field, k);
        EXPECT_EQ(FieldComponent(k), sequence[k]);
    }
    EXPECT_STREQ(MainLayout[static_cast<std::size_t>(sequence[FieldCount])].name, "Button1");
    EXPECT_EQ(FieldComponent(-1), -1);
    EXPECT_EQ(FieldComponent(FieldCount), -1);
    // Nothing else takes the focus.
    int stops = 0;
    for (const Component& c : MainLayout) {
        stops += c.tabOrder >= 0 ? 1 : 0;
    }
    EXPECT_EQ(stops, TabStopCount);
}

TEST(FormLayout, EveryComponentLiesInsideItsParentAndPanelsComeFirst) {
    const AlignedParts parts = AlignedPanels(ClientWidth, ClientHeight);
    EXPECT_EQ(parts.readoutStrip, (Rect{0, 424, 688, 22}));
    EXPECT_EQ(parts.settingsPanel, (Rect{0, 0, 129, 424}));
    EXPECT_EQ(parts.chartArea, (Rect{129, 0, 559, 424}));
    // A window smaller than its panels leaves no negative extent.
    EXPECT_EQ(AlignedPanels(100, 10).chartArea, (Rect{129, 0, 0, 0}));
    EXPECT_EQ(AlignedPanels(100, 10).readoutStrip, (Rect{0, 0, 100, 22}));

    bool stripMade = false;
    bool panelMade = false;
    for (const Component& c : MainLayout) {
        if (c.kind == Kind::Panel || c.kind == Kind::ChartArea) {
            EXPECT_EQ(c.parent, Parent::Window) << c.name;
            stripMade = stripMade || std::string(c.name) == "Panel1";
            panelMade = panelMade || std::string(c.name) == "Panel2";
            continue;
        }
        const Rect parent =
            c.parent == Parent::ReadoutStrip ? parts.readoutStrip : parts.settingsPanel;
        EXPECT_TRUE(c.parent == Parent::ReadoutStrip ? stripMade : panelMade) << c.name;
        EXPECT_GE(c.left, 0) << c.name;
        EXPECT_GE(c.top, 0) << c.name;
        EXPECT_LE(c.left + c.width, parent.width) << c.name;
        EXPECT_LE(c.top + c.height, parent.height) << c.name;
        ASSERT_NE(c.text, nullptr) << c.name;
        if (c.kind == Kind::Readout) {
            EXPECT_EQ(c.top, 4) << c.name;
        }
    }
    // The group captions carry the curves' colours; every other caption the system's.
    EXPECT_EQ(ComponentNamed("Label1").colour, clRed);
    EXPECT_EQ(ComponentNamed("Label5").colour, clGreen);
    EXPECT_EQ(ComponentNamed("Label9").colour, clBlue);
    EXPECT_FALSE(ComponentNamed("Label13").colour.has_value());
}

// A panel shorter than the contents scrolls them by no more than the rows it lacks; the scroll
// bar lies clear of every control inside the frame; a control that takes the focus comes into
// view with a margin, the panel moving no further than it must.
TEST(FormLayout, ShortSettingsPanelScrollsItsContents) {
    const Rect bar = SettingsScrollBarRect(362);
    EXPECT_EQ(bar, (Rect{122, 1, 6, 360}));
    EXPECT_EQ(bar.left + bar.width, SettingsPanelWidth - PanelFrameWidth);
    for (const Component& c : MainLayout) {
        if (c.parent == Parent::SettingsPanel) {
            EXPECT_LT(c.left + c.width, bar.left) << c.name;
            EXPECT_LE(c.top + c.height, SettingsContentHeight - PanelFrameWidth) << c.name;
        }
    }
    EXPECT_EQ(SettingsScrollBarRect(1).height, 0);

    struct Range {
        int panelHeight, range;
    };
    for (const Range r : {Range{424, 0}, Range{900, 0}, Range{423, 1}, Range{362, 62},
                          Range{0, 424}, Range{-5, 424}}) {
        EXPECT_EQ(SettingsScrollRange(r.panelHeight), r.range) << r.panelHeight;
    }

    struct Showing {
        const char* what;
        int offset, top, height, panelHeight, expected;
    };
    const Showing cases[] = {
        {"in view already", 0, 24, 22, 362, 0},
        {"in view while scrolled", 62, 144, 22, 362, 62},
        {"below: just far enough", 0, 360, 22, 362, 45},
        {"below: the range ends first", 0, 392, 25, 362, 62},
        {"above: back to the top", 62, 24, 22, 362, 0},
        {"above: just far enough", 62, 60, 22, 362, 35},
        {"a panel that holds everything", 0, 392, 25, 424, 0},
        {"a panel lower than the control: its top", 0, 360, 22, 40, 335},
        {"no panel at all", 10, 360, 22, 0, 335},
    };
    for (const Showing& c : cases) {
        EXPECT_EQ(SettingsOffsetShowing(c.offset, c.top, c.height, c.panelHeight), c.expected)
            << c.what;
    }
}

TEST(FormLayout, ReadoutLabelsShareANarrowStrip) {
    // ReadoutLabels' order: HTT, CPU, Mem, LDT. The layout's sample captions in the faces the
    // design was drawn in, and in a wider face (value: the text before the parenthesis and an
    // ellipsis).
    const std::array<CaptionWidths, ReadoutLabelCount> designed = {
        {{58, 58}, {141, 66}, {178, 64}, {134, 64}}};
    const std::array<CaptionWidths, ReadoutLabelCount> wider = {
        {{62, 62}, {149, 74}, {184, 70}, {147, 72}}};
    for (const char* name : ReadoutLabels) {
        EXPECT_EQ(ComponentNamed(name).kind, Kind::Readout) << name;
    }

    // At their places while they fit there.
    EXPECT_FALSE(ReadoutSlots(ClientWidth, designed));
    EXPECT_FALSE(ReadoutSlots(ClientWidth, wider));
    EXPECT_FALSE(ReadoutSlots(424 + 134 + ReadoutRightInset, designed));
    EXPECT_TRUE(ReadoutSlots(424 + 134 + ReadoutRightInset - 1, designed));

    struct Case {
        int stripWidth;
        std::array<Slot, ReadoutLabelCount> slots; // HTT, CPU, Mem, LDT
    };
    const Case cases[] = {
        // 1024 x 768 at 200 %: three whole, the last its value and a little more.
        {512, {{{8, 62}, {266, 149}, {76, 184}, {421, 88}}}},
        // Every value, and the memory ratio as far as it goes.
        {400, {{{8, 62}, {245, 74}, {76, 163}, {325, 72}}}},
        // Room for two values and part of a third; none left for the last.
        {100, {{{8, 62}, {91, 0}, {76, 9}, {97, 0}}}},
        {0, {{{8, 0}, {20, 0}, {14, 0}, {26, 0}}}},
        {-50, {{{8, 0}, {20, 0}, {14, 0}, {26, 0}}}},
    };
    for (const Case& c : cases) {
        const auto slots = ReadoutSlots(c.stripWidth, wider);
        ASSERT_TRUE(slots) << c.stripWidth;
        EXPECT_EQ(*slots, c.slots) << c.stripWidth;
    }

    // At every width: in reading order, the gap apart, inside the strip, none wider than its
    // caption, and none narrower than in a narrower strip.
    const int reading[] = {0, 2, 1, 3};
    std::array<Slot, ReadoutLabelCount> before{};
    for (int width = 0; width <= ClientWidth; ++width) {
        const auto slots = ReadoutSlots(width, wider);
        if (!slots) {
            EXPECT_GE(width, 424 + 147 + ReadoutRightInset);
            continue;
        }
        int next = 8;
        for (const int k : reading) {
            const Slot s = (*slots)[k];
            EXPECT_EQ(s.left, next) << width << " " << ReadoutLabels[k];
            EXPECT_LE(s.width, wider[k].whole);
            EXPECT_GE(s.width, before[k].width) << width << " " << ReadoutLabels[k];
            if (s.width > 0) {
                EXPECT_LE(s.left + s.width, width - ReadoutRightInset) << width;
            }
            next = s.left + s.width + ReadoutGap;
        }
        before = *slots;
    }
}

TEST(FormLayout, FacesAndWindowConstants) {
    EXPECT_STREQ(FaceOf(Face::Window).family, "MS Sans Serif");
    EXPECT_EQ(FaceOf(Face::Window).height, -11);
    EXPECT_STREQ(FaceOf(Face::Control).family, "Arial");
    EXPECT_EQ(FaceOf(Face::Control).height, -11);
    EXPECT_EQ(ComponentNamed("Button1").face, Face::Window);
    EXPECT_EQ(ComponentNamed("Label16").face, Face::Window);
    EXPECT_EQ(ComponentNamed("Label16").kind, Kind::TwoLineLabel);
    EXPECT_EQ(ComponentNamed("lblMem").face, Face::Control);
    EXPECT_STREQ(WindowTitle, "Ratiowise");
    EXPECT_STREQ(OptionsTitle, "More options");
}

TEST(FormLayout, OptionsWindowStacksItsBoxesUnderTheCaptions) {
    const OptionsColumn& ratios = ColumnOf(Column::Ratios);
    const OptionsColumn& mults = ColumnOf(Column::LDTMults);
    EXPECT_STREQ(ratios.caption, "Enabled RAM ratios");
    EXPECT_STREQ(mults.caption, "Enabled LDT multipliers");
    EXPECT_EQ(ratios.count, RatioCount);
    EXPECT_EQ(mults.count, LDTMultCount);

    // A 17-pixel box: the first 4 pixels under the caption, 8 in; then touching.
    EXPECT_EQ(OptionBoxLeft(Column::Ratios), 8);
    EXPECT_EQ(OptionBoxLeft(Column::LDTMults), 120);
    EXPECT_EQ(OptionBoxTop(Column::Ratios, 0, 17), 18);
    EXPECT_EQ(OptionBoxTop(Column::Ratios, 7, 17), 18 + 7 * 17);
    EXPECT_EQ(OptionBoxTop(Column::LDTMults, 6, 17), 120);
    EXPECT_EQ(OptionsBevelHeight(17), 154); // the ratios' column; the LDT one ends at 137
    EXPECT_EQ(OptionsClientSize(17), (Size{241, 154}));
    // A toolkit whose box is taller stretches the window to its boxes.
    EXPECT_EQ(OptionsClientSize(19), (Size{241, 18 + 8 * 19}));
    // With tiny boxes the bevel keeps its designed height.
    EXPECT_EQ(OptionsBevelHeight(1), 50);
}

TEST(FormLayout, OptionBoxCaptions) {
    EXPECT_EQ(OptionBoxCaption(Column::Ratios, 0, "."), RatioNames[0]);
    EXPECT_EQ(OptionBoxCaption(Column::Ratios, 7, ","), RatioNames[7]);
    for (int k = 0; k < LDTMultCount; ++k) {
        const std::string point = OptionBoxCaption(Column::LDTMults, k, ".");
        const std::string comma = OptionBoxCaption(Column::LDTMults, k, ",");
        ASSERT_GE(point.size(), 4u);
        EXPECT_EQ(point.back(), 'x');
        EXPECT_EQ(point[point.size() - 3], '.') << point;
        std::string swapped = point;
        swapped[point.size() - 3] = ',';
        EXPECT_EQ(comma, swapped);
    }
    EXPECT_EQ(OptionBoxCaption(Column::LDTMults, 0, "."), "1.0x");
    EXPECT_EQ(OptionBoxCaption(Column::Ratios, -1, "."), "");
    EXPECT_EQ(OptionBoxCaption(Column::LDTMults, LDTMultCount, "."), "");
}

} // namespace
