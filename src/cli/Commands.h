// ratiowise-cli as a library: the command line runs against streams handed in and returns its
// exit status, so that a program, or a test, can run it in its own process.
#pragma once

#include "model/Spans.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace ratiowise::cli {

inline constexpr int ExitSuccess = 0;
// A usage error, a text that is not a number, a chart size out of range or a file that cannot
// be written.
inline constexpr int ExitUsage = 2;

// Runs the command line `args` (the arguments after the program's name): what the command
// prints goes to `out`, messages go to `err`, and the exit status comes back. A usage error
// writes its one-line message and the usage hint to `err`. The run leaves the enabled memory
// ratios and LDT multipliers (RatioEnabled, LDTMultEnabled) as the command line sets them, since
// the choice and the chart read them there; the chart command writes the file that --out names.
// spans and spots refuse a range of more than `maxSpans` spans (the program's is MaxSpans; a
// test lowers it to reach the refusal with settings whose ranges hold far fewer).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        std::size_t maxSpans = MaxSpans);

// The decimal separator of the LC_NUMERIC locale that the environment names ("." when there is
// none), as the readout of the window uses it. The process's own locale is left as it was. On
// Windows: the decimal symbol of the user's default locale (the Region settings).
std::string LocaleSeparator();

} // namespace ratiowise::cli
