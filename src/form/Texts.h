// The texts the windows show beyond their layout: the chart's actions (its context menu and
// shortcuts), the save dialog and its error, and what assistive technology hears about each
// control. Every face takes them from here, so the windows read and sound alike.
#pragma once

#include "text/Settings.h"

#include <array>
#include <string>
#include <string_view>

namespace ratiowise::form {

// ---- the chart's actions ----

enum class ChartAction { CopyChart = 0, SaveChart = 1, CopyTable = 2 };
inline constexpr int ChartActionCount = 3;

// A shortcut: Ctrl, Shift and a letter key (its upper-case letter, as a Windows virtual key).
struct Shortcut {
    bool control;
    bool shift;
    char key;
    const char* text; // "Ctrl+Shift+C"
};

struct ChartActionInfo {
    const char* name;        // "actCopyChart"
    const char* text;        // the menu text, "Copy chart"
    const char* description; // the status tip and tool tip
    Shortcut shortcut;
};
// In the menu's order; a separator goes before Copy table. The actions are enabled exactly
// when MainWindow::ChartDrawn() holds. Copy chart puts the chart (MainWindow::Chart(), one
// pixel to a pixel) on the clipboard as a picture, Save chart as writes it as PNG, Copy table
// puts MainWindow::TableCsv() there as text.
extern const std::array<ChartActionInfo, ChartActionCount> ChartActions;
const ChartActionInfo& InfoOf(ChartAction action);
// The separator comes before this action in the menu.
inline constexpr ChartAction FirstAfterSeparator = ChartAction::CopyTable;

// The context menu's name (its accessible name too).
inline constexpr const char* ChartMenuName = "ChartMenu";
inline constexpr const char* ChartMenuTitle = "Chart";

// The save dialog: its title, file type, default name and extension.
inline constexpr const char* SaveDialogTitle = "Save chart as";
inline constexpr const char* SaveFilterName = "PNG picture";
inline constexpr const char* SaveFilterPattern = "*.png";
inline constexpr const char* SaveDefaultSuffix = "png";
inline constexpr const char* SaveDefaultName = "ratiowise-chart.png";
// The one error box's message when the chart cannot be saved: `path` as the system writes
// paths, `reason` the system's own.
std::string SaveErrorMessage(std::string_view path, std::string_view reason);

// The caption of every error box.
inline constexpr const char* ErrorCaption = "Error";

// ---- what assistive technology hears ----

// A component's accessible name and description where the face gives them; null where the
// control names itself (a label by its text, a field by FieldAccessibleName).
struct AccessibleInfo {
    const char* component; // its name in MainLayout
    const char* name;
    const char* description;
};
inline constexpr int AccessibleInfoCount = 8;
extern const std::array<AccessibleInfo, AccessibleInfoCount> AccessibleTexts;
// The entry for `component`, or null.
const AccessibleInfo* AccessibleFor(std::string_view component);

// A field's accessible name: its group and caption ("CPU Min", "HTT Graph max").
std::string FieldAccessibleName(int field);
// The caption label that names field `field` (pass order): its index in MainLayout.
int FieldCaptionLabel(int field);

} // namespace ratiowise::form
