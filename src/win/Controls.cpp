/*
 * Wraps the GDI and window calls the native windows have in common, turning UTF-8 to UTF-16 and
 * back at the boundary. A panel's procedure paints its own edge and passes its controls' messages
 * to its parent, so the panel class must be registered before a panel is created.
 */
#include "win/Controls.h"

#include "winsys/Utf.h"

#include <vector>

namespace ratiowise::win {

HFONT CreateFace(form::Face face, UINT dpi) {
    const form::FaceInfo info = form::FaceOf(face);
    LOGFONTW font{};
    // A negative height asks for character height without internal leading: -11 at 144 dpi gives
    // -Scale(11, 144) = -17.
    font.lfHeight = -Scale(-info.height, dpi);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    const std::wstring family = winsys::WideFromUtf8(info.family);
    // copy adds no terminator; the zeroed structure supplies it, since at most LF_FACESIZE - 1
    // characters are written.
    family.copy(font.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

namespace {

LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        // The parent's result is returned because the colour messages answer with a background
        // brush.
        return SendMessageW(GetParent(panel), message, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(panel, &paint);
        RECT client;
        GetClientRect(panel, &client);
        DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
        EndPaint(panel, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(panel, message, wParam, lParam);
    }
}

} // namespace

void RegisterPanelClass(HINSTANCE instance) {
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    // The edge follows the client border, so any resize must repaint the whole panel or stale
    // edges would remain.
    panel.style = CS_HREDRAW | CS_VREDRAW;
    panel.lpfnWndProc = PanelProc;
    panel.hInstance = instance;
    panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    panel.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    panel.lpszClassName = PanelClass;
    RegisterClassExW(&panel);
}

SIZE TextExtent(HFONT font, std::wstring_view text, int wrapWidth) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT rect{0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
    UINT format = DT_CALCRECT | DT_NOPREFIX | DT_LEFT;
    // With DT_CALCRECT nothing is drawn; wrapping grows the rectangle's height, a single line its
    // width.
    format |= wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE;
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rect, format);
    // The font leaves the shared screen DC before release, so its owner can delete it later.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

std::string ControlText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(control, text.data(), length + 1);
    // The reported length may exceed the real one, so the count actually copied sets the end.
    return winsys::Utf8FromWide(std::wstring_view(text.data(), static_cast<std::size_t>(got)));
}

void SetControlText(HWND control, std::string_view text) {
    SetWindowTextW(control, winsys::WideFromUtf8(text).c_str());
}

} // namespace ratiowise::win
