#include "form/MainWindow.h"

#include "chart/Chart.h"
#include "model/Tables.h"
#include "text/Table.h"

#include <algorithm>

namespace ratiowise::form {

FocusAfterError FocusAfter(PassTrigger trigger) {
    return trigger == PassTrigger::Enter ? FocusAfterError::FieldOfEnter : FocusAfterError::MovedTo;
}

KeyAction ActionForKey(int key) {
    switch (key) {
    case KeyEnter:
        return KeyAction::SettingsPass;
    case KeyEscape:
        return KeyAction::WriteBackTexts;
    default:
        return KeyAction::None;
    }
}

PassOutcome MainWindow::SettingsPass(const FieldTexts& texts, const ErrorBox& showError) {
    PassOutcome outcome;
    if (inSettingsPass_) {
        return outcome;
    }
    // Set until the error box has closed, so that the focus changes the box causes (it takes
    // the focus, and gives it back) start no second pass.
    inSettingsPass_ = true;
    outcome.ran = true;
    const SettingsPassResult result = RunSettingsPass(texts, limits_);
    outcome.ok = result.ok;
    if (!result.ok) {
        outcome.failedField = result.failedField;
        outcome.message = Fields[result.failedField].message;
        if (showError) {
            showError(outcome.message);
        }
    } else {
        outcome.maxMultText = result.maxMultText;
        outcome.redraw = true;
    }
    inSettingsPass_ = false;
    return outcome;
}

FieldTexts MainWindow::EscapeTexts() const {
    return ratiowise::EscapeTexts(limits_);
}

void MainWindow::ResizeChart(std::int32_t width, std::int32_t height) {
    chart_.Resize(std::max<std::int32_t>(0, width), std::max<std::int32_t>(0, height));
}

void MainWindow::Redraw() {
    ++redrawCount_;
    // A chart needs two columns at least; a narrower area shows plain silver and costs nothing.
    if (chart_.Width() >= 2) {
        DrawChart(chart_, chart_.Width(), chart_.Height(), limits_);
    }
}

bool MainWindow::ChartDrawn() const {
    return chart_.Width() >= 2 && chart_.Height() >= 1;
}

std::optional<ReadoutTexts> MainWindow::ReadoutAt(std::int64_t column,
                                                  std::string_view separator) const {
    if (chart_.Width() < 2) {
        return std::nullopt; // no column mapping for an area this narrow
    }
    return ratiowise::ReadoutAt(limits_, column, chart_.Width(), separator);
}

std::string MainWindow::TableCsv(std::string_view separator) const {
    return ratiowise::TableCsv(limits_, chart_.Width(), separator);
}

namespace {

unsigned char* FlagsOf(Column column) {
    return column == Column::Ratios ? RatioEnabled : LDTMultEnabled;
}

} // namespace

bool SetOptionFlag(Column column, int k, bool ticked) {
    if (k < 0 || k >= ColumnOf(column).count) {
        return false;
    }
    FlagsOf(column)[k] = ticked ? 1 : 0;
    return true;
}

bool OptionFlag(Column column, int k) {
    return k >= 0 && k < ColumnOf(column).count && FlagsOf(column)[k] != 0;
}

} // namespace ratiowise::form
