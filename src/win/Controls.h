// What the two native windows share: layout pixels scaled to a window's DPI, the two faces, the
// panel window class, label sizes and the texts of controls in UTF-8.
#pragma once

#include "form/Layout.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace ratiowise::win {

// The layout is in pixels at 96 dpi; a window at `dpi` takes pixels * dpi / 96, rounded.
inline int Scale(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), 96);
}

// A face of the layout ("MS Sans Serif" 8 pt, "Arial" height -11) at `dpi`. The caller deletes
// it with DeleteObject.
HFONT CreateFace(form::Face face, UINT dpi);

// The standard check box of the platform at 96 dpi, whose height stacks the options window's
// boxes.
inline constexpr int CheckBoxWidth = 97;
inline constexpr int CheckBoxHeight = 17;

// A panel: a child window in the button face colour with a raised one-pixel edge, which hands
// its controls' notifications (commands, colours) on to its parent, so that the window that
// owns the controls handles them. It lets Tab run through its controls (WS_EX_CONTROLPARENT).
inline constexpr wchar_t PanelClass[] = L"RatiowisePanel";
void RegisterPanelClass(HINSTANCE instance);

// The size of `text` in `font`: on one line, or wrapped at `wrapWidth` when it is positive.
SIZE TextExtent(HFONT font, std::wstring_view text, int wrapWidth = 0);

// A control's text, and setting it, in UTF-8.
std::string ControlText(HWND control);
void SetControlText(HWND control, std::string_view text);

} // namespace ratiowise::win
