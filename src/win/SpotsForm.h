// The sweet spots window on the plain Win32 API: the step field, the ranked list of the HTTs to
// set and the status line, built from the shared layout table (form::SpotsLayout). The list,
// its selection and the cursor line's state are the core's (form::SpotList); this window only
// moves texts between it and the screen. It knows nothing of the main window: the main window
// hands in its settings, asks for a new list after every redraw and draws the cursor line.
#pragma once

#include "form/SpotList.h"

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

class TfrmSweetSpots {
  public:
    // An owned window that stays above `owner`, placed beside it when first shown, destroyed
    // with it; it can be made larger than the layout, not smaller. Created hidden. `limits` are the
    // settings the list is computed for; they must outlive the window. `separator` is the decimal
    // separator of the rows.
    TfrmSweetSpots(HINSTANCE instance, HWND owner, const ratiowise::TuningLimits& limits,
                   const std::string& separator);
    ~TfrmSweetSpots();
    TfrmSweetSpots(const TfrmSweetSpots&) = delete;
    TfrmSweetSpots& operator=(const TfrmSweetSpots&) = delete;

    HWND Handle = nullptr;
    HWND lblStep = nullptr;
    HWND editStep = nullptr;
    HWND lvSpots = nullptr;
    HWND lblSpotsStatus = nullptr;

    // The cursor line may have changed (List.CursorHTT(), List.CursorReadout()): a row was
    // selected, the list was computed anew (a list that still holds the selected HTT keeps it
    // selected, with its new clocks) or the window hid (which drops the selection).
    std::function<void()> CursorChanged;

    // Shows the window with a list for the settings as they are now and gives the list the
    // focus; a window already shown is only activated.
    void Open();
    // Hides the window and drops the selection.
    void Close();
    bool Visible() const;
    // The settings changed or the chart was drawn again: a shown window computes its list anew
    // (a hidden one does so when it is next shown).
    void SettingsChanged();
    // Writes the rows again with another decimal separator.
    void SetSeparator(const std::string& separator);
    // The window's keyboard interface for a message to one of its controls: Escape closes the
    // window, Tab and Shift+Tab move between the step and the list. True when it is handled.
    bool PreTranslateMessage(MSG& message);

    // The list without a toolkit.
    ratiowise::form::SpotList List;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK StepProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT ListNotify(const NMHDR& header);

    void MakeControls();
    void MakeColumns();
    HWND ControlOf(ratiowise::form::SpotsKind kind) const;
    void PlaceControls();
    SIZE MinimumSize() const;
    void FitWindow();
    void PlaceBesideOwner();
    // Reads the step field and computes the list again.
    void ReadStep();
    // Computes the list for the settings and shows it, its selection carried over.
    void Refresh();
    // Takes the list's rows into the view; false when they are the ones it shows already.
    bool ShowRows();
    void ShowStatus();
    void FitColumns();
    // The list view's selection into the list's, and back.
    void TakeSelection();
    void ShowSelection();
    void AnnounceCursor();

    HINSTANCE instance_ = nullptr;
    HWND owner_ = nullptr;
    const ratiowise::TuningLimits& limits_;
    UINT dpi_ = 96;
    HFONT controlFont_ = nullptr;
    std::string separator_;
    // The rows the list view shows, cell by cell (its data: the view asks for each cell as it
    // paints), in UTF-16.
    std::vector<std::array<std::wstring, ratiowise::form::SpotsColumnCount>> rows_;
    // The list is computed for settings older than the main window's (it was hidden).
    bool stale_ = true;
    // While the window rewrites the list, the view's selection notices are its own doing.
    bool rewriting_ = false;
    bool placed_ = false;
    HWND lastFocus_ = nullptr;
};
