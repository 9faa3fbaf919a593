/*
 * Creates an owned tool window with two check box columns and keeps the form layer's option flags
 * in step with the ticks. The constructor makes the window, font and captions, then FormCreate
 * adds the boxes and PlaceControls gives everything its size. A click reaches HandleMessage as
 * WM_COMMAND, the control id picks the column, and the click handler stores the flag before it
 * calls EnabledSetsChanged. Layout reads boxes_, dpi_ and controlFont_, so all three must be set
 * before PlaceControls runs. Closing hides the window; Handle becomes null when it is destroyed.
 */
#include "win/MoreOptForm.h"

#include "form/Layout.h"
#include "form/MainWindow.h"
#include "win/Controls.h"
#include "win/Resource.h"
#include "winsys/Utf.h"

#include <algorithm>

namespace {

using namespace ratiowise;
using namespace ratiowise::win;
using form::Column;

constexpr wchar_t OptionsClass[] = L"TfrmMoreOptions";
// A tool window's frame: a small caption bar with a close box, not resizable.
constexpr DWORD OptionsStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD OptionsExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_CONTROLPARENT;

// Ids within a column are consecutive and columns lie 100 apart, so the range tests in
// HandleMessage stay distinct while a column has at most 100 boxes. For a column of value 1, box 3
// gets OptionBoxIdBase + 103.
int BoxId(Column column, int k) {
    return OptionBoxIdBase + 100 * static_cast<int>(column) + k;
}

} // namespace

TfrmMoreOptions::TfrmMoreOptions(HINSTANCE instance, HWND owner, const std::string& separator)
    : instance_(instance), owner_(owner), separator_(separator) {
    WNDCLASSEXW options{};
    options.cbSize = sizeof options;
    options.lpfnWndProc = WindowProc;
    options.hInstance = instance;
    options.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class background given as a system colour must be the colour index plus one, so that index
    // 0 is not taken for no brush.
    options.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    options.lpszClassName = OptionsClass;
    RegisterClassExW(&options);

    const std::wstring title = winsys::WideFromUtf8(form::OptionsTitle);
    // `this` travels as the creation parameter, and WindowProc picks it up in WM_NCCREATE. The
    // zero size is provisional: PlaceControls fits the window once its controls exist.
    Handle = CreateWindowExW(OptionsExStyle, OptionsClass, title.c_str(), OptionsStyle, 0, 0, 0, 0,
                             owner, nullptr, instance, this);
    if (Handle == nullptr) {
        return;
    }
    dpi_ = GetDpiForWindow(Handle);
    controlFont_ = CreateFace(form::Face::Control, dpi_);
    // Same order as form::OptionsColumns, since one index walks both.
    HWND* captions[] = {&lblRatios, &lblLDTMults};
    for (int c = 0; c < form::OptionsColumnCount; ++c) {
        const form::OptionsColumn& column = form::OptionsColumns[static_cast<std::size_t>(c)];
        *captions[c] = CreateWindowExW(0, L"STATIC", winsys::WideFromUtf8(column.caption).c_str(),
                                       WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 0, 0, 0, 0,
                                       Handle, nullptr, instance, nullptr);
    }
    Bevel1 = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ETCHEDVERT, 0, 0, 0, 0,
                             Handle, nullptr, instance, nullptr);
    FormCreate();
}

TfrmMoreOptions::~TfrmMoreOptions() {
    // The owner's destruction takes this window with it.
    if (Handle != nullptr && IsWindow(Handle)) {
        // Sends WM_DESTROY through HandleMessage while this object is still alive, which clears
        // Handle. The font goes afterwards, when no control uses it any more.
        DestroyWindow(Handle);
    }
    DeleteObject(controlFont_);
}

// Both columns, memory ratios first, each box below its caption with the flag's tick. The
// handlers take the boxes' clicks only from now on, so the initial ticks run no handler and no
// redraw.
void TfrmMoreOptions::FormCreate() {
    for (const Column column : {Column::Ratios, Column::LDTMults}) {
        const form::OptionsColumn& info = form::ColumnOf(column);
        for (int k = 0; k < info.count; ++k) {
            const std::wstring caption =
                winsys::WideFromUtf8(form::OptionBoxCaption(column, k, separator_));
            HWND box = CreateWindowExW(
                0, L"BUTTON", caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                0, 0, 0, 0, Handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(BoxId(column, k))),
                instance_, nullptr);
            // The click handlers get only the box's handle, so its table index travels with it.
            SetWindowLongPtrW(box, GWLP_USERDATA, k);
            // BM_SETCHECK sends no BN_CLICKED, so setting a tick from code does not write the flag
            // back.
            SendMessageW(box, BM_SETCHECK,
                         form::OptionFlag(column, k) ? BST_CHECKED : BST_UNCHECKED, 0);
            // The order of insertion matters: PlaceControls and CaptionLDTMults find a box by its
            // position, ratios first.
            boxes_.push_back(box);
        }
    }
    PlaceControls();
}

// The layout's rules at the window's DPI: the first box 4 pixels below its caption, indented 8
// pixels, the boxes stacked by their own height, the divider as long as the longer column, the
// window fitted to its controls.
void TfrmMoreOptions::PlaceControls() {
    SendMessageW(lblRatios, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont_), FALSE);
    SendMessageW(lblLDTMults, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont_), FALSE);
    int bottom = 0;
    int right = 0;
    HWND* captions[] = {&lblRatios, &lblLDTMults};
    for (int c = 0; c < form::OptionsColumnCount; ++c) {
        const form::OptionsColumn& column = form::OptionsColumns[static_cast<std::size_t>(c)];
        SetWindowPos(*captions[c], nullptr, Scale(column.left, dpi_), Scale(column.top, dpi_),
                     Scale(column.width, dpi_), Scale(column.height, dpi_),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        right = std::max(right, Scale(column.left + column.width, dpi_));
    }
    const int boxWidth = Scale(CheckBoxWidth, dpi_);
    const int boxHeight = Scale(CheckBoxHeight, dpi_);
    // Runs on across both columns without a reset, matching the order in which FormCreate filled
    // boxes_.
    std::size_t next = 0;
    for (const Column column : {Column::Ratios, Column::LDTMults}) {
        const int left = Scale(form::OptionBoxLeft(column), dpi_);
        const int firstTop = Scale(form::OptionBoxTop(column, 0, CheckBoxHeight), dpi_);
        for (int k = 0; k < form::ColumnOf(column).count; ++k, ++next) {
            // Multiplies the already scaled height, so neighbouring boxes touch exactly at any
            // DPI. With a scaled height of 21, box 2 starts 42 pixels below box 0.
            const int top = firstTop + k * boxHeight;
            SendMessageW(boxes_[next], WM_SETFONT, reinterpret_cast<WPARAM>(controlFont_), FALSE);
            SetWindowPos(boxes_[next], nullptr, left, top, boxWidth, boxHeight,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            bottom = std::max(bottom, top + boxHeight);
            right = std::max(right, left + boxWidth);
        }
    }
    const form::Rect bevel = form::Bevel1Initial;
    const int bevelHeight = std::max(Scale(bevel.height, dpi_), bottom);
    SetWindowPos(Bevel1, nullptr, Scale(bevel.left, dpi_), Scale(bevel.top, dpi_), 2, bevelHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    bottom = std::max(bottom, bevelHeight);

    // Turns the client size into a window size. The frame grows outwards from 0, so left and top
    // may become negative and the differences count: a client width of 200 with 3 pixel borders
    // gives -3 to 203, a width of 206.
    RECT frame{0, 0, right, bottom};
    AdjustWindowRectExForDpi(&frame, OptionsStyle, FALSE, OptionsExStyle, dpi_);
    SetWindowPos(Handle, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

// An automatic check box has already toggled when its click is reported, so BM_GETCHECK reads the
// new state. The flag is written before the callback because the listener may read it. An empty
// callback is skipped, as calling an empty std::function throws.
void TfrmMoreOptions::RatioCheckClick(HWND Sender) {
    const auto k = static_cast<int>(GetWindowLongPtrW(Sender, GWLP_USERDATA));
    form::SetOptionFlag(Column::Ratios, k, SendMessageW(Sender, BM_GETCHECK, 0, 0) == BST_CHECKED);
    if (EnabledSetsChanged) {
        EnabledSetsChanged();
    }
}

// Works as RatioCheckClick does, with the index counted within the LDT column and not within
// boxes_.
void TfrmMoreOptions::LDTMultCheckClick(HWND Sender) {
    const auto k = static_cast<int>(GetWindowLongPtrW(Sender, GWLP_USERDATA));
    form::SetOptionFlag(Column::LDTMults, k,
                        SendMessageW(Sender, BM_GETCHECK, 0, 0) == BST_CHECKED);
    if (EnabledSetsChanged) {
        EnabledSetsChanged();
    }
}

// Closing only hides the window; the boxes and flags stay as they are.
void TfrmMoreOptions::FormClose() {
    ShowWindow(Handle, SW_HIDE);
}

bool TfrmMoreOptions::Visible() const {
    return Handle != nullptr && IsWindowVisible(Handle);
}

void TfrmMoreOptions::SetVisible(bool visible) {
    if (Handle == nullptr) {
        return;
    }
    if (!visible) {
        ShowWindow(Handle, SW_HIDE);
        return;
    }
    // Placement waits for the first showing so that it uses the owner's position at that moment.
    // Both rectangles are in screen coordinates, as is a popup's position. An owner from 100 to
    // 900 and a width of 200 give (100 + 900 - 200) / 2 = 400, so the window spans 400 to 600.
    if (!placed_) {
        // Centred over the owner at the first showing; later showings keep its last place.
        placed_ = true;
        RECT owner;
        RECT own;
        GetWindowRect(owner_, &owner);
        GetWindowRect(Handle, &own);
        const int width = own.right - own.left;
        const int height = own.bottom - own.top;
        SetWindowPos(Handle, nullptr, (owner.left + owner.right - width) / 2,
                     (owner.top + owner.bottom - height) / 2, 0, 0,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    }
    ShowWindow(Handle, SW_SHOW);
}

// Only the LDT captions are rewritten; ticks, flags and box sizes are untouched.
void TfrmMoreOptions::CaptionLDTMults(const std::string& separator) {
    separator_ = separator;
    const int ratios = form::ColumnOf(Column::Ratios).count;
    for (int k = 0; k < form::ColumnOf(Column::LDTMults).count; ++k) {
        const std::wstring caption =
            winsys::WideFromUtf8(form::OptionBoxCaption(Column::LDTMults, k, separator_));
        // The LDT boxes follow all the ratio boxes: with 4 ratios, k = 1 is boxes_[5].
        SetWindowTextW(boxes_[static_cast<std::size_t>(ratios + k)], caption.c_str());
    }
}

LRESULT TfrmMoreOptions::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            const int id = LOWORD(wParam);
            HWND box = reinterpret_cast<HWND>(lParam);
            if (id >= BoxId(Column::Ratios, 0) &&
                id < BoxId(Column::Ratios, form::ColumnOf(Column::Ratios).count)) {
                RatioCheckClick(box);
            } else if (id >= BoxId(Column::LDTMults, 0) &&
                       id < BoxId(Column::LDTMults, form::ColumnOf(Column::LDTMults).count)) {
                LDTMultCheckClick(box);
            }
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        // A system colour brush belongs to the system, so it is returned without ever being
        // deleted.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CLOSE:
        // Returning here keeps WM_CLOSE from DefWindowProcW, which would destroy the window
        // instead of hiding it.
        FormClose();
        return 0;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        HFONT oldControl = controlFont_;
        controlFont_ = CreateFace(form::Face::Control, dpi_);
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        // Only the suggested position is taken; PlaceControls works out the size from the new DPI.
        // The old font is deleted last, after PlaceControls has given the captions and boxes the
        // new one.
        SetWindowPos(Handle, nullptr, suggested.left, suggested.top, 0, 0,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        PlaceControls();
        DeleteObject(oldControl);
        return 0;
    }
    case WM_DESTROY:
        // Later messages, such as WM_NCDESTROY, then fail the handle test in WindowProc and get
        // default handling.
        Handle = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}

LRESULT CALLBACK TfrmMoreOptions::WindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    // Handle is set here because messages arrive before CreateWindowExW returns, and HandleMessage
    // passes Handle on to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<TfrmMoreOptions*>(create->lpCreateParams);
        self->Handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TfrmMoreOptions*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages sent before WM_NCCREATE find no object yet.
    if (self == nullptr || self->Handle != window) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}
