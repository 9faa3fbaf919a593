// The sweet spots window on the plain Win32 API: the step field, the ranked list of the HTTs to
// set and the status line, built from the shared layout table (form::SpotsLayout). The list is
// the core's (form::SpotList); this window only moves its texts onto the screen and reports the
// spot the user selects. It knows nothing of the main window: the main window hands in its
// settings and asks for a new list after every redraw.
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
    // with it. Created hidden. `limits` are the settings the list is computed for; they must
    // outlive the window. `separator` is the decimal separator of the rows.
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

    // The selected spot changed: the spot, or null when no row is selected (the window hid, or
    // a new list no longer holds the selected HTT). A list that still holds the selected HTT
    // after an update keeps it selected and reports it again, with its new clocks.
    std::function<void(const ratiowise::SweetSpot* spot)> SpotSelected;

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
    void PlaceControls();
    void PlaceBesideOwner();
    // Reads the step field and computes the list again.
    void ReadStep();
    // Computes the list for the settings and shows it, keeping the selected HTT where the new
    // list still has it.
    void Refresh();
    // Takes the list's rows into the view; false when they are the ones it shows already.
    bool ShowRows();
    void ShowStatus();
    void FitColumns();
    // The row the list view has selected, or -1; and reporting it when it changed.
    int SelectedRow() const;
    void ReportSelection(bool always);

    HINSTANCE instance_ = nullptr;
    HWND owner_ = nullptr;
    const ratiowise::TuningLimits& limits_;
    UINT dpi_ = 96;
    HFONT controlFont_ = nullptr;
    std::string separator_;
    // The rows the list view shows, cell by cell (its data: the view asks for each cell as it
    // paints), in UTF-16.
    std::vector<std::array<std::wstring, ratiowise::form::SpotsColumnCount>> rows_;
    // The row last reported through SpotSelected, or -1.
    int reported_ = -1;
    // The list is computed for settings older than the main window's (it was hidden).
    bool stale_ = true;
    // While the window rewrites the list, the view's selection notices are its own doing.
    bool rewriting_ = false;
    bool placed_ = false;
    HWND lastFocus_ = nullptr;
};
