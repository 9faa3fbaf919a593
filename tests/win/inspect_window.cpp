// Prints the controls of a running program's top-level window as another program of the same
// desktop sees them (a test's eyes under wine, where no screen reader runs): one line for each
// control, in the order Tab and assistive technology go through them (each parent before its
// children, siblings in z-order):
//
//   DEPTH <tab> CLASS <tab> TABSTOP (0 or 1) <tab> LEFT TOP WIDTH HEIGHT <tab> TEXT <tab> TICK
//
// where TICK is 1 or 0 for a check box (ticked or not) and - for every other control,
// with the rectangle in the top-level window's client coordinates (device pixels) and the text
// in UTF-8 as WM_GETTEXT gives it. The first line is the window itself (depth 0).
//
// usage: inspect_window.exe WINDOW-CLASS
//        inspect_window.exe --list WINDOW-CLASS
//
// With --list it prints instead what the report-style list views of the window hold, as a
// screen reader reads them, and where the window's keyboard focus is:
//
//   focus <tab> CLASS <tab> TEXT          the control with the focus (nothing after "focus"
//                                         when the window's thread has none)
//   columns <tab> HEADER <tab> HEADER...  for each list view, its column headers,
//   row <tab> L T W H <tab> CELL...       then each row: its rectangle in the top-level
//                                         window's client coordinates and its cells,
//   selected <tab> ROW                    and the selected row, counted from 0, or -1.
//
// A list view's cells live in the memory of its process: the request and its text buffer are
// placed there (VirtualAllocEx), as assistive technology reads the items of another program.
// Exit status 1 when no visible window of that class exists, 3 when a list cannot be read.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

// The text of a window of another process: WM_GETTEXT, which the system carries across.
std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
        return L"?";
    }
    std::vector<wchar_t> text(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &got);
    return std::wstring(text.data(), got);
}

void Print(HWND top, HWND window, int depth) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    RECT rect;
    GetWindowRect(window, &rect);
    if (window == top) {
        GetClientRect(window, &rect);
    } else {
        MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&rect), 2);
    }
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    const bool tabStop = (style & WS_TABSTOP) != 0;
    const char* tick = "-";
    const LONG kind = style & BS_TYPEMASK;
    if (window != top && std::wstring(name) == L"Button" &&
        (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX)) {
        DWORD_PTR state = 0;
        SendMessageTimeoutW(window, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
        tick = state == BST_CHECKED ? "1" : "0";
    }
    std::printf("%d\t%s\t%d\t%ld %ld %ld %ld\t%s\t%s\n", depth, Utf8(name).c_str(), tabStop ? 1 : 0,
                rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                Utf8(TextOf(window)).c_str(), tick);
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        Print(top, child, depth + 1);
    }
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// Memory in the process of another program's window, for a request that carries pointers.
class RemoteBuffer {
  public:
    RemoteBuffer(HWND window, std::size_t bytes) : bytes_(bytes) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                                   PROCESS_QUERY_INFORMATION,
                               FALSE, process);
        if (process_ != nullptr) {
            address_ = static_cast<unsigned char*>(
                VirtualAllocEx(process_, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        }
    }
    ~RemoteBuffer() {
        if (address_ != nullptr) {
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        }
        if (process_ != nullptr) {
            CloseHandle(process_);
        }
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    bool Ok() const { return address_ != nullptr; }
    unsigned char* Address() const { return address_; }
    bool Write(std::size_t offset, const void* data, std::size_t bytes) const {
        SIZE_T done = 0;
        return offset + bytes <= bytes_ &&
               WriteProcessMemory(process_, address_ + offset, data, bytes, &done) && done == bytes;
    }
    bool Read(std::size_t offset, void* data, std::size_t bytes) const {
        SIZE_T done = 0;
        return offset + bytes <= bytes_ &&
               ReadProcessMemory(process_, address_ + offset, data, bytes, &done) && done == bytes;
    }

  private:
    HANDLE process_ = nullptr;
    unsigned char* address_ = nullptr;
    std::size_t bytes_ = 0;
};

constexpr int CellChars = 512;

// Sends `message` with a copy of `request` in the list's process, whose text pointer is set
// to a buffer there; gives back the text the list wrote, or false.
template <typename Request>
bool RemoteText(HWND list, UINT message, WPARAM wParam, Request request, std::wstring& text) {
    RemoteBuffer buffer(list, sizeof(Request) + CellChars * sizeof(wchar_t));
    if (!buffer.Ok()) {
        return false;
    }
    request.pszText = reinterpret_cast<wchar_t*>(buffer.Address() + sizeof(Request));
    request.cchTextMax = CellChars;
    const wchar_t none = L'\0';
    if (!buffer.Write(0, &request, sizeof request) ||
        !buffer.Write(sizeof(Request), &none, sizeof none)) {
        return false;
    }
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(list, message, wParam, reinterpret_cast<LPARAM>(buffer.Address()),
                             SMTO_ABORTIFHUNG, 5000, &result)) {
        return false;
    }
    std::vector<wchar_t> chars(CellChars, L'\0');
    if (!buffer.Read(sizeof(Request), chars.data(), chars.size() * sizeof(wchar_t))) {
        return false;
    }
    chars.back() = L'\0';
    text = chars.data();
    return true;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
    return static_cast<LRESULT>(result);
}

// The rectangle of row `row` of `list`, in `top`'s client coordinates.
bool RowRect(HWND top, HWND list, int row, RECT& rect) {
    RemoteBuffer buffer(list, sizeof(RECT));
    RECT request{LVIR_BOUNDS, 0, 0, 0};
    if (!buffer.Ok() || !buffer.Write(0, &request, sizeof request)) {
        return false;
    }
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                             reinterpret_cast<LPARAM>(buffer.Address()), SMTO_ABORTIFHUNG, 5000,
                             &result) ||
        result == 0 || !buffer.Read(0, &rect, sizeof rect)) {
        return false;
    }
    MapWindowPoints(list, top, reinterpret_cast<POINT*>(&rect), 2);
    return true;
}

bool PrintList(HWND top, HWND list) {
    HWND header = reinterpret_cast<HWND>(Send(list, LVM_GETHEADER, 0, 0));
    const int columns =
        header != nullptr ? static_cast<int>(Send(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    std::printf("columns");
    for (int c = 0; c < columns; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        std::wstring text;
        if (!RemoteText(list, LVM_GETCOLUMNW, static_cast<WPARAM>(c), column, text)) {
            return false;
        }
        std::printf("\t%s", Utf8(text).c_str());
    }
    std::printf("\n");
    const int rows = static_cast<int>(Send(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < rows; ++r) {
        RECT rect;
        if (!RowRect(top, list, r, rect)) {
            return false;
        }
        std::printf("row\t%ld %ld %ld %ld", rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top);
        for (int c = 0; c < columns; ++c) {
            LVITEMW item{};
            item.iSubItem = c;
            std::wstring text;
            if (!RemoteText(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), item, text)) {
                return false;
            }
            std::printf("\t%s", Utf8(text).c_str());
        }
        std::printf("\n");
    }
    const auto selected = static_cast<int>(
        Send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
    std::printf("selected\t%d\n", selected);
    return true;
}

void ListsOf(HWND window, std::vector<HWND>& lists) {
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == WC_LISTVIEWW) {
            lists.push_back(child);
        }
        ListsOf(child, lists);
    }
}

int PrintLists(HWND top) {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    std::printf("focus");
    if (GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &thread) &&
        thread.hwndFocus != nullptr) {
        std::printf("\t%s\t%s", Utf8(ClassOf(thread.hwndFocus)).c_str(),
                    Utf8(TextOf(thread.hwndFocus)).c_str());
    }
    std::printf("\n");
    std::vector<HWND> lists;
    ListsOf(top, lists);
    for (HWND list : lists) {
        if (!PrintList(top, list)) {
            std::fflush(stdout);
            std::fprintf(stderr, "inspect_window.exe: cannot read the list's items\n");
            return 3;
        }
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const bool lists = argc == 3 && std::wstring(argv[1]) == L"--list";
    if (argc != 2 && !lists) {
        std::fprintf(stderr, "usage: inspect_window.exe [--list] WINDOW-CLASS\n");
        return 2;
    }
    const wchar_t* windowClass = argv[argc - 1];
    // Rectangles in device pixels, as the program draws.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    HWND top = FindWindowW(windowClass, nullptr);
    if (top == nullptr || !IsWindowVisible(top)) {
        std::fprintf(stderr, "inspect_window.exe: no visible window of class %s\n",
                     Utf8(windowClass).c_str());
        return 1;
    }
    const int status = lists ? PrintLists(top) : (Print(top, top, 0), 0);
    std::fflush(stdout);
    return status;
}
