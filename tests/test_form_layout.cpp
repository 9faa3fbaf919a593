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
