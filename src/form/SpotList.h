// The sweet spots window, without a toolkit: its layout (read by the Qt and the Windows face
// alike), its texts, and the list it shows, which follows every redraw of the main window.
#pragma once

#include "form/Layout.h"
#include "form/Texts.h"
#include "model/SweetSpots.h"
#include "model/Tables.h"
#include "text/Readout.h"
#include "text/SpotTexts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ratiowise::form {

// The chart's context menu item that opens the window (after a separator, below the chart's
// actions; always enabled, also while the chart area is too narrow to draw) and its shortcut,
// which works wherever the focus is in the main window.
extern const ChartActionInfo SpotsAction; // "actSweetSpots", "Sweet spots…", Ctrl+Shift+P

// The thin cursor line that marks the selected spot over the chart, one device pixel wide and
// as high as the chart, is drawn on the screen over the chart's picture, never into it, in a
// colour the chart does not use (fuchsia, 0x00BBGGRR as TColor).
inline constexpr TColor SpotCursorColour = 0x00FF00FF;

inline constexpr const char* SpotsWindowTitle = "Sweet spots";
inline constexpr const char* DefaultStepText = "1";

// The window's components, pixels at 96 dpi in its client area, as Layout.h gives the main
// window's. The faces make them in this order, which is also the tab order of the two that
// take the focus: the step field, then the list (the labels take none). Every component is
// in the controls' face (FaceOf(Face::Control)).
enum class SpotsKind {
    Label,  // the step field's caption, sized to its text; it names the field
    Field,  // the step field
    List,   // the list of spots, one row a spot, with the column headers of SpotsColumns
    Status, // one line of text below the list: Status(), or nothing
};
// How a component follows a resize of the window (see SpotsPlace).
enum class SpotsAnchor {
    TopLeft,     // stays where it is, at its size
    Fill,        // keeps its distance from all four edges: grows with the window
    BottomWidth, // keeps its distance from the bottom, the left and the right edge
};
struct SpotsComponent {
    SpotsKind kind;
    const char* name; // "lblStep", "editStep", "lvSpots", "lblSpotsStatus"
    int left, top, width, height;
    const char* text; // the caption or the field's initial text; null for none
    // The accessible name; null for the status line, which a screen reader reads by its text.
    const char* accessible;
    SpotsAnchor anchor;
};
inline constexpr int SpotsComponentCount = 4;
extern const std::array<SpotsComponent, SpotsComponentCount> SpotsLayout;
// The client size the window opens at; it can be made larger, never smaller.
inline constexpr int SpotsClientWidth = 640;
inline constexpr int SpotsClientHeight = 300;
// The index into SpotsLayout of the component called `name`, or -1.
int SpotsIndexOf(std::string_view name);

// Where `component` lies in a client area of `width` x `height` (96-dpi pixels; a size below
// SpotsClientWidth x SpotsClientHeight counts as that size).
Rect SpotsPlace(const SpotsComponent& component, int width, int height);

struct SpotsColumn {
    const char* header; // "Rank", "HTT", "CPU", "Memory", "LDT"
    int width;          // 96-dpi pixels, room for the widest text of its column and a margin
};
inline constexpr int SpotsColumnCount = 5;
extern const std::array<SpotsColumn, SpotsColumnCount> SpotsColumns;

// The texts of row `row`'s column `column` (0 = Rank ... 4 = LDT) in SpotRowTexts.
const std::string& SpotsCell(const SpotRowTexts& row, int column);

// The status texts of the list's own (the refusals' come from SpotTexts.h).
inline constexpr const char* NoSpotsStatus = "No sweet spots";
inline constexpr const char* InvalidStepStatus = "Invalid step";

// The list of the window: the spots of the settings' HTT range on the step's grid, best first,
// every one of them (as ratiowise-cli spots --count 0 lists them), and the spot selected in
// it, which the main window marks over its chart and shows in its readout.
class SpotList {
  public:
    // Reads the step field's text (as TextToGridStep reads it). An invalid text keeps the last
    // step and sets the status to InvalidStepStatus until a valid text is read; the face calls
    // Update afterwards either way.
    bool SetStepText(std::string_view text);
    const GridStep& Step() const { return step_; }

    // Recomputes the list for `limits` over [HTTMin, HTTMax] (the main window calls this after
    // every redraw, and the window after a step is read). A refusal leaves the list empty and
    // says why in Status(). The selection stays on the spot at the same HTT when the new list
    // holds one, and clears otherwise. When the limits, the enabled ratios and LDT multipliers
    // and the step are those of the last update, the list is left as it is: a resize or a
    // pass that changed nothing costs nothing, even for a range whose spans take long to cut.
    // Returns whether the list was computed anew.
    bool Update(const TuningLimits& limits);

    const std::vector<SweetSpot>& Spots() const { return spots_; }
    // Row `index` (0 = the best spot, rank 1) for people, with the decimal separator
    // `separator`; index < Spots().size().
    SpotRowTexts Row(std::size_t index, std::string_view separator) const;
    // Every row, best first.
    std::vector<SpotRowTexts> Rows(std::string_view separator) const;
    // The status line: "" normally, NoSpotsStatus for an empty list, a refusal's message, or
    // InvalidStepStatus (which comes first while the step field holds an invalid text).
    const std::string& Status() const { return status_; }

    // The selected row, if any. Selecting a row (also the one selected already) shows the
    // cursor line at its HTT; nothing, or an index past the list, clears the selection.
    void Select(std::optional<std::size_t> index);
    std::optional<std::size_t> Selected() const { return selected_; }
    // The mouse has taken the readout back (it moved over the chart): the cursor line goes,
    // the selection stays, and selecting a row again brings the line back.
    void HideCursor() { cursorShown_ = false; }
    // The HTT the cursor line marks and the readout shows: the selected spot's, while shown.
    std::optional<double> CursorHTT() const;
    // The readout's four texts for the selected spot while the cursor is shown.
    std::optional<ReadoutTexts> CursorReadout(std::string_view separator) const;

  private:
    // What the list was last computed from (Update).
    struct Inputs {
        TuningLimits limits;
        std::array<unsigned char, RatioCount> ratios{};
        std::array<unsigned char, LDTMultCount> LDTMults{};
        GridStep step;
    };
    static Inputs InputsOf(const TuningLimits& limits, const GridStep& step);
    static bool SameInputs(const Inputs& a, const Inputs& b);

    GridStep step_;
    std::optional<Inputs> computedFrom_;
    std::vector<SweetSpot> spots_;
    std::string status_;
    std::string computedStatus_; // the status of the list itself, whatever the step field holds
    bool stepInvalid_ = false;
    std::optional<std::size_t> selected_;
    bool cursorShown_ = false;
};

// The chart column (device pixels, chart `width` wide) whose HTT (ColumnToHTT) is nearest
// `HTT`, the lower one of two as near, for the thin cursor line that marks a selected spot
// over the chart; nothing when HTT lies outside the HTTs of the chart's first and last column
// or is not a number, or when the chart is narrower than two columns.
std::optional<std::int64_t> ColumnOfHTT(const TuningLimits& limits, double HTT, std::int32_t width);

} // namespace ratiowise::form
