#include "win/SpotsForm.h"

#include "win/Controls.h"
#include "win/Resource.h"
#include "winsys/Utf.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>

namespace {

using namespace ratiowise;
using namespace ratiowise::win;
using form::SpotsKind;

constexpr wchar_t SpotsClass[] = L"TfrmSweetSpots";
// A small window with a caption, a close box and a sizing frame.
constexpr DWORD SpotsStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD SpotsExStyle = WS_EX_CONTROLPARENT;

// Posted by the step field when it loses the focus: the step is read once the move is done.
constexpr UINT WM_STEPLEFT = WM_APP + 2;

// The control identifiers: SpotsIdBase + the component's row in the layout.
int SpotsId(int index) {
    return SpotsIdBase + index;
}

const form::SpotsComponent& SpotsRow(int index) {
    return form::SpotsLayout[static_cast<std::size_t>(index)];
}

std::wstring Text(const char* text) {
    return text != nullptr ? winsys::WideFromUtf8(text) : std::wstring();
}

} // namespace

TfrmSweetSpots::TfrmSweetSpots(HINSTANCE instance, HWND owner,
                               const ratiowise::TuningLimits& limits, const std::string& separator)
    : instance_(instance), owner_(owner), limits_(limits), separator_(separator) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW spots{};
    spots.cbSize = sizeof spots;
    spots.lpfnWndProc = WindowProc;
    spots.hInstance = instance;
    spots.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_RATIOWISE));
    spots.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    spots.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    spots.lpszClassName = SpotsClass;
    RegisterClassExW(&spots);

    Handle = CreateWindowExW(SpotsExStyle, SpotsClass, Text(form::SpotsWindowTitle).c_str(),
                             SpotsStyle, 0, 0, 0, 0, owner, nullptr, instance, this);
    if (Handle == nullptr) {
        return;
    }
    dpi_ = GetDpiForWindow(Handle);
    controlFont_ = CreateFace(form::Face::Control, dpi_);
    MakeControls();
    PlaceControls();
    FitWindow();
    List.SetStepText(ControlText(editStep));
}

TfrmSweetSpots::~TfrmSweetSpots() {
    // Whatever the view says while it goes concerns nobody any more.
    CursorChanged = nullptr;
    // The owner's destruction takes this window with it.
    if (Handle != nullptr && IsWindow(Handle)) {
        DestroyWindow(Handle);
    }
    DeleteObject(controlFont_);
}

// The components in the order of the layout, which is the order Tab follows and the order in
// which assistive technology finds them: the step's caption names the field after it.
void TfrmSweetSpots::MakeControls() {
    for (int i = 0; i < form::SpotsComponentCount; ++i) {
        const form::SpotsComponent& row = SpotsRow(i);
        const wchar_t* windowClass = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        std::wstring text = Text(row.text);
        HWND* member = nullptr;
        switch (row.kind) {
        case SpotsKind::Label:
            style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
            member = &lblStep;
            break;
        case SpotsKind::Field:
            windowClass = L"EDIT";
            style |= WS_TABSTOP | ES_AUTOHSCROLL;
            exStyle |= WS_EX_CLIENTEDGE;
            member = &editStep;
            break;
        case SpotsKind::List:
            // A report view whose rows are this window's data: the view asks for the cells it
            // paints, so a list of any length costs no more than a screenful. Its text names
            // it for assistive technology, and another program reads its cells with the
            // view's own messages.
            windowClass = WC_LISTVIEWW;
            style |= WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA;
            exStyle |= WS_EX_CLIENTEDGE;
            text = Text(row.accessible);
            member = &lvSpots;
            break;
        case SpotsKind::Status:
            style |= SS_LEFT | SS_NOPREFIX;
            member = &lblSpotsStatus;
            break;
        }
        HWND control = CreateWindowExW(
            exStyle, windowClass, text.c_str(), style, 0, 0, 0, 0, Handle,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(SpotsId(i))), instance_, nullptr);
        *member = control;
        if (control != nullptr && row.kind == SpotsKind::Field) {
            SetWindowSubclass(control, StepProc, 1, reinterpret_cast<DWORD_PTR>(this));
        }
    }
    if (lvSpots != nullptr) {
        ListView_SetExtendedListViewStyle(lvSpots, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
        MakeColumns();
    }
}

void TfrmSweetSpots::MakeColumns() {
    for (int c = 0; c < form::SpotsColumnCount; ++c) {
        const form::SpotsColumn& column = form::SpotsColumns[static_cast<std::size_t>(c)];
        std::wstring header = Text(column.header);
        LVCOLUMNW info{};
        info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        info.fmt = LVCFMT_LEFT;
        info.cx = Scale(column.width, dpi_);
        info.pszText = header.data();
        info.iSubItem = c;
        SendMessageW(lvSpots, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&info));
    }
}

// The layout at the window's DPI for the client area as it is now (SpotsPlace: the list grows
// with the window, the status line keeps to its bottom edge), the step's caption as large as
// its text needs at least.
void TfrmSweetSpots::PlaceControls() {
    RECT client;
    GetClientRect(Handle, &client);
    const int width = MulDiv(client.right, 96, static_cast<int>(dpi_));
    const int height = MulDiv(client.bottom, 96, static_cast<int>(dpi_));
    for (int i = 0; i < form::SpotsComponentCount; ++i) {
        const form::SpotsComponent& row = SpotsRow(i);
        HWND control = ControlOf(row.kind);
        if (control == nullptr) {
            continue;
        }
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont_), FALSE);
        const form::Rect place = form::SpotsPlace(row, width, height);
        int w = Scale(place.width, dpi_);
        int h = Scale(place.height, dpi_);
        if (row.kind == SpotsKind::Label) {
            const SIZE extent = TextExtent(controlFont_, Text(row.text));
            w = std::max<int>(w, extent.cx);
            h = std::max<int>(h, extent.cy);
        }
        SetWindowPos(control, nullptr, Scale(place.left, dpi_), Scale(place.top, dpi_), w, h,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FitColumns();
}

HWND TfrmSweetSpots::ControlOf(form::SpotsKind kind) const {
    switch (kind) {
    case SpotsKind::Label:
        return lblStep;
    case SpotsKind::Field:
        return editStep;
    case SpotsKind::List:
        return lvSpots;
    case SpotsKind::Status:
        return lblSpotsStatus;
    }
    return nullptr;
}

// The window's frame around the layout's client size at its DPI, the least it can be made.
SIZE TfrmSweetSpots::MinimumSize() const {
    RECT frame{0, 0, Scale(form::SpotsClientWidth, dpi_), Scale(form::SpotsClientHeight, dpi_)};
    AdjustWindowRectExForDpi(&frame, SpotsStyle, FALSE, SpotsExStyle, dpi_);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

void TfrmSweetSpots::FitWindow() {
    const SIZE size = MinimumSize();
    SetWindowPos(Handle, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

// At its first showing the window goes beside its owner, where it hides none of the chart: to
// its right, or else to its left, or else as far right as the screen's work area allows.
void TfrmSweetSpots::PlaceBesideOwner() {
    RECT owner;
    RECT own;
    GetWindowRect(owner_, &owner);
    GetWindowRect(Handle, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    int left = owner.right;
    if (left + width > work.right) {
        left = owner.left - width;
        if (left < work.left) {
            left = std::max<int>(work.left, work.right - width);
        }
    }
    const int top = std::max<int>(work.top, std::min<int>(owner.top, work.bottom - height));
    SetWindowPos(Handle, nullptr, left, top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

void TfrmSweetSpots::Open() {
    if (Handle == nullptr) {
        return;
    }
    if (!placed_) {
        placed_ = true;
        PlaceBesideOwner();
    }
    if (stale_ || !Visible()) {
        Refresh();
    }
    ShowWindow(Handle, SW_SHOW);
    SetActiveWindow(Handle);
    SetFocus(lastFocus_ != nullptr ? lastFocus_ : lvSpots);
}

void TfrmSweetSpots::Close() {
    if (Handle == nullptr) {
        return;
    }
    List.Select(std::nullopt);
    ShowSelection();
    AnnounceCursor();
    ShowWindow(Handle, SW_HIDE);
}

bool TfrmSweetSpots::Visible() const {
    return Handle != nullptr && IsWindowVisible(Handle);
}

void TfrmSweetSpots::SettingsChanged() {
    if (!Visible()) {
        stale_ = true;
        return;
    }
    Refresh();
}

void TfrmSweetSpots::SetSeparator(const std::string& separator) {
    separator_ = separator;
    if (Visible()) {
        if (ShowRows()) {
            ShowSelection();
        }
        AnnounceCursor(); // the readout of a selected spot, in the new separator
    } else {
        stale_ = true;
    }
}

bool TfrmSweetSpots::PreTranslateMessage(MSG& message) {
    if (Handle == nullptr) {
        return false;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        Close();
        return true;
    }
    return IsDialogMessageW(Handle, &message) != FALSE;
}

void TfrmSweetSpots::ReadStep() {
    List.SetStepText(ControlText(editStep));
    Refresh();
}

void TfrmSweetSpots::Refresh() {
    stale_ = false;
    const bool computed = List.Update(limits_);
    ShowStatus();
    if (!computed) {
        return; // the same settings and step: the list, its selection and the line stay
    }
    if (ShowRows()) {
        ShowSelection();
        if (const std::optional<std::size_t> selected = List.Selected()) {
            ListView_EnsureVisible(lvSpots, static_cast<int>(*selected), FALSE);
        }
    }
    // Even for the same rows: the selected spot's clocks may be new.
    AnnounceCursor();
}

bool TfrmSweetSpots::ShowRows() {
    std::vector<std::array<std::wstring, form::SpotsColumnCount>> rows;
    const std::vector<SpotRowTexts> texts = List.Rows(separator_);
    rows.reserve(texts.size());
    for (const SpotRowTexts& row : texts) {
        rows.push_back({winsys::WideFromUtf8(row.Rank), winsys::WideFromUtf8(row.HTT),
                        winsys::WideFromUtf8(row.CPU), winsys::WideFromUtf8(row.Mem),
                        winsys::WideFromUtf8(row.LDT)});
    }
    if (rows == rows_) {
        return false;
    }
    rows_ = std::move(rows);
    FitColumns();
    rewriting_ = true;
    ListView_SetItemCountEx(lvSpots, static_cast<int>(rows_.size()), 0);
    rewriting_ = false;
    InvalidateRect(lvSpots, nullptr, TRUE);
    return true;
}

void TfrmSweetSpots::ShowStatus() {
    if (ControlText(lblSpotsStatus) != List.Status()) {
        SetControlText(lblSpotsStatus, List.Status());
    }
}

// Each column as wide as the layout says, or wider where a header or a cell needs it, so that
// no text is cut off (the list then scrolls sideways). Past the first rows only a text longer
// than every one before it can be wider.
void TfrmSweetSpots::FitColumns() {
    if (lvSpots == nullptr) {
        return;
    }
    constexpr std::size_t MeasuredRows = 10000;
    HDC dc = GetDC(lvSpots);
    HGDIOBJ old = SelectObject(dc, controlFont_);
    const auto extent = [&](const std::wstring& text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    // The room a cell's text leaves to the column's edges, as the view paints it.
    const int padding = Scale(14, dpi_);
    for (int c = 0; c < form::SpotsColumnCount; ++c) {
        const auto column = static_cast<std::size_t>(c);
        int width = std::max(Scale(form::SpotsColumns[column].width, dpi_),
                             extent(Text(form::SpotsColumns[column].header)) + padding);
        std::size_t longest = 0;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            const std::wstring& text = rows_[r][column];
            if (r < MeasuredRows || text.size() > longest) {
                width = std::max(width, extent(text) + padding);
            }
            longest = std::max(longest, text.size());
        }
        if (ListView_GetColumnWidth(lvSpots, c) != width) {
            ListView_SetColumnWidth(lvSpots, c, width);
        }
    }
    SelectObject(dc, old);
    ReleaseDC(lvSpots, dc);
}

// The row the user selected in the view becomes the list's selection, which shows the cursor
// line (also for the row selected already).
void TfrmSweetSpots::TakeSelection() {
    const int row = ListView_GetNextItem(lvSpots, -1, LVNI_SELECTED);
    List.Select(row >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(row))
                         : std::nullopt);
    AnnounceCursor();
}

// The view selects the list's selected row, and no other; the notices this gives are not the
// user's.
void TfrmSweetSpots::ShowSelection() {
    rewriting_ = true;
    const int focused = ListView_GetNextItem(lvSpots, -1, LVNI_FOCUSED);
    const std::optional<std::size_t> selected = List.Selected();
    ListView_SetItemState(lvSpots, -1, 0, LVIS_SELECTED);
    if (selected) {
        ListView_SetItemState(lvSpots, static_cast<int>(*selected), LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    } else if (focused >= static_cast<int>(rows_.size())) {
        ListView_SetItemState(lvSpots, focused, 0, LVIS_FOCUSED);
    }
    rewriting_ = false;
}

void TfrmSweetSpots::AnnounceCursor() {
    if (CursorChanged) {
        CursorChanged();
    }
}

LRESULT TfrmSweetSpots::ListNotify(const NMHDR& header) {
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header))->item;
        if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0) {
            const bool inList = item.iItem >= 0 &&
                                static_cast<std::size_t>(item.iItem) < rows_.size() &&
                                item.iSubItem >= 0 && item.iSubItem < form::SpotsColumnCount;
            const std::wstring empty;
            const std::wstring& text = inList ? rows_[static_cast<std::size_t>(item.iItem)]
                                                     [static_cast<std::size_t>(item.iSubItem)]
                                              : empty;
            lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
        }
        return 0;
    }
    case LVN_ITEMCHANGED: {
        const auto& change = *reinterpret_cast<const NMLISTVIEW*>(&header);
        if (!rewriting_ && (change.uChanged & LVIF_STATE) != 0 &&
            ((change.uNewState ^ change.uOldState) & LVIS_SELECTED) != 0) {
            TakeSelection();
        }
        return 0;
    }
    case LVN_ODSTATECHANGED:
        if (!rewriting_) {
            TakeSelection();
        }
        return 0;
    case LVN_ODFINDITEMW:
        // Typing in the list finds no row: the ranks and HTTs are no names to search.
        return -1;
    case NM_CLICK:
        // A click on the row selected already brings its cursor line back, after the mouse
        // over the chart took the readout.
        if (ListView_GetNextItem(lvSpots, -1, LVNI_SELECTED) >= 0) {
            TakeSelection();
        }
        return 0;
    default:
        return 0;
    }
}

LRESULT TfrmSweetSpots::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header != nullptr && header->hwndFrom == lvSpots) {
            return ListNotify(*header);
        }
        break;
    }
    case WM_STEPLEFT:
        ReadStep();
        return 0;
    case WM_ACTIVATE:
        // The focus is the window's own: it goes back to the control that had it.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focused = GetFocus();
            if (focused != nullptr && IsChild(Handle, focused)) {
                lastFocus_ = focused;
            }
        } else if (HIWORD(wParam) == 0) {
            SetFocus(lastFocus_ != nullptr ? lastFocus_ : lvSpots);
        }
        return 0;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CLOSE:
        Close();
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            PlaceControls();
        }
        return 0;
    case WM_GETMINMAXINFO: {
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
        const SIZE least = MinimumSize();
        limits.ptMinTrackSize = POINT{least.cx, least.cy};
        return 0;
    }
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        HFONT oldControl = controlFont_;
        controlFont_ = CreateFace(form::Face::Control, dpi_);
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(Handle, nullptr, suggested.left, suggested.top,
                     suggested.right - suggested.left, suggested.bottom - suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        PlaceControls();
        DeleteObject(oldControl);
        return 0;
    }
    case WM_DESTROY:
        Handle = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}

LRESULT CALLBACK TfrmSweetSpots::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<TfrmSweetSpots*>(create->lpCreateParams);
        self->Handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TfrmSweetSpots*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->Handle != window) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT CALLBACK TfrmSweetSpots::StepProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR /*id*/, DWORD_PTR data) {
    auto* self = reinterpret_cast<TfrmSweetSpots*>(data);
    switch (message) {
    case WM_GETDLGCODE: {
        // Enter is the field's own: it reads the step. Escape stays the window's.
        const LRESULT code = DefSubclassProc(field, message, wParam, lParam);
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
            return code | DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            self->ReadStep();
            return 0;
        }
        if (wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
            SendMessageW(field, EM_SETSEL, 0, -1);
        }
        break;
    case WM_CHAR:
        // The characters of Enter and Ctrl+A would only make a single-line field beep.
        if (wParam == L'\r' || wParam == L'\n' || wParam == 1) {
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        PostMessageW(self->Handle, WM_STEPLEFT, 0, 0);
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(field, StepProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(field, message, wParam, lParam);
}
