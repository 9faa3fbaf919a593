// The layout of the two windows as data, read by every face that builds them (the Qt window,
// the native Windows window): the main window's components with their geometry, captions,
// colours, fonts and tab order, and the options window's columns and its rule for stacking
// the check boxes. Positions and sizes are pixels at 96 dpi in the parent's client
// coordinates; a face scales them to its screen.
#pragma once

#include "chart/Raster.h"
#include "text/Settings.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ratiowise::form {

// The main window's client size, and the fixed extents of its two aligned panels.
inline constexpr int ClientWidth = 688;
inline constexpr int ClientHeight = 446;
inline constexpr int SettingsPanelWidth = 129;
inline constexpr int ReadoutStripHeight = 22;
inline constexpr const char* WindowTitle = "Ratiowise";

// A component's parent: the window itself or one of its two panels (which come before their
// contents in the layout).
enum class Parent { Window, ReadoutStrip, SettingsPanel };

// The kinds of component the main window is built from.
enum class Kind {
    ChartArea,    // Image1: takes no focus; the chart is painted at its place
    Panel,        // an aligned panel with a raised frame (see AlignedPanels)
    Label,        // a label in the controls' face, sized to its caption
    Readout,      // a label of the readout strip, opaque, sized to its caption
    TwoLineLabel, // a label in the window's face, its caption wrapped onto two lines
    Field,        // an entry field of the settings pass
    Button,       // a push button in the window's face
};

// The two faces: the window's own (the button, the two-line caption, the windows themselves)
// and the controls' (labels, fields, check boxes). The height is the character height in
// pixels at 96 dpi, negative as a Windows LOGFONT writes it: "MS Sans Serif" 8 pt is -11.
enum class Face { Window, Control };
struct FaceInfo {
    const char* family;
    int height;
};
FaceInfo FaceOf(Face face);

// One component of the main window.
struct Component {
    Kind kind;
    const char* name; // the member's name; a field's is its editName ("editCPUMin")
    Parent parent;
    // 0 for the width and height: the component sizes itself to its caption, or is aligned
    // (the panels and the chart area). A two-line label's size is the least it gets.
    int left, top, width, height;
    const char* text;             // the caption, or a field's initial text; null for none
    std::optional<TColor> colour; // the caption's colour; the system's text colour if none
    int field;                    // a field's index in pass order (Fields[]); -1 otherwise
    int tabOrder;                 // the place in the tab sequence; -1 for no tab stop
    Face face;
};

// The main window's components in declaration order, which is also the order in which the
// faces make them (and so the order in which assistive technology lists them).
inline constexpr int ComponentCount = 36;
extern const std::array<Component, ComponentCount> MainLayout;

// The component called `name`; throws std::out_of_range for a name that is none.
const Component& ComponentNamed(std::string_view name);
// Its index in MainLayout, or -1.
int IndexOf(std::string_view name);

// Tab runs through the twelve fields in pass order, then to the button, then back to the
// first field; nothing else in the window takes the focus. Indices into MainLayout.
inline constexpr int TabStopCount = FieldCount + 1;
std::array<int, TabStopCount> TabSequence();
// The index into MainLayout of the field at pass-order index `field` (0..11).
int FieldComponent(int field);

// Where the aligned parts lie in a client area of `width` x `height`: the readout strip spans
// the whole bottom edge, the settings panel the left edge above it, and the chart area takes
// the rest (never negative).
struct Rect {
    int left, top, width, height;
    friend bool operator==(const Rect&, const Rect&) = default;
};
struct AlignedParts {
    Rect readoutStrip;  // Panel1
    Rect settingsPanel; // Panel2
    Rect chartArea;     // Image1
};
AlignedParts AlignedPanels(int width, int height);

// Both panels draw a raised frame one pixel wide inside their edges.
inline constexpr int PanelFrameWidth = 1;

// ---- a settings panel shorter than its contents ----

// The settings panel's contents are laid out for the panel at the layout's client size. A
// shorter panel (a window bounded by a small screen) scrolls them vertically by an offset in
// [0, SettingsScrollRange], in layout pixels: a component at `top` lies at `top - offset`.
inline constexpr int SettingsContentHeight = ClientHeight - ReadoutStripHeight;
int SettingsScrollRange(int panelHeight);
// The panel's scroll bar, shown while the range is not 0: in the strip between the fields'
// right edge and the frame, a pixel clear of the fields, from frame to frame.
Rect SettingsScrollBarRect(int panelHeight);
// A control that takes the focus is brought into view with this much of the contents above and
// below it, so that its caption row and its group's caption come with it.
inline constexpr int SettingsScrollMargin = 24;
// The offset nearest `offset` at which rows [top, top + height) of the contents, with the margin
// around them, lie inside the frame of a panel `panelHeight` high; where they cannot all, their
// top does.
int SettingsOffsetShowing(int offset, int top, int height, int panelHeight);

// ---- a readout strip narrower than its labels ----

// The readout labels, in the layout's order (lblHTT, lblCPU, lblMem, lblLDT).
inline constexpr int ReadoutLabelCount = 4;
inline constexpr std::array<const char*, ReadoutLabelCount> ReadoutLabels = {"lblHTT", "lblCPU",
                                                                             "lblMem", "lblLDT"};
// Where the labels lie when their places in the layout do not hold them: side by side in the
// order they are read (their order from left to right in the layout), this far apart, the first
// at its own place, the last ending this far inside the strip's right edge.
inline constexpr int ReadoutGap = 6;
inline constexpr int ReadoutRightInset = 3;
// One label's slot in the strip: its left edge and its width (0: no room for it at all).
struct Slot {
    int left, width;
    friend bool operator==(const Slot&, const Slot&) = default;
};
// The widths of a label's caption, in the face that shows it: the whole caption, and its value
// alone (the text before its parenthesis, and an ellipsis where the rest is cut).
struct CaptionWidths {
    int whole, value;
};
// The slots for a strip `stripWidth` wide, for the layout's sample captions measured as
// `captions` (in ReadoutLabels' order): none when every label fits at its own place, each
// ending before the next label and inside the strip, which keeps them there, sized to their
// texts. Otherwise the labels share the row: each first gets room for its value, in reading
// order while there is room; what is left goes to their whole captions, again in reading order.
// A label narrower than its caption shows the caption shortened with an ellipsis.
std::optional<std::array<Slot, ReadoutLabelCount>>
ReadoutSlots(int stripWidth, const std::array<CaptionWidths, ReadoutLabelCount>& captions);

// ---- the options window ----

inline constexpr const char* OptionsTitle = "More options";

// One column of check boxes: its caption label (centred over the column, in the controls'
// face) and the table it stands for.
struct OptionsColumn {
    const char* captionName; // "lblRatios"
    const char* caption;     // "Enabled RAM ratios"
    int left, top, width, height;
    int count;               // boxes in the column
    const char* boxName;     // box k's name is boxName followed by k: "RatioCheck0"
    const char* description; // what a screen reader adds to a box's caption
};
enum class Column { Ratios = 0, LDTMults = 1 };
inline constexpr int OptionsColumnCount = 2;
extern const std::array<OptionsColumn, OptionsColumnCount> OptionsColumns;
const OptionsColumn& ColumnOf(Column column);

// The divider between the columns: a sunken vertical line along its left edge at x = 112,
// 9 wide and at first 50 high; it is lengthened to the longer column (OptionsBevelHeight).
inline constexpr Rect Bevel1Initial{112, 0, 9, 50};

// Box k of a column lies 8 pixels in from its caption's left and starts 4 pixels below the
// caption; the boxes touch, each as high as the toolkit makes a box of that caption
// (`boxHeight`, 17 on Windows at 96 dpi).
int OptionBoxLeft(Column column);
int OptionBoxTop(Column column, int k, int boxHeight);
// The bevel's height once both columns are built, and the client size the window is fitted
// to (the rectangle around its controls, from the client origin; boxes inside their column).
int OptionsBevelHeight(int boxHeight);
struct Size {
    int width, height;
    friend bool operator==(const Size&, const Size&) = default;
};
Size OptionsClientSize(int boxHeight);

// Box k's caption: the ratio's name ("1:1 or 200MHz"), or the LDT multiplier in fixed
// notation, precision 4 and one decimal with the locale's separator, then "x" ("2.5x").
std::string OptionBoxCaption(Column column, int k, std::string_view separator);

} // namespace ratiowise::form
