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
// Exit status 1 when no visible window of that class exists.
#include <windows.h>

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

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: inspect_window.exe WINDOW-CLASS\n");
        return 2;
    }
    // Rectangles in device pixels, as the program draws.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    HWND top = FindWindowW(argv[1], nullptr);
    if (top == nullptr || !IsWindowVisible(top)) {
        std::fprintf(stderr, "inspect_window.exe: no visible window of class %s\n",
                     Utf8(argv[1]).c_str());
        return 1;
    }
    Print(top, top, 0);
    std::fflush(stdout);
    return 0;
}
