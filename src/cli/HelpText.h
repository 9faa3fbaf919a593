// What ratiowise-cli says about its own use. The manual page is made from the help text.
#pragma once

#include <string_view>

namespace ratiowise::cli {

// The text of --help: the commands, the options and the exit status.
std::string_view HelpText();

// The two lines after a usage error's message: the synopsis and where to find more.
std::string_view UsageHint();

} // namespace ratiowise::cli
