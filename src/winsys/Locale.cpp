#include "winsys/Locale.h"

#include "winsys/Utf.h"

#include <windows.h>

namespace ratiowise::winsys {

std::string UserDecimalSeparator() {
    // The symbol has at most three characters and the terminating zero.
    wchar_t symbol[8] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 8);
    const std::string text = length > 1 ? Utf8FromWide(std::wstring_view(symbol, length - 1)) : "";
    return text.empty() ? "." : text;
}

} // namespace ratiowise::winsys
