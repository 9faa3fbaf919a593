// The sweet spots window, without a toolkit: its layout (read by the Qt and the Windows face
// alike), its texts, and the list it shows, which follows every redraw of the main window.
#pragma once

#include "form/Texts.h"
#include "model/SweetSpots.h"
#include "text/SpotTexts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ratiowise::form {

// The chart's context menu item that opens the window (after a separator, below the chart's
// actions; always enabled) and its shortcut.
extern const ChartActionInfo SpotsAction; // "actSweetSpots", "Sweet spots…", Ctrl+Shift+P

inline constexpr const char* SpotsWindowTitle = "Sweet spots";
inline constexpr const char* DefaultStepText = "1";

// The window's components, pixels at 96 dpi in its client area, as Layout.h gives the main
// window's. The list's columns carry their header texts and widths.
enum class SpotsKind { Label, Field, List, Status };
struct SpotsComponent {
    SpotsKind kind;
    const char* name; // "lblStep", "editStep", "lvSpots", "lblSpotsStatus"
    int left, top, width, height;
    const char* text;       // the caption or the field's initial text; null for none
    const char* accessible; // the accessible name
};
inline constexpr int SpotsComponentCount = 4;
extern const std::array<SpotsComponent, SpotsComponentCount> SpotsLayout;
inline constexpr int SpotsClientWidth = 520;
inline constexpr int SpotsClientHeight = 300;

struct SpotsColumn {
    const char* header; // "Rank", "HTT", "CPU", "Memory", "LDT"
    int width;
};
inline constexpr int SpotsColumnCount = 5;
extern const std::array<SpotsColumn, SpotsColumnCount> SpotsColumns;

// The list of the window: the spots of the settings' HTT range on the step's grid, best first,
// every one of them.
class SpotList {
  public:
    // Reads the step field's text. An invalid text keeps the last step and sets the status to
    // "Invalid step"; the face calls Update afterwards either way.
    bool SetStepText(std::string_view text);
    const GridStep& Step() const { return step_; }

    // Recomputes the list for `limits` (the main window calls this after every redraw, and the
    // window after a step is read). A refusal leaves the list empty and says why in Status().
    void Update(const TuningLimits& limits);

    const std::vector<SweetSpot>& Spots() const { return spots_; }
    std::vector<SpotRowTexts> Rows(std::string_view separator) const;
    // The status line: "" normally, "No sweet spots" for an empty list, or a refusal's
    // message, or "Invalid step".
    const std::string& Status() const { return status_; }

  private:
    GridStep step_;
    std::vector<SweetSpot> spots_;
    std::string status_;
    bool stepInvalid_ = false;
};

// The chart column (device pixels, chart `width` wide) whose HTT is nearest `HTT`, for the
// thin cursor line that marks a selected spot over the chart; nothing when HTT lies outside
// the chart's range or the chart is narrower than two columns.
std::optional<std::int64_t> ColumnOfHTT(const TuningLimits& limits, double HTT, std::int32_t width);

} // namespace ratiowise::form
