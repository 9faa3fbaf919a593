#include "win/MainForm.h"

#include "form/SpotList.h"
#include "form/Texts.h"
#include "win/Controls.h"
#include "win/MoreOptForm.h"
#include "win/Resource.h"
#include "win/SpotsForm.h"
#include "winsys/Locale.h"
#include "winsys/PngEncoder.h"
#include "winsys/Utf.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

TfrmMain* frmMain = nullptr;

namespace {

using namespace ratiowise;
using namespace ratiowise::win;
using form::Component;
using form::Kind;
using form::MainLayout;

constexpr wchar_t MainClass[] = L"TfrmMain";
constexpr wchar_t ChartAreaClass[] = L"RatiowiseChartArea";
constexpr DWORD MainStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD MainExStyle = 0;

// Posted by a field that lost the focus to another control of the window: the settings pass
// runs once the move is complete, with the focus already on the new control.
constexpr UINT WM_FIELDLEFT = WM_APP + 1;

// The control identifier of layout row `index`.
int ControlId(int index) {
    return ControlIdBase + index;
}

// The window's member for each component of the layout, by name.
using Member = HWND TfrmMain::*;
constexpr std::pair<const char*, Member> Members[] = {
    {"Image1", &TfrmMain::Image1},           {"Panel1", &TfrmMain::Panel1},
    {"lblHTT", &TfrmMain::lblHTT},           {"lblCPU", &TfrmMain::lblCPU},
    {"lblMem", &TfrmMain::lblMem},           {"lblLDT", &TfrmMain::lblLDT},
    {"Panel2", &TfrmMain::Panel2},           {"Label1", &TfrmMain::Label1},
    {"Label2", &TfrmMain::Label2},           {"Label3", &TfrmMain::Label3},
    {"Label4", &TfrmMain::Label4},           {"editCPUMin", &TfrmMain::editCPUMin},
    {"editCPUMax", &TfrmMain::editCPUMax},   {"editCPUGMin", &TfrmMain::editCPUGMin},
    {"Label5", &TfrmMain::Label5},           {"Label6", &TfrmMain::Label6},
    {"editMemMin", &TfrmMain::editMemMin},   {"editMemMax", &TfrmMain::editMemMax},
    {"Label7", &TfrmMain::Label7},           {"Label8", &TfrmMain::Label8},
    {"editMemGMin", &TfrmMain::editMemGMin}, {"Label9", &TfrmMain::Label9},
    {"editLDTMax", &TfrmMain::editLDTMax},   {"Label11", &TfrmMain::Label11},
    {"Label12", &TfrmMain::Label12},         {"editLDTGMin", &TfrmMain::editLDTGMin},
    {"Label10", &TfrmMain::Label10},         {"editLDTMin", &TfrmMain::editLDTMin},
    {"Label13", &TfrmMain::Label13},         {"Label14", &TfrmMain::Label14},
    {"Label15", &TfrmMain::Label15},         {"editHTTMax", &TfrmMain::editHTTMax},
    {"editHTTMin", &TfrmMain::editHTTMin},   {"Label16", &TfrmMain::Label16},
    {"editMaxMult", &TfrmMain::editMaxMult}, {"Button1", &TfrmMain::Button1},
};

static_assert(std::size(Members) == form::ComponentCount, "one member for each row");

Member MemberNamed(const char* name) {
    for (const auto& [memberName, member] : Members) {
        if (std::strcmp(memberName, name) == 0) {
            return member;
        }
    }
    return nullptr;
}

const Component& Row(int index) {
    return MainLayout[static_cast<std::size_t>(index)];
}

std::wstring Text(const char* text) {
    return text != nullptr ? winsys::WideFromUtf8(text) : std::wstring();
}

// The order in which the settings panel's controls are made, which is the order Tab follows
// and the order a screen reader reads them in: the tab stops in their tab sequence, each field
// right after the caption label that names it for assistive technology, and every other label
// of the panel (the group captions) before the first stop below it.
std::vector<int> SettingsPanelOrder() {
    std::vector<bool> placed(form::ComponentCount, false);
    std::vector<int> order;
    const auto place = [&](int index) {
        if (index >= 0 && !placed[static_cast<std::size_t>(index)]) {
            order.push_back(index);
            placed[static_cast<std::size_t>(index)] = true;
        }
    };
    std::vector<int> captions(form::ComponentCount, -1);
    for (int k = 0; k < FieldCount; ++k) {
        captions[static_cast<std::size_t>(form::FieldComponent(k))] = form::FieldCaptionLabel(k);
    }
    for (const int stop : form::TabSequence()) {
        if (stop < 0) {
            continue;
        }
        for (int i = 0; i < form::ComponentCount; ++i) {
            const bool caption = std::find(captions.begin(), captions.end(), i) != captions.end();
            if (Row(i).parent == form::Parent::SettingsPanel && Row(i).tabOrder < 0 && !caption &&
                Row(i).top < Row(stop).top) {
                place(i);
            }
        }
        place(captions[static_cast<std::size_t>(stop)]);
        place(stop);
    }
    for (int i = 0; i < form::ComponentCount; ++i) {
        if (Row(i).parent == form::Parent::SettingsPanel) {
            place(i);
        }
    }
    return order;
}

// The command of each chart action, in the order of form::ChartActions.
constexpr WORD ChartActionCommands[form::ChartActionCount] = {IDM_COPYCHART, IDM_SAVECHART,
                                                              IDM_COPYTABLE};

ACCEL AcceleratorOf(const form::Shortcut& shortcut, WORD command) {
    BYTE flags = FVIRTKEY;
    flags |= shortcut.control ? FCONTROL : 0;
    flags |= shortcut.shift ? FSHIFT : 0;
    return ACCEL{flags, static_cast<WORD>(shortcut.key), command};
}

// The accelerator table of the chart's actions and of the sweet spots window.
HACCEL MakeAccelerators() {
    ACCEL keys[form::ChartActionCount + 1];
    for (int a = 0; a < form::ChartActionCount; ++a) {
        keys[a] = AcceleratorOf(form::ChartActions[static_cast<std::size_t>(a)].shortcut,
                                ChartActionCommands[a]);
    }
    keys[form::ChartActionCount] = AcceleratorOf(form::SpotsAction.shortcut, IDM_SWEETSPOTS);
    return CreateAcceleratorTableW(keys, form::ChartActionCount + 1);
}

void RegisterClasses(HINSTANCE instance, WNDPROC mainProc, WNDPROC chartProc) {
    WNDCLASSEXW main{};
    main.cbSize = sizeof main;
    main.lpfnWndProc = mainProc;
    main.hInstance = instance;
    main.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_RATIOWISE));
    main.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_RATIOWISE),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    main.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    main.lpszClassName = MainClass;
    RegisterClassExW(&main);

    // The chart area paints the whole of itself, so it has no background to erase.
    WNDCLASSEXW chart{};
    chart.cbSize = sizeof chart;
    chart.lpfnWndProc = chartProc;
    chart.hInstance = instance;
    chart.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    chart.lpszClassName = ChartAreaClass;
    RegisterClassExW(&chart);

    RegisterPanelClass(instance);
}

// Clipboard data from `bytes` bytes at `data`; null when there is no memory for it.
HGLOBAL GlobalCopy(const void* data, std::size_t bytes) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) {
        return nullptr;
    }
    void* target = GlobalLock(memory);
    if (target == nullptr) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(target, data, bytes);
    GlobalUnlock(memory);
    return memory;
}

// Puts `memory` on the clipboard as `format`, replacing what is there; gives it back if that
// fails.
void PutOnClipboard(HWND owner, UINT format, HGLOBAL memory) {
    if (memory == nullptr) {
        return;
    }
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    if (SetClipboardData(format, memory) == nullptr) {
        GlobalFree(memory);
    }
    CloseClipboard();
}

} // namespace

TfrmMain::TfrmMain(HINSTANCE instance) : instance_(instance) {
    frmMain = this;
    RegisterClasses(instance, WindowProc, ChartAreaProc);
    Handle = CreateWindowExW(MainExStyle, MainClass, Text(form::WindowTitle).c_str(), MainStyle,
                             CW_USEDEFAULT, CW_USEDEFAULT, form::ClientWidth, form::ClientHeight,
                             nullptr, nullptr, instance, this);
    if (Handle == nullptr) {
        return;
    }
    dpi_ = GetDpiForWindow(Handle);
    accelerators_ = MakeAccelerators();
    MakeFonts();
    BuildControls();
    TakeLocale();
    FormCreate();
}

TfrmMain::~TfrmMain() {
    SpotsForm.reset();
    OptionsForm.reset();
    if (Handle != nullptr) {
        DestroyWindow(Handle);
    }
    if (accelerators_ != nullptr) {
        DestroyAcceleratorTable(accelerators_);
    }
    DeleteObject(windowFont_);
    DeleteObject(controlFont_);
    if (frmMain == this) {
        frmMain = nullptr;
    }
}

void TfrmMain::MakeFonts() {
    HFONT oldWindow = windowFont_;
    HFONT oldControl = controlFont_;
    windowFont_ = CreateFace(form::Face::Window, dpi_);
    controlFont_ = CreateFace(form::Face::Control, dpi_);
    for (int i = 0; i < form::ComponentCount; ++i) {
        if (components_[i] != nullptr) {
            HFONT font = Row(i).face == form::Face::Window ? windowFont_ : controlFont_;
            SendMessageW(components_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    }
    if (oldWindow != nullptr) {
        DeleteObject(oldWindow);
    }
    if (oldControl != nullptr) {
        DeleteObject(oldControl);
    }
}

HWND TfrmMain::MakeControl(int index, HWND parent) {
    const Component& row = Row(index);
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    std::wstring text = Text(row.text);
    switch (row.kind) {
    case Kind::ChartArea:
        windowClass = ChartAreaClass;
        // Its text names it for assistive technology, as a standard control is named.
        if (const form::AccessibleInfo* info = form::AccessibleFor(row.name)) {
            text = Text(info->name);
        }
        break;
    case Kind::Panel:
        windowClass = PanelClass;
        style |= WS_CLIPCHILDREN;
        exStyle |= WS_EX_CONTROLPARENT;
        break;
    case Kind::Label:
    case Kind::Readout:
        style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
        break;
    case Kind::TwoLineLabel:
        style |= SS_LEFT | SS_NOPREFIX;
        break;
    case Kind::Field:
        windowClass = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
    case Kind::Button:
        windowClass = L"BUTTON";
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
    }
    HWND control = CreateWindowExW(exStyle, windowClass, text.c_str(), style, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(index))),
                                   instance_, nullptr);
    if (control == nullptr) {
        return nullptr;
    }
    components_[index] = control;
    if (const Member member = MemberNamed(row.name)) {
        this->*member = control;
    }
    HFONT font = row.face == form::Face::Window ? windowFont_ : controlFont_;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (row.kind == Kind::ChartArea) {
        SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    } else if (row.kind == Kind::Field) {
        SetWindowSubclass(control, FieldProc, 1, reinterpret_cast<DWORD_PTR>(this));
    } else if (row.kind == Kind::Button) {
        SetWindowSubclass(control, ButtonProc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    return control;
}

// The window's own children in the order of the layout, then the readout strip's labels, then
// the settings panel's controls in their tab order.
void TfrmMain::BuildControls() {
    for (int i = 0; i < form::ComponentCount; ++i) {
        if (Row(i).parent == form::Parent::Window) {
            MakeControl(i, Handle);
        }
    }
    for (int i = 0; i < form::ComponentCount; ++i) {
        if (Row(i).parent == form::Parent::ReadoutStrip) {
            MakeControl(i, Panel1);
        }
    }
    for (const int i : SettingsPanelOrder()) {
        MakeControl(i, Panel2);
    }
    for (int k = 0; k < FieldCount; ++k) {
        fields_[k] = components_[static_cast<std::size_t>(form::FieldComponent(k))];
    }
    PlaceControls();
}

// A label takes the size of its caption.
void TfrmMain::SizeLabel(int index) {
    HWND label = components_[index];
    const Component& row = Row(index);
    HFONT font = row.face == form::Face::Window ? windowFont_ : controlFont_;
    const int length = GetWindowTextLengthW(label);
    std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(GetWindowTextW(label, caption.data(), length + 1)));
    SIZE size = TextExtent(font, caption);
    if (row.kind == Kind::TwoLineLabel) {
        // Two lines, as wide as the layout says, or as the longer word and a little room where
        // the face is wider.
        int widest = 0;
        for (std::size_t start = 0; start <= caption.size();) {
            std::size_t end = caption.find(L' ', start);
            if (end == std::wstring::npos) {
                end = caption.size();
            }
            widest = std::max<int>(
                widest, TextExtent(font, std::wstring_view(caption).substr(start, end - start)).cx);
            start = end + 1;
        }
        const int width = std::max(Scale(row.width, dpi_), widest + Scale(2, dpi_));
        size = TextExtent(font, caption, width);
        size.cx = width;
        size.cy = std::max<LONG>(size.cy, Scale(row.height, dpi_));
    }
    SetWindowPos(label, nullptr, Scale(row.left, dpi_), Scale(row.top, dpi_), size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(label, nullptr, TRUE);
}

// Every component that has a place of its own, at the window's DPI; the aligned ones follow the
// client area (AlignControls).
void TfrmMain::PlaceControls() {
    for (int i = 0; i < form::ComponentCount; ++i) {
        const Component& row = Row(i);
        switch (row.kind) {
        case Kind::ChartArea:
        case Kind::Panel:
            break;
        case Kind::Label:
        case Kind::Readout:
        case Kind::TwoLineLabel:
            SizeLabel(i);
            break;
        case Kind::Field:
        case Kind::Button:
            SetWindowPos(components_[i], nullptr, Scale(row.left, dpi_), Scale(row.top, dpi_),
                         Scale(row.width, dpi_), Scale(row.height, dpi_),
                         SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
    }
}

// The panels keep their extents: the readout strip spans the whole bottom edge, the settings
// panel the left edge above it, and the chart area takes the rest.
void TfrmMain::AlignControls() {
    if (Image1 == nullptr) {
        return;
    }
    RECT client;
    GetClientRect(Handle, &client);
    const int w = client.right;
    const int h = client.bottom;
    const int stripHeight = Scale(form::ReadoutStripHeight, dpi_);
    const int panelWidth = Scale(form::SettingsPanelWidth, dpi_);
    const int stripTop = std::max(0, h - stripHeight);
    HDWP moves = BeginDeferWindowPos(3);
    moves = DeferWindowPos(moves, Panel1, nullptr, 0, stripTop, w, stripHeight,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    moves = DeferWindowPos(moves, Panel2, nullptr, 0, 0, panelWidth, stripTop,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    moves = DeferWindowPos(moves, Image1, nullptr, panelWidth, 0, std::max(0, w - panelWidth),
                           stripTop, SWP_NOZORDER | SWP_NOACTIVATE);
    EndDeferWindowPos(moves);
}

void TfrmMain::FormCreate() {
    // The chart area fills what the two panels leave free, from now on and at every resize.
    AlignControls();
    // The bitmap starts empty: the first pass's redraw renders nothing, the first resize does.
    Form.ResizeChart(0, 0);
    ConfigChanged();
    OptionsForm = std::make_unique<TfrmMoreOptions>(instance_, Handle, separator_);
    // Every change of a box in the options window redraws the chart, its flag already written.
    OptionsForm->EnabledSetsChanged = [this] { Redraw(); };
    SpotsForm = std::make_unique<TfrmSweetSpots>(instance_, Handle, Limits, separator_);
    SpotsForm->CursorChanged = [this] { SpotsCursorChanged(); };
}

void TfrmMain::Show(int showCommand) {
    if (Handle == nullptr) {
        return;
    }
    // Centred on its screen, with the layout's client size at the window's DPI.
    RECT frame{0, 0, Scale(form::ClientWidth, dpi_), Scale(form::ClientHeight, dpi_)};
    AdjustWindowRectExForDpi(&frame, MainStyle, FALSE, MainExStyle, dpi_);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(Handle, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    SetWindowPos(Handle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(Handle, showCommand);
    UpdateWindow(Handle);
    SetFocus(lastFocus_ != nullptr ? lastFocus_ : fields_[0]);
}

void TfrmMain::FormResize() {
    RECT area;
    GetClientRect(Image1, &area);
    // Under per-monitor awareness the client area is in device pixels: every device column is
    // a chart column of its own.
    Form.ResizeChart(area.right, area.bottom);
    Redraw();
}

void TfrmMain::Redraw() {
    // A chart needs two columns at least; a narrower area shows plain silver and costs nothing.
    Form.Redraw();
    // The sweet spots follow every redraw (a shown list at once); its selection may move the
    // cursor line before the chart is painted.
    if (SpotsForm != nullptr) {
        SpotsForm->SettingsChanged();
    }
    if (Image1 != nullptr) {
        InvalidateRect(Image1, nullptr, FALSE);
        UpdateWindow(Image1);
    }
}

// Copies the last rendered chart onto the chart area, one bitmap pixel to one device pixel,
// straight from the raster: its words are the 32-bit pixels of a top-down device-independent
// bitmap. A selected sweet spot's cursor line goes over it on the screen only: the raster, and
// so what Copy chart and Save chart take, stays the chart.
void TfrmMain::FormPaint(HDC dc) {
    RECT area;
    GetClientRect(Image1, &area);
    if (!Form.ChartDrawn()) {
        HBRUSH silver = CreateSolidBrush(clSilver);
        FillRect(dc, &area, silver);
        DeleteObject(silver);
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = ChartBitmap.Width();
    info.bmiHeader.biHeight = -ChartBitmap.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, 0, 0, ChartBitmap.Width(), ChartBitmap.Height(), 0, 0, ChartBitmap.Width(),
                  ChartBitmap.Height(), ChartBitmap.Pixels(), &info, DIB_RGB_COLORS, SRCCOPY);
    const std::optional<double> cursor =
        SpotsForm != nullptr ? SpotsForm->List.CursorHTT() : std::nullopt;
    if (cursor) {
        // One device column, the chart's column nearest that HTT, as high as the chart.
        if (const std::optional<std::int64_t> column =
                form::ColumnOfHTT(Limits, *cursor, ChartBitmap.Width())) {
            RECT line{static_cast<LONG>(*column), 0, static_cast<LONG>(*column + 1),
                      ChartBitmap.Height()};
            HBRUSH brush = CreateSolidBrush(form::SpotCursorColour);
            FillRect(dc, &line, brush);
            DeleteObject(brush);
        }
    }
}

void TfrmMain::Image1MouseMove(int X, int /*Y*/) {
    const std::optional<ReadoutTexts> texts = Form.ReadoutAt(X, separator_);
    if (!texts) {
        return; // no column mapping for an area this narrow
    }
    // The mouse takes the readout back from a selected spot, and its line goes.
    if (SpotsForm != nullptr && SpotsForm->List.CursorHTT()) {
        SpotsForm->List.HideCursor();
        InvalidateRect(Image1, nullptr, FALSE);
    }
    ShowReadout(*texts);
}

void TfrmMain::ShowReadout(const ReadoutTexts& texts) {
    for (auto [label, text] :
         {std::pair{lblHTT, &texts.lblHTT}, std::pair{lblLDT, &texts.lblLDT},
          std::pair{lblCPU, &texts.lblCPU}, std::pair{lblMem, &texts.lblMem}}) {
        // A move within one column, or a vertical one, gives the same text: the label is
        // neither rewritten nor sized again, which would only repaint it.
        if (ControlText(label) == *text) {
            continue;
        }
        SetControlText(label, *text);
        for (int i = 0; i < form::ComponentCount; ++i) {
            if (components_[i] == label) {
                SizeLabel(i);
            }
        }
    }
}

bool TfrmMain::ConfigChanged() {
    if (Form.InSettingsPass()) {
        return false;
    }
    FieldTexts texts;
    for (int k = 0; k < FieldCount; ++k) {
        texts[k] = ControlText(fields_[k]);
    }
    const form::PassOutcome outcome =
        Form.SettingsPass(texts, [this](const std::string& message) { ShowError(message); });
    if (!outcome.ok) {
        return false;
    }
    SetControlText(editMaxMult, outcome.maxMultText);
    if (outcome.redraw) {
        Redraw();
    }
    return true;
}

// A modal box over the whole program: the message, the caption "Error", one OK button, no
// icon. When it closes, the focus goes back where it was.
void TfrmMain::ShowError(const std::string& message) {
    HWND focused = GetFocus();
    HWND options = OptionsForm != nullptr ? OptionsForm->Handle : nullptr;
    const bool optionsEnabled = options != nullptr && IsWindowEnabled(options);
    if (optionsEnabled) {
        EnableWindow(options, FALSE);
    }
    HWND spots = SpotsForm != nullptr ? SpotsForm->Handle : nullptr;
    const bool spotsEnabled = spots != nullptr && IsWindowEnabled(spots);
    if (spotsEnabled) {
        EnableWindow(spots, FALSE);
    }
    MessageBoxW(Handle, winsys::WideFromUtf8(message).c_str(), Text(form::ErrorCaption).c_str(),
                MB_OK);
    if (spotsEnabled) {
        EnableWindow(spots, TRUE);
    }
    if (optionsEnabled) {
        EnableWindow(options, TRUE);
    }
    ReturnFocus(focused);
}

void TfrmMain::ReturnFocus(HWND focused) {
    if (focused != nullptr && IsChild(Handle, focused)) {
        SetActiveWindow(Handle);
        SetFocus(focused);
    }
}

void TfrmMain::editConfigKeyDown(HWND /*Sender*/, int Key) {
    switch (form::ActionForKey(Key)) {
    case form::KeyAction::SettingsPass:
        ConfigChanged();
        break;
    case form::KeyAction::WriteBackTexts: {
        const FieldTexts texts = Form.EscapeTexts();
        for (int k = 0; k < FieldCount; ++k) {
            SetControlText(fields_[k], texts[k]);
        }
        break;
    }
    case form::KeyAction::None:
        break;
    }
}

void TfrmMain::Button1Click() {
    OptionsForm->SetVisible(!OptionsForm->Visible());
}

void TfrmMain::ShowChartMenu(LPARAM screenPoint) {
    POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    if (at.x == -1 && at.y == -1) {
        // From the keyboard: at the chart area's corner.
        at = POINT{0, 0};
        ClientToScreen(Image1, &at);
    }
    HMENU menu = CreatePopupMenu();
    const UINT state = Form.ChartDrawn() ? MF_ENABLED : MF_GRAYED;
    for (int a = 0; a < form::ChartActionCount; ++a) {
        const form::ChartActionInfo& info = form::ChartActions[static_cast<std::size_t>(a)];
        if (static_cast<form::ChartAction>(a) == form::FirstAfterSeparator) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        }
        // The menu shows each action's shortcut after a tab.
        const std::wstring text = Text(info.text) + L"\t" + Text(info.shortcut.text);
        AppendMenuW(menu, MF_STRING | state, ChartActionCommands[a], text.c_str());
    }
    // Below the chart's actions, always enabled: the list of the HTTs to set.
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    const std::wstring spots =
        Text(form::SpotsAction.text) + L"\t" + Text(form::SpotsAction.shortcut.text);
    AppendMenuW(menu, MF_STRING | MF_ENABLED, IDM_SWEETSPOTS, spots.c_str());
    TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, Handle,
                     nullptr);
    DestroyMenu(menu);
}

void TfrmMain::CopyChart() {
    if (!Form.ChartDrawn()) {
        return;
    }
    // A bottom-up device-independent bitmap of 32-bit pixels, as CF_DIB is commonly read.
    const std::int32_t w = ChartBitmap.Width();
    const std::int32_t h = ChartBitmap.Height();
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    std::vector<unsigned char> dib(sizeof(BITMAPINFOHEADER) + rowBytes * h);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(rowBytes * h);
    std::memcpy(dib.data(), &header, sizeof header);
    for (std::int32_t y = 0; y < h; ++y) {
        std::memcpy(dib.data() + sizeof header + rowBytes * (h - 1 - y),
                    ChartBitmap.Pixels() + static_cast<std::size_t>(y) * w, rowBytes);
    }
    PutOnClipboard(Handle, CF_DIB, GlobalCopy(dib.data(), dib.size()));
}

void TfrmMain::SaveChartAs() {
    if (!Form.ChartDrawn()) {
        return;
    }
    HWND focused = GetFocus();
    std::vector<wchar_t> file(32768, L'\0');
    Text(form::SaveDefaultName).copy(file.data(), file.size() - 1);
    // The filter: its name and pattern, each ended by a null, and a null after the last.
    std::wstring filter = Text(form::SaveFilterName) + L" (" + Text(form::SaveFilterPattern) +
                          L")" + L'\0' + Text(form::SaveFilterPattern) + L'\0';
    const std::wstring title = Text(form::SaveDialogTitle);
    const std::wstring suffix = Text(form::SaveDefaultSuffix);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Handle;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = suffix.c_str();
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    const bool chosen = GetSaveFileNameW(&dialog) != FALSE;
    // The dialog took the activation; leaving the field that way applied nothing.
    ReturnFocus(focused);
    if (chosen) {
        SaveChart(file.data());
    }
}

bool TfrmMain::SaveChart(const std::wstring& path) {
    const std::string file = winsys::Utf8FromWide(path);
    std::string reason;
    if (winsys::SavePng(file, ChartBitmap, reason)) {
        return true;
    }
    ShowError(form::SaveErrorMessage(file, reason));
    return false;
}

void TfrmMain::CopyTable() {
    if (!Form.ChartDrawn()) {
        return;
    }
    // Text on the clipboard ends its lines with CR LF.
    const std::string csv = Form.TableCsv(separator_);
    std::string text;
    text.reserve(csv.size() + csv.size() / 32);
    for (const char c : csv) {
        if (c == '\n') {
            text += '\r';
        }
        text += c;
    }
    const std::wstring wide = winsys::WideFromUtf8(text);
    PutOnClipboard(Handle, CF_UNICODETEXT,
                   GlobalCopy(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t)));
}

void TfrmMain::SweetSpots() {
    if (SpotsForm != nullptr) {
        SpotsForm->Open();
    }
}

void TfrmMain::SpotsCursorChanged() {
    if (SpotsForm == nullptr) {
        return;
    }
    if (const std::optional<ReadoutTexts> texts = SpotsForm->List.CursorReadout(separator_)) {
        ShowReadout(*texts);
    }
    if (Image1 != nullptr) {
        InvalidateRect(Image1, nullptr, FALSE);
    }
}

void TfrmMain::TakeLocale() {
    separator_ = winsys::UserDecimalSeparator();
    if (OptionsForm != nullptr) {
        OptionsForm->CaptionLDTMults(separator_);
    }
    if (SpotsForm != nullptr) {
        SpotsForm->SetSeparator(separator_);
    }
}

// Ctrl+C belongs to a field while it has selected text; with nothing selected it is the
// window's "Copy chart".
bool TfrmMain::FieldOwnsCopy(const MSG& message) const {
    if (message.message != WM_KEYDOWN || message.wParam != 'C' ||
        (GetKeyState(VK_CONTROL) & 0x8000) == 0 || (GetKeyState(VK_SHIFT) & 0x8000) != 0) {
        return false;
    }
    HWND focused = GetFocus();
    if (std::find(fields_.begin(), fields_.end(), focused) == fields_.end()) {
        return false;
    }
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(focused, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return start != end;
}

bool TfrmMain::PreTranslateMessage(MSG& message) {
    if (Handle == nullptr || message.hwnd == nullptr) {
        return false;
    }
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    if (root == Handle) {
        if (!FieldOwnsCopy(message) && TranslateAcceleratorW(Handle, accelerators_, &message)) {
            return true;
        }
        return IsDialogMessageW(Handle, &message) != FALSE;
    }
    if (OptionsForm != nullptr && root == OptionsForm->Handle) {
        return IsDialogMessageW(root, &message) != FALSE;
    }
    if (SpotsForm != nullptr && root == SpotsForm->Handle) {
        return SpotsForm->PreTranslateMessage(message);
    }
    return false;
}

void TfrmMain::DpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    MakeFonts();
    PlaceControls();
    SetWindowPos(Handle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    AlignControls();
    FormResize();
}

LRESULT TfrmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        // A minimised window keeps its chart: the restore brings the same size back.
        if (wParam == SIZE_MINIMIZED) {
            return 0;
        }
        AlignControls();
        if (Image1 != nullptr) {
            FormResize();
        }
        return 0;
    case WM_ACTIVATE:
        // The focus is the window's own: it goes back to the control that had it.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focused = GetFocus();
            if (focused != nullptr && IsChild(Handle, focused)) {
                lastFocus_ = focused;
            }
        } else if (HIWORD(wParam) == 0) {
            HWND target = lastFocus_ != nullptr ? lastFocus_ : fields_[0];
            if (target != nullptr) {
                SetFocus(target);
            }
        }
        return 0;
    case WM_FIELDLEFT:
        ConfigChanged();
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDM_COPYCHART:
            CopyChart();
            return 0;
        case IDM_SAVECHART:
            SaveChartAs();
            return 0;
        case IDM_COPYTABLE:
            CopyTable();
            return 0;
        case IDM_SWEETSPOTS:
            SweetSpots();
            return 0;
        default:
            if (reinterpret_cast<HWND>(lParam) == Button1 && HIWORD(wParam) == BN_CLICKED) {
                Button1Click();
                return 0;
            }
            break;
        }
        break;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        HWND control = reinterpret_cast<HWND>(lParam);
        COLORREF colour = GetSysColor(COLOR_WINDOWTEXT);
        for (int i = 0; i < form::ComponentCount; ++i) {
            if (components_[i] == control && Row(i).colour) {
                colour = *Row(i).colour; // a TColor is a COLORREF: 0x00BBGGRR
            }
        }
        SetTextColor(dc, colour);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SETTINGCHANGE:
        if (lParam != 0 && std::wcscmp(reinterpret_cast<const wchar_t*>(lParam), L"intl") == 0) {
            TakeLocale();
        }
        break;
    case WM_DPICHANGED:
        DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_CLOSE:
        DestroyWindow(Handle);
        return 0;
    case WM_DESTROY:
        Handle = nullptr;
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}

LRESULT CALLBACK TfrmMain::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<TfrmMain*>(create->lpCreateParams);
        self->Handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TfrmMain*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->Handle != window) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT CALLBACK TfrmMain::ChartAreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TfrmMain*>(GetWindowLongPtrW(area, GWLP_USERDATA));
    if (self != nullptr) {
        switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(area, &paint);
            self->FormPaint(dc);
            EndPaint(area, &paint);
            return 0;
        }
        case WM_MOUSEMOVE:
            self->Image1MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_CONTEXTMENU:
            self->ShowChartMenu(lParam);
            return 0;
        default:
            break;
        }
    }
    return DefWindowProcW(area, message, wParam, lParam);
}

LRESULT CALLBACK TfrmMain::FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR /*id*/, DWORD_PTR data) {
    auto* self = reinterpret_cast<TfrmMain*>(data);
    switch (message) {
    case WM_GETDLGCODE: {
        // Enter and Escape are the field's own, not the keyboard interface's.
        const LRESULT code = DefSubclassProc(field, message, wParam, lParam);
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key != nullptr && key->message == WM_KEYDOWN &&
            (key->wParam == VK_RETURN || key->wParam == VK_ESCAPE)) {
            return code | DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_KEYDOWN:
        // The field still gets the key afterwards, whatever the handler did.
        if (wParam == VK_RETURN) {
            self->editConfigKeyDown(field, 13);
        } else if (wParam == VK_ESCAPE) {
            self->editConfigKeyDown(field, 27);
        } else if (wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
            SendMessageW(field, EM_SETSEL, 0, -1);
        }
        break;
    case WM_CHAR:
        // The characters of Enter, Escape and Ctrl+A would only make a single-line field beep.
        if (wParam == L'\r' || wParam == L'\n' || wParam == 27 || wParam == 1) {
            return 0;
        }
        break;
    case WM_KILLFOCUS: {
        // Only a move to another control of this window leaves the field; losing the focus to
        // another window (the options window, a box, another program) does not.
        HWND next = reinterpret_cast<HWND>(wParam);
        if (next != nullptr && next != field && IsChild(self->Handle, next)) {
            PostMessageW(self->Handle, WM_FIELDLEFT, 0, 0);
        }
        break;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(field, FieldProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

LRESULT CALLBACK TfrmMain::ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR /*id*/, DWORD_PTR data) {
    auto* self = reinterpret_cast<TfrmMain*>(data);
    switch (message) {
    case WM_GETDLGCODE: {
        const LRESULT code = DefSubclassProc(button, message, wParam, lParam);
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
            return code | DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_KEYDOWN:
        // Enter on the focused button presses it, as Space does; a held key presses it once.
        if (wParam == VK_RETURN) {
            if ((lParam & (1 << 30)) == 0) {
                self->Button1Click();
            }
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == L'\r') {
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(button, ButtonProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}
