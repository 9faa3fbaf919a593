// The options window: one check box for each memory ratio and each LDT multiplier, built from
// the frequency tables. Every change of a box writes its enabled flag and then announces the
// change (EnabledSetsChanged); the main window connects that to its redraw. This window knows
// nothing of the main window.
#pragma once

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;

class TfrmMoreOptions : public QWidget {
    Q_OBJECT

  public:
    // `owner` (the main window): this window stays above it, is centred over it when first shown
    // and is destroyed with it.
    explicit TfrmMoreOptions(QWidget* owner);

    QLabel* lblRatios = nullptr;
    QLabel* lblLDTMults = nullptr;
    QFrame* Bevel1 = nullptr;

    void FormCreate();
    void FormClose();
    void RatioCheckClick(QCheckBox* Sender);
    void LDTMultCheckClick(QCheckBox* Sender);

  signals:
    // A box changed the enabled memory ratios or LDT multipliers; its flag is already written.
    // Once for every change of a box by the user or by code, never while the window is built.
    void EnabledSetsChanged();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void CaptionLDTMults();

    // Whether the window has been placed over its owner (at its first showing only).
    bool placed_ = false;
};
