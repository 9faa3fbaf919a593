// UTF-8, the text of the core and the command line, to and from UTF-16, the text of the Win32
// API. An ill-formed sequence becomes U+FFFD rather than an error: a name the user typed is
// shown or reported, never a reason to stop.
#pragma once

#include <string>
#include <string_view>

namespace ratiowise::winsys {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

} // namespace ratiowise::winsys
