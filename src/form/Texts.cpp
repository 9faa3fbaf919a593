/*
 * Supplies the main window's wording from constant tables and builds the texts that depend on a
 * path or a field. Chart actions are found by enum value, accessible texts by component name, and
 * fields by their pass-order number. The tables live as long as the program, so references and
 * pointers into them stay valid.
 */
#include "form/Texts.h"

#include "form/Layout.h"

namespace ratiowise::form {

// The rows must keep the order of ChartAction's values, since InfoOf uses the value as the index.
constexpr std::array<ChartActionInfo, ChartActionCount> ChartActions = {{
    {"actCopyChart", "Copy chart", "Copies the chart as a picture", {true, false, 'C', "Ctrl+C"}},
    {"actSaveChart",
     "Save chart as\u2026",
     "Saves the chart as a PNG picture",
     {true, false, 'S', "Ctrl+S"}},
    {"actCopyTable",
     "Copy table",
     "Copies the chart's columns as a CSV table: the HTT, the operating point and the readout",
     {true, true, 'C', "Ctrl+Shift+C"}},
}};

const ChartActionInfo& InfoOf(ChartAction action) {
    return ChartActions[static_cast<std::size_t>(action)];
}

// With path a.png and reason Disk full this gives: Cannot save the chart as "a.png": Disk full
std::string SaveErrorMessage(std::string_view path, std::string_view reason) {
    std::string message = "Cannot save the chart as \"";
    message += path;
    message += "\": ";
    message += reason;
    return message;
}

// Each component must be a name in MainLayout, through which the main window finds the widget; a
// null text leaves that widget's property unset.
constexpr std::array<AccessibleInfo, AccessibleInfoCount> AccessibleTexts = {{
    {"Image1", "Chart",
     "CPU (red), memory (green) and LDT (blue) clocks across the HTT range; white columns meet "
     "all three minimums. Move the mouse over the chart to read the values under it in the "
     "readout below."},
    {"Panel1", "Readout", nullptr},
    {"Panel2", "Settings", nullptr},
    // The readout labels keep their text as their name, so a screen reader reads the values.
    {"lblHTT", nullptr, "HTT under the cursor"},
    {"lblLDT", nullptr, "LDT clock and multiplier under the cursor"},
    {"lblCPU", nullptr, "CPU clock and multiplier under the cursor"},
    {"lblMem", nullptr, "Memory clock and ratio under the cursor"},
    {"Button1", nullptr, "Shows or hides the memory ratios and LDT multipliers that may be used"},
}};

const AccessibleInfo* AccessibleFor(std::string_view component) {
    for (const AccessibleInfo& info : AccessibleTexts) {
        if (component == info.component) {
            return &info;
        }
    }
    return nullptr;
}

std::string FieldAccessibleName(int field) {
    if (field < 0 || field >= FieldCount) {
        return std::string();
    }
    return std::string(Fields[field].group) + ' ' + Fields[field].caption;
}

// Looks the label up by name, so layout rows can move without touching this table. Label numbers
// do not follow pass order: field 3 gives "Label16".
int FieldCaptionLabel(int field) {
    // The label left of each field, in pass order.
    static constexpr const char* Captions[FieldCount] = {
        "Label2", "Label3",  "Label4",  "Label16", "Label6",  "Label7",
        "Label8", "Label10", "Label11", "Label12", "Label14", "Label15"};
    if (field < 0 || field >= FieldCount) {
        return -1;
    }
    return IndexOf(Captions[field]);
}

} // namespace ratiowise::form
