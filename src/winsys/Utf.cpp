/*
 * Converts text between UTF-8 and UTF-16 by calling the Win32 converter twice, first to measure
 * and then to fill a string of exactly that size.
 */
#include "winsys/Utf.h"

#include <windows.h>

#include <climits>

namespace ratiowise::winsys {

std::wstring WideFromUtf8(std::string_view utf8) {
    // The API takes an int length and fails on zero, so empty and oversized input both return an
    // empty string.
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(utf8.size());
    // With an explicit length, no terminator is needed or counted: the two bytes C3 A9 give 1.
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (wideLength <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), wideLength);
    return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
    if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    // For CP_UTF8 the last two arguments must be null, or the call fails.
    const int utf8Length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (utf8Length <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(utf8Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), utf8Length, nullptr, nullptr);
    return utf8;
}

} // namespace ratiowise::winsys
