// The main window's behaviour without a toolkit: its settings, its chart and what the settings
// pass, the keys, the mouse and the options window do to them. A face (the Qt window, the
// native Windows window) owns one MainWindow, hands it the texts and events of its controls
// and moves what comes back onto the screen; the web page's binding uses the same pass and
// texts. Nothing here draws on a screen, owns a control or knows a toolkit.
#pragma once

#include "chart/Raster.h"
#include "form/Layout.h"
#include "model/FrequencyModel.h"
#include "text/Readout.h"
#include "text/Settings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ratiowise::form {

// What started a settings pass.
enum class PassTrigger {
    Enter,     // Enter in a field
    FieldLeft, // the focus moved from a field to another control of the window
};

// Where the focus is once a pass's error box has closed. The program does not move it: after
// Enter it stays in the field where Enter was pressed, after leaving a field it is on the
// control the user moved to. The face hands the focus back there (the box took it).
enum class FocusAfterError {
    FieldOfEnter, // the field where Enter was pressed
    MovedTo,      // the control that the user moved the focus to
};
FocusAfterError FocusAfter(PassTrigger trigger);

// Shows one modal "Error" box with `message` and returns once it is closed.
using ErrorBox = std::function<void(const std::string& message)>;

// The outcome of a settings pass, for the face to carry out.
struct PassOutcome {
    // False when a pass was running already (its error box is open): the focus changes caused
    // by the box start no pass, and nothing changed.
    bool ran = false;
    bool ok = false;         // every field held a number: all twelve settings are stored
    int failedField = -1;    // otherwise the first field (pass order) that does not
    std::string message;     // that field's message, which the error box showed
    std::string maxMultText; // when ok: the maximum multiplier's field is rewritten to this
    bool redraw = false;     // when ok: the chart is redrawn (Redraw)
};

// What a key pressed in a field does, by its Windows key code.
inline constexpr int KeyEnter = 13;
inline constexpr int KeyEscape = 27;
enum class KeyAction {
    None,
    SettingsPass,   // Enter: the settings pass (PassTrigger::Enter)
    WriteBackTexts, // Escape: the twelve fields take EscapeTexts(); nothing is redrawn
};
KeyAction ActionForKey(int key);

class MainWindow {
  public:
    // Settings all zero and an empty chart, until the face runs the first pass over the
    // fields' initial texts and sizes the chart.
    MainWindow() = default;

    // The twelve settings; only the settings pass writes them.
    TuningLimits& Limits() { return limits_; }
    const TuningLimits& Limits() const { return limits_; }

    // The settings pass over the fields' texts, in pass order. At the first text that is not
    // a number it stops (the fields before it keep their new values) and `showError` shows that
    // field's message in the one "Error" box of this pass; while that box is open, every call
    // of SettingsPass returns at once with `ran` false. On success the face writes
    // `maxMultText` into the maximum multiplier's field and calls Redraw.
    PassOutcome SettingsPass(const FieldTexts& texts, const ErrorBox& showError);
    // Whether a pass (and so its error box) is running.
    bool InSettingsPass() const { return inSettingsPass_; }

    // What Escape writes back into the twelve fields: the settings in use.
    FieldTexts EscapeTexts() const;

    // The chart, at the chart area's size in device pixels (never negative). A resize keeps
    // the old picture until the next Redraw.
    void ResizeChart(std::int32_t width, std::int32_t height);
    // Draws the chart at the raster's size. An area narrower than two columns is not drawn:
    // the face shows it plain silver (clSilver).
    void Redraw();
    const Raster& Chart() const { return chart_; }
    Raster& Chart() { return chart_; }
    // How many times Redraw ran.
    int RedrawCount() const { return redrawCount_; }
    // Whether there is a chart to show, copy and save: an area two columns wide and a row high.
    // The chart actions (ChartActions) are enabled exactly then.
    bool ChartDrawn() const;

    // The four readout captions for device-pixel column `column` of the chart, for a face that
    // moves the mouse over it; nothing for a chart narrower than two columns.
    std::optional<ReadoutTexts> ReadoutAt(std::int64_t column, std::string_view separator) const;

    // Copy table's text: the CSV table of the chart's columns (as ratiowise-cli table prints
    // it for the chart's width), its readout texts with `separator`.
    std::string TableCsv(std::string_view separator) const;

  private:
    TuningLimits limits_;
    Raster chart_;
    int redrawCount_ = 0;
    bool inSettingsPass_ = false;
};

// A tick in the options window: box k of `column` writes its enabled flag (1 ticked, 0 not).
// The face then redraws the chart. An index outside the column changes nothing and gives
// false.
bool SetOptionFlag(Column column, int k, bool ticked);
// The flag box k of `column` shows when the window is built.
bool OptionFlag(Column column, int k);

} // namespace ratiowise::form
