// The main window on the plain Win32 API: the settings panel on the left, the readout strip at
// the bottom and the chart area filling the rest, built from the shared layout table. The
// window stays thin: the settings pass, the readout texts, the table and the chart are the
// core's plain functions; the window only moves texts and pixels between them and the screen.
#pragma once

#include "chart/Raster.h"
#include "form/Layout.h"
#include "form/MainWindow.h"
#include "model/FrequencyModel.h"
#include "text/Readout.h"
#include "text/Settings.h"

#include <windows.h>

#include <array>
#include <memory>
#include <string>

class TfrmMoreOptions;
class TfrmSweetSpots;

class TfrmMain {
  public:
    // Creates the window, hidden, with its controls and the options window; FormCreate runs
    // within.
    explicit TfrmMain(HINSTANCE instance);
    ~TfrmMain();
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;

    // Shows the window centred on its screen.
    void Show(int showCommand);
    // Gives the window's keyboard interface a message before it is dispatched: the shortcuts,
    // Tab, Shift+Tab and Space in this window and the options window, and the sweet spots
    // window's keys. True when the message has been handled.
    bool PreTranslateMessage(MSG& message);

    HWND Handle = nullptr;

    // The window's components, in declaration order.
    HWND Image1 = nullptr; // the chart area: geometry, mouse moves and the context menu
    HWND Panel1 = nullptr; // the readout strip along the bottom edge
    HWND lblHTT = nullptr;
    HWND lblCPU = nullptr;
    HWND lblMem = nullptr;
    HWND lblLDT = nullptr;
    HWND Panel2 = nullptr; // the settings panel along the left edge
    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND Label3 = nullptr;
    HWND Label4 = nullptr;
    HWND editCPUMin = nullptr;
    HWND editCPUMax = nullptr;
    HWND editCPUGMin = nullptr;
    HWND Label5 = nullptr;
    HWND Label6 = nullptr;
    HWND editMemMin = nullptr;
    HWND editMemMax = nullptr;
    HWND Label7 = nullptr;
    HWND Label8 = nullptr;
    HWND editMemGMin = nullptr;
    HWND Label9 = nullptr;
    HWND editLDTMax = nullptr;
    HWND Label11 = nullptr;
    HWND Label12 = nullptr;
    HWND editLDTGMin = nullptr;
    HWND Label10 = nullptr;
    HWND editLDTMin = nullptr;
    HWND Label13 = nullptr;
    HWND Label14 = nullptr;
    HWND Label15 = nullptr;
    HWND editHTTMax = nullptr;
    HWND editHTTMin = nullptr;
    HWND Label16 = nullptr;
    HWND editMaxMult = nullptr;
    HWND Button1 = nullptr;

    // The window's behaviour and state, without the toolkit.
    ratiowise::form::MainWindow Form;
    // The twelve settings (Form's); only the settings pass writes them.
    ratiowise::TuningLimits& Limits = Form.Limits();
    // The last rendered chart (Form's), at the chart area's size in device pixels.
    ratiowise::Raster& ChartBitmap = Form.Chart();
    // The options window, created hidden with this window as its owner.
    std::unique_ptr<TfrmMoreOptions> OptionsForm;
    // The sweet spots window, created hidden with this window as its owner.
    std::unique_ptr<TfrmSweetSpots> SpotsForm;

    // Handlers.
    void FormCreate();
    void FormResize();
    void FormPaint(HDC dc);
    // X, Y: the cursor over the chart area in ChartBitmap's pixels (device pixels).
    void Image1MouseMove(int X, int Y);
    // The settings pass. Returns whether it reached its end (stored, rewrote and redrew).
    bool ConfigChanged();
    // Key: 13 Enter, 27 Escape; other keys do nothing.
    void editConfigKeyDown(HWND Sender, int Key);
    void Button1Click();
    // Renders the chart into ChartBitmap at its size and brings it to the screen at once.
    void Redraw();

    // The chart's context menu and shortcuts; none of them changes the settings or the chart.
    void CopyChart();   // Ctrl+C: the picture as a device-independent bitmap
    void SaveChartAs(); // Ctrl+S: asks for a file and writes the chart as PNG
    // Writes the chart as PNG into `path` through a temporary file in the same folder; on
    // failure shows one error box naming the file and the reason and leaves no file behind.
    bool SaveChart(const std::wstring& path);
    void CopyTable();  // Ctrl+Shift+C: the CSV table of the chart's columns as text
    void SweetSpots(); // Ctrl+Shift+P: opens the sweet spots window
    // The sweet spots window's cursor changed: while a selected spot's cursor is shown the
    // readout shows that spot and a thin line marks its HTT over the chart.
    void SpotsCursorChanged();

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ChartAreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void BuildControls();
    HWND MakeControl(int index, HWND parent);
    void MakeFonts();
    void PlaceControls();
    void AlignControls();
    void SizeLabel(int index);
    void ShowReadout(const ratiowise::ReadoutTexts& texts);
    void ShowChartMenu(LPARAM screenPoint);
    bool FieldOwnsCopy(const MSG& message) const;
    void ShowError(const std::string& message);
    void ReturnFocus(HWND focused);
    void TakeLocale();
    void DpiChanged(UINT dpi, const RECT& suggested);

    HINSTANCE instance_ = nullptr;
    UINT dpi_ = 96;
    HFONT windowFont_ = nullptr;
    HFONT controlFont_ = nullptr;
    HACCEL accelerators_ = nullptr;
    // The component of each layout row, by its index in the layout.
    std::array<HWND, ratiowise::form::ComponentCount> components_{};
    // The fields in the order the settings pass reads them (and the tab order).
    std::array<HWND, ratiowise::FieldCount> fields_{};
    std::string separator_ = ".";
    // The control that had the focus when the window was last deactivated.
    HWND lastFocus_ = nullptr;
};

// The one main window, set before its construction begins.
extern TfrmMain* frmMain;
