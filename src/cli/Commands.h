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
// An input/output failure: standard output or the chart's file could not be written whole.
inline constexpr int ExitOutput = 1;
// A usage error, a text that is not a number, a chart size out of range, a range of too many
// spans or a step with too many multiples in it.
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

// Run with what the command prints going to the file descriptor `fd` (the program's standard
// output), every write and the final flush checked. A write that fails ends the output, prints
// "ratiowise-cli: cannot write standard output: REASON" on `err` and gives ExitOutput, whatever
// the command gave. A reader that has closed the pipe (EPIPE) gives ExitOutput with no message,
// as the usual tools end when `| head` has read enough; where SIGPIPE is not ignored the system
// ends the process by that signal before the write returns.
int RunToDescriptor(const std::vector<std::string>& args, int fd, std::ostream& err);

// The decimal separator of the LC_NUMERIC locale that the environment names ("." when there is
// none), as the readout of the window uses it. The process's own locale is left as it was. On
// Windows: the decimal symbol of the user's default locale (the Region settings).
std::string LocaleSeparator();

} // namespace ratiowise::cli
