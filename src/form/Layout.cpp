/*
 * Keeps the main window's components as one constant table and works out from it, and from the
 * options columns, the places, sizes and tab order that a face needs. The small builders at the
 * top fill in what rows of one kind share, so a table row states only what differs. Lookups by
 * name, tab place or field index scan that table, and the geometry functions combine its numbers
 * with the sizes passed in. Nothing here keeps state between calls, so the functions can be called
 * in any order and give the same result for the same arguments.
 */
#include "form/Layout.h"

#include "model/Tables.h"
#include "text/NumberText.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ratiowise::form {

namespace {

// The rows of the layout, one kind each.
constexpr Component ChartArea(const char* name) {
    // The values are positional and must follow Component's member order. The two -1 are the field
    // index and the tab place, and exchanging neighbouring integers would still compile.
    return {Kind::ChartArea, name, Parent::Window, 0, 0, 0, 0, nullptr, std::nullopt, -1, -1,
            Face::Window};
}
constexpr Component Panel(const char* name) {
    return {Kind::Panel, name,    Parent::Window, 0,  0,  0,
            0,           nullptr, std::nullopt,   -1, -1, Face::Window};
}
// The readout captions sit 4 pixels below the strip's top edge.
constexpr Component Readout(const char* name, int left, const char* text) {
    return {Kind::Readout, name, Parent::ReadoutStrip, left, 4, 0, 0, text, std::nullopt, -1, -1,
            Face::Control};
}
constexpr Component Label(const char* name, int left, int top, const char* text,
                          std::optional<TColor> colour = std::nullopt) {
    return {Kind::Label, name, Parent::SettingsPanel, left, top, 0, 0, text, colour,
            -1,          -1,   Face::Control};
}
constexpr Component TwoLineLabel(const char* name, int left, int top, int width, int height,
                                 const char* text) {
    return {Kind::TwoLineLabel,
            name,
            Parent::SettingsPanel,
            left,
            top,
            width,
            height,
            text,
            std::nullopt,
            -1,
            -1,
            Face::Window};
}
// Every field is 49 x 22 at the panel's left 72; its tab stop is its place in the pass.
constexpr Component FieldEdit(const char* name, Field field, int top, const char* initialText) {
    // One number serves as settings index and tab place, so reordering the Field enumerators also
    // changes the way Tab moves.
    const int index = static_cast<int>(field);
    return {Kind::Field, name,        Parent::SettingsPanel, 72,    top,   49,
            22,          initialText, std::nullopt,          index, index, Face::Control};
}
// The button comes after the twelve fields in the tab sequence.
constexpr Component PushButton(const char* name, int left, int top, int width, int height,
                               const char* text) {
    // Fields hold tab places 0 to FieldCount - 1, so FieldCount is the next free one and the last
    // slot of TabSequence.
    return {Kind::Button, name, Parent::SettingsPanel, left, top,        width,
            height,       text, std::nullopt,          -1,   FieldCount, Face::Window};
}

} // namespace

// ComponentCount must match the number of rows. Extra rows fail to compile, but missing ones leave
// entries with a null name, which the comparison in IndexOf cannot take.
constexpr std::array<Component, ComponentCount> MainLayout = {
    ChartArea("Image1"),
    Panel("Panel1"),
    Readout("lblHTT", 8, "HTT = 123.4"),
    Readout("lblCPU", 272, "CPU = 1234.5 (multiplier 24.5)"),
    Readout("lblMem", 80, "Mem = 123.4 (ratio 11:12 or 183MHz)"),
    Readout("lblLDT", 424, "LDT = 1234.5 (multiplier 3.4)"),
    Panel("Panel2"),
    Label("Label1", 8, 8, "CPU", clRed),
    Label("Label2", 16, 28, "Min"),
    Label("Label3", 16, 52, "Max/Ideal"),
    Label("Label4", 16, 76, "Graph min"),
    FieldEdit("editCPUMin", Field::CPUMin, 24, "2200"),
    FieldEdit("editCPUMax", Field::CPUMax, 48, "2400"),
    FieldEdit("editCPUGMin", Field::CPUGMin, 72, "2050"),
    Label("Label5", 8, 128, "Memory", clGreen),
    Label("Label6", 16, 148, "Min"),
    FieldEdit("editMemMin", Field::MemMin, 144, "240"),
    FieldEdit("editMemMax", Field::MemMax, 168, "260"),
    Label("Label7", 16, 172, "Max/Ideal"),
    Label("Label8", 16, 196, "Graph min"),
    FieldEdit("editMemGMin", Field::MemGMin, 192, "200"),
    Label("Label9", 8, 224, "LDT", clBlue),
    FieldEdit("editLDTMax", Field::LDTMax, 264, "1000"),
    Label("Label11", 16, 268, "Max/Ideal"),
    Label("Label12", 16, 292, "Graph min"),
    FieldEdit("editLDTGMin", Field::LDTGMin, 288, "600"),
    Label("Label10", 16, 244, "Min"),
    FieldEdit("editLDTMin", Field::LDTMin, 240, "800"),
    Label("Label13", 8, 320, "HTT"),
    Label("Label14", 16, 340, "Graph min"),
    Label("Label15", 16, 364, "Graph max"),
    FieldEdit("editHTTMax", Field::HTTMax, 360, "300"),
    FieldEdit("editHTTMin", Field::HTTMin, 336, "200"),
    TwoLineLabel("Label16", 16, 94, 47, 26, "Maximum multiplier"),
    FieldEdit("editMaxMult", Field::MaxMult, 96, "10.0"),
    PushButton("Button1", 24, 392, 75, 25, "More options"),
};

FaceInfo FaceOf(Face face) {
    return face == Face::Window ? FaceInfo{"MS Sans Serif", -11} : FaceInfo{"Arial", -11};
}

int IndexOf(std::string_view name) {
    for (int i = 0; i < ComponentCount; ++i) {
        if (name == MainLayout[static_cast<std::size_t>(i)].name) {
            return i;
        }
    }
    return -1;
}

const Component& ComponentNamed(std::string_view name) {
    const int index = IndexOf(name);
    if (index < 0) {
        throw std::out_of_range("no component named " + std::string(name));
    }
    return MainLayout[static_cast<std::size_t>(index)];
}

std::array<int, TabStopCount> TabSequence() {
    std::array<int, TabStopCount> sequence{};
    // A place that no row claims stays -1. If two rows claimed one place, the later row would win.
    sequence.fill(-1);
    for (int i = 0; i < ComponentCount; ++i) {
        const int place = MainLayout[static_cast<std::size_t>(i)].tabOrder;
        if (place >= 0 && place < TabStopCount) {
            sequence[static_cast<std::size_t>(place)] = i;
        }
    }
    return sequence;
}

int FieldComponent(int field) {
    if (field < 0 || field >= FieldCount) {
        return -1;
    }
    for (int i = 0; i < ComponentCount; ++i) {
        const Component& component = MainLayout[static_cast<std::size_t>(i)];
        // The kind is tested as well because the field member means something only in a field's
        // row; the others carry -1 there.
        if (component.kind == Kind::Field && component.field == field) {
            return i;
        }
    }
    return -1;
}

// At 688 x 446 the strip starts at 424, the settings panel is 129 x 424 and the chart area is 559
// x 424 at left 129. Below a height of 22 the strip stays 22 high at top 0, and the other two
// parts get height 0.
AlignedParts AlignedPanels(int width, int height) {
    const int w = std::max(0, width);
    const int stripTop = std::max(0, height - ReadoutStripHeight);
    return {Rect{0, stripTop, w, ReadoutStripHeight}, Rect{0, 0, SettingsPanelWidth, stripTop},
            Rect{SettingsPanelWidth, 0, std::max(0, w - SettingsPanelWidth), stripTop}};
}

// The contents are 424 high, so a panel of 300 gives a range of 124, and one of 424 or more gives
// 0. A negative height counts as 0.
int SettingsScrollRange(int panelHeight) {
    return std::max(0, SettingsContentHeight - std::max(0, panelHeight));
}

Rect SettingsScrollBarRect(int panelHeight) {
    // The fields are the widest components of the panel: the bar starts a pixel right of them.
    int contentsRight = 0;
    for (const Component& c : MainLayout) {
        if (c.parent == Parent::SettingsPanel) {
            contentsRight = std::max(contentsRight, c.left + c.width);
        }
    }
    const int left = contentsRight + 1;
    // With the fields ending at 72 + 49 = 121, the bar starts at 122 and is 129 - 1 - 122 = 6
    // wide. A panel 300 high gives it a height of 298.
    return {left, PanelFrameWidth, SettingsPanelWidth - PanelFrameWidth - left,
            std::max(0, panelHeight - 2 * PanelFrameWidth)};
}

int SettingsOffsetShowing(int offset, int top, int height, int panelHeight) {
    const int viewTop = PanelFrameWidth;
    const int viewBottom = std::max(viewTop, panelHeight - PanelFrameWidth);
    const int wantedTop = top - SettingsScrollMargin;
    const int wantedBottom = top + std::max(0, height) + SettingsScrollMargin;
    // The bottom is handled before the top, so that the top wins when both do not fit. For top
    // 360, height 22, panel 300 and offset 0, the wanted bottom 406 passes the view's 299 and the
    // offset becomes 107.
    if (wantedBottom - offset > viewBottom) {
        offset = wantedBottom - viewBottom;
    }
    if (wantedTop - offset < viewTop) {
        offset = wantedTop - viewTop;
    }
    // The margin can ask for more than the contents have: the button at top 392 wants offset 142
    // in a panel of 300 and gets 124.
    return std::clamp(offset, 0, SettingsScrollRange(panelHeight));
}

std::optional<std::array<Slot, ReadoutLabelCount>>
ReadoutSlots(int stripWidth, const std::array<CaptionWidths, ReadoutLabelCount>& captions) {
    // The labels from left to right, as the layout places them.
    std::array<int, ReadoutLabelCount> order{};
    std::array<int, ReadoutLabelCount> lefts{};
    for (int k = 0; k < ReadoutLabelCount; ++k) {
        order[k] = k;
        lefts[k] = ComponentNamed(ReadoutLabels[k]).left;
    }
    // ReadoutLabels is not in reading order: the lefts 8, 272, 80 and 424 sort to the indices 0,
    // 2, 1, 3.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return lefts[a] < lefts[b]; });

    const int limit = std::max(0, stripWidth) - ReadoutRightInset;
    bool fits = true;
    for (int i = 0; i < ReadoutLabelCount; ++i) {
        const int k = order[i];
        const int end = i + 1 < ReadoutLabelCount ? lefts[order[i + 1]] : limit;
        // Each caption may reach up to the next label's left, which gives the first one 72 pixels;
        // the last is bounded by the limit instead.
        fits = fits && std::max(0, captions[k].whole) <= end - lefts[k];
    }
    if (fits) {
        return std::nullopt;
    }

    // The room for the captions once the first label's margin and the gaps between them are
    // taken, shared out in reading order: the values first, then the rest of each caption.
    int room = std::max(0, limit - lefts[order[0]] - (ReadoutLabelCount - 1) * ReadoutGap);
    std::array<int, ReadoutLabelCount> widths{};
    for (const int k : order) {
        const int whole = std::max(0, captions[k].whole);
        // Capping at the whole caption keeps the remainder in the next loop from going negative
        // when the value with its ellipsis is wider than the caption.
        widths[k] = std::min({whole, std::max(0, captions[k].value), room});
        room -= widths[k];
    }
    // For a strip of 300, room starts at 297 - 8 - 18 = 271. Values of 60, 60, 70 and 60 leave 21,
    // and if the first caption is already whole, a second one of 190 takes them all and becomes 81
    // wide.
    for (const int k : order) {
        const int more = std::min(std::max(0, captions[k].whole) - widths[k], room);
        widths[k] += more;
        room -= more;
    }
    std::array<Slot, ReadoutLabelCount> places{};
    int left = lefts[order[0]];
    for (const int k : order) {
        // Slots are stored by ReadoutLabels index while the left edge advances in reading order.
        // Widths of 60, 81, 70 and 60 start at 8, 74, 161 and 237, and the last ends at 297.
        places[k] = {left, widths[k]};
        left += widths[k] + ReadoutGap;
    }
    return places;
}

// ---- the options window ----

constexpr std::array<OptionsColumn, OptionsColumnCount> OptionsColumns = {{
    {"lblRatios", "Enabled RAM ratios", 0, 0, 113, 14, RatioCount, "RatioCheck",
     "Memory ratio that the chart may use"},
    {"lblLDTMults", "Enabled LDT multipliers", 112, 0, 129, 14, LDTMultCount, "LDTMultCheck",
     "LDT multiplier that the chart may use"},
}};

const OptionsColumn& ColumnOf(Column column) {
    // The enumerator is the array index, so Column and the rows of OptionsColumns must keep the
    // same order.
    return OptionsColumns[static_cast<std::size_t>(column)];
}

int OptionBoxLeft(Column column) {
    return ColumnOf(column).left + 8;
}

int OptionBoxTop(Column column, int k, int boxHeight) {
    const OptionsColumn& c = ColumnOf(column);
    // With boxes 17 high, box 0 starts at 0 + 14 + 4 = 18 and box 1 at 35.
    return c.top + c.height + 4 + k * boxHeight;
}

int OptionsBevelHeight(int boxHeight) {
    int height = Bevel1Initial.height;
    for (const Column column : {Column::Ratios, Column::LDTMults}) {
        const int count = ColumnOf(column).count;
        // The bottom of a column's last box counts. At a box height of 17, one box ends at 35 and
        // leaves the initial 50, while two end at 52 and lengthen the line.
        height = std::max(height, OptionBoxTop(column, count - 1, boxHeight) + boxHeight);
    }
    return height;
}

Size OptionsClientSize(int boxHeight) {
    int width = Bevel1Initial.left + Bevel1Initial.width;
    int height = OptionsBevelHeight(boxHeight);
    for (const OptionsColumn& column : OptionsColumns) {
        // The second column reaches 112 + 129 = 241, past the divider's 121, and so sets the
        // width. The boxes enter only through the height, which already includes the longer
        // column.
        width = std::max(width, column.left + column.width);
        height = std::max(height, column.top + column.height);
    }
    return {width, height};
}

std::string OptionBoxCaption(Column column, int k, std::string_view separator) {
    // The column's count bounds the index before it reaches RatioNames or LDTMults, and an index
    // outside gives an empty caption.
    if (k < 0 || k >= ColumnOf(column).count) {
        return std::string();
    }
    if (column == Column::Ratios) {
        return RatioNames[k];
    }
    return FormatFixed(LDTMults[k], 4, 1, separator) + "x";
}

} // namespace ratiowise::form
