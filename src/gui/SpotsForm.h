// The sweet spots window: the step field, the list of the HTTs to set with their clocks, best
// first, and a status line, built from the form layer's table (form/SpotList.h). It follows the
// main window's settings through Follow, which the main window calls after every redraw while
// this window is shown, and announces a change of the selected spot (CursorChanged), which the
// main window marks over its chart and shows in its readout. This window knows nothing of the
// main window.
#pragma once

#include "form/SpotList.h"
#include "model/FrequencyModel.h"

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class QModelIndex;
class QTreeView;
class SpotsModel;

class TfrmSweetSpots : public QWidget {
    Q_OBJECT

  public:
    // `owner` (the main window): this window stays above it, is placed beside it when first
    // shown and is destroyed with it.
    explicit TfrmSweetSpots(QWidget* owner);
    ~TfrmSweetSpots() override;

    // The window's components, named as the rows of form::SpotsLayout.
    QLabel* lblStep = nullptr;
    QLineEdit* editStep = nullptr;
    QTreeView* lvSpots = nullptr;
    QLabel* lblSpotsStatus = nullptr;

    // The list and its selection, without the toolkit.
    ratiowise::form::SpotList List;

    // Recomputes the list for `limits` (and the enabled ratios and multipliers) and keeps the
    // selection on the same HTT where the new list has it. Announces CursorChanged.
    void Follow(const ratiowise::TuningLimits& limits);
    // The mouse has taken the readout back: the cursor line goes, the selection stays.
    void HideCursor();

    // Reads the step field (Enter, or the focus leaving it) and recomputes the list.
    void editStepExit();

  signals:
    // The spot that the cursor line marks, or none (List.CursorHTT()), may have changed.
    void CursorChanged();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BuildControls();
    void PlaceControls();
    void ShowList();
    void RowChosen(const QModelIndex& index);

    SpotsModel* model_ = nullptr;
    ratiowise::TuningLimits limits_;
    std::string separator_ = ".";
    // Set while the view is filled and its selection put back, which is no choice of a row.
    bool showing_ = false;
    // Whether the window has been placed beside its owner (at its first showing only).
    bool placed_ = false;
};
