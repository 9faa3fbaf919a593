// The options window on the plain Win32 API: one check box for each memory ratio and each LDT
// multiplier, built from the frequency tables. Every change of a box writes its enabled flag
// and then announces the change (EnabledSetsChanged); the main window hands in its redraw.
// This window knows nothing of the main window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class TfrmMoreOptions {
  public:
    // A tool window owned by `owner`: it stays above it, is centred over it when first shown
    // and is destroyed with it. Created hidden; `separator` is the decimal separator of the
    // LDT captions.
    TfrmMoreOptions(HINSTANCE instance, HWND owner, const std::string& separator);
    ~TfrmMoreOptions();
    TfrmMoreOptions(const TfrmMoreOptions&) = delete;
    TfrmMoreOptions& operator=(const TfrmMoreOptions&) = delete;

    HWND Handle = nullptr;
    HWND lblRatios = nullptr;
    HWND lblLDTMults = nullptr;
    HWND Bevel1 = nullptr;

    // A box changed the enabled memory ratios or LDT multipliers; its flag is already written.
    std::function<void()> EnabledSetsChanged;

    void FormCreate();
    void FormClose();
    void RatioCheckClick(HWND Sender);
    void LDTMultCheckClick(HWND Sender);

    bool Visible() const;
    // Shows the window (centred over its owner the first time) or hides it.
    void SetVisible(bool visible);
    // Writes the LDT multipliers' captions again with another decimal separator.
    void CaptionLDTMults(const std::string& separator);

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void PlaceControls();

    HINSTANCE instance_ = nullptr;
    HWND owner_ = nullptr;
    UINT dpi_ = 96;
    HFONT controlFont_ = nullptr;
    std::string separator_;
    // The boxes of both columns, memory ratios first; each carries its table index as its Tag
    // (GWLP_USERDATA).
    std::vector<HWND> boxes_;
    // Whether the window has been placed over its owner (at its first showing only).
    bool placed_ = false;
};
