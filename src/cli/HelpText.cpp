/*
 * Holds the program's two usage texts as constant literals, the full help and the short hint that
 * follows a usage error. Nothing is computed or filled in: limits, defaults and exit statuses are
 * written out as prose. They therefore have to be kept in step by hand with the code that enforces
 * them.
 */
#include "cli/HelpText.h"

namespace ratiowise::cli {

// The view refers to a string literal, so it stays valid for the whole run and the caller frees
// nothing. Several numbers in the text repeat values used in the commands: the default count of 10
// is set in ReadCount, and statuses 0, 1 and 2 are ExitSuccess, ExitOutput and ExitUsage. Changing
// one of those means changing the wording here too. The bit strings read from left to right
// against the list beside them: 10100101 enables 1:1, 5:6, 2:3 and 1:2, and 0011111 enables the
// multipliers from 2.0 up.
std::string_view HelpText() {
    // In a raw literal each character up to the closing mark is printed, line breaks and
    // indentation included, so a code comment placed inside would show up in the help. The text
    // starts on the opening line to avoid a blank first line, and its last line break comes just
    // before the close. A closing parenthesis followed directly by a double quote would end the
    // literal early; wording that needs that pair calls for a named delimiter.
    return R"(Usage: ratiowise-cli [OPTION]... COMMAND [ARGUMENT]...
For each HTT (reference clock) value, choose the LDT multiplier, the CPU multiplier (in half
steps) and the memory ratio that bring the clocks nearest their ideals, exactly as the
Ratiowise window does.

Commands:
  point HTT...           the operating point for each HTT value (in MHz)
  settings               the twelve settings, written as the window's fields show them
  chart --width W --height H --out FILE
                         draw the chart, W x H pixels, into FILE: PNG when FILE ends in
                         .png, binary PPM (P6) when it ends in .ppm. W and H are whole
                         numbers from 1 to 32768, and W x H at most 268435456 pixels
  table --width W        one row for each column x = 0..W-1 of a chart W pixels wide
                         (W from 1 to 32768): x, the column's HTT, the operating point
                         and the four readout texts for the mouse over column x; CSV with
                         a header (fields quoted as RFC 4180 says), or with --json one
                         object a line
  spans [--from HTT] [--to HTT]
                         the HTT range cut into spans of one operating point (the same
                         LDT multiplier, CPU multiplier, memory ratio and divider), lowest
                         first: each span's first and last HTT, the least HTT of it at
                         which every clock meets its minimum (none when there is none),
                         its choice and the clocks at its last HTT; CSV as for table,
                         or with --json one object a line. Every HTT is written so that
                         it reads back to the same double
  spots [--from HTT] [--to HTT] [--step MHz] [--count N]
                         the HTT to set: for each span with HTTs at which every clock
                         meets its minimum, the greatest multiple of the step among them,
                         ranked best first by how near the CPU and memory clocks come to
                         their ideals (then the higher LDT clock, then the lower HTT);
                         the first N of them; CSV or --json as for spans

Settings (TEXT is read exactly as the matching entry field reads it; --opt TEXT also works):
  --cpu-min=TEXT         CPU minimum (default 2200)
  --cpu-max=TEXT         CPU maximum and ideal (default 2400)
  --cpu-graph-min=TEXT   bottom of the CPU scale (default 2050)
  --max-mult=TEXT        maximum CPU multiplier, in half steps (default 10.0)
  --mem-min=TEXT         memory minimum (default 240)
  --mem-max=TEXT         memory maximum and ideal (default 260)
  --mem-graph-min=TEXT   bottom of the memory scale (default 200)
  --ldt-min=TEXT         LDT minimum (default 800)
  --ldt-max=TEXT         LDT maximum and ideal (default 1000)
  --ldt-graph-min=TEXT   bottom of the LDT scale (default 600)
  --htt-min=TEXT         HTT at the left edge of the chart (default 200)
  --htt-max=TEXT         HTT at the right edge of the chart (default 300)
  --ratios=BITS          enabled memory ratios, 8 digits 0/1 from 1:1 to 1:2
                         (1:1 11:12 5:6 3:4 5:7 2:3 5:8 1:2; default 10100101)
  --ldt-mults=BITS       enabled LDT multipliers, 7 digits 0/1 from 1.0x to 5.0x
                         (1.0 1.5 2.0 2.5 3.0 4.0 5.0; default 0011111)

Spans and spots:
  --from=HTT, --to=HTT   the HTT range in MHz, in either order (default: --htt-min and
                         --htt-max); read as the fields read a number
  --step=MHz             the BIOS's HTT step (spots; default 1): its multiples, each the
                         double that the decimal typed reads as (0.1 gives 250.1 as
                         "250.1" reads); 0 for no grid, which gives each span's last HTT
  --count=N              the number of spots (spots; default 10, 0 for all)

Output:
  --json                 one JSON object a line instead of text for people (point,
                         settings, table, spans, spots)
  --decimal-separator=C  decimal separator of the readout texts (default: the locale's)
  --width=W, --height=H  the chart's size in pixels (chart; table takes --width only)
  --out=FILE             the file that chart writes
  -h, --help             show this help and exit
  --version              show the version and exit

Exit status:
  0  success
  1  an input/output failure: standard output or the chart's file could not be
     written whole ("ratiowise-cli: cannot write ..." and the system's reason on
     standard error). A chart is written to a temporary file beside FILE and
     renamed over it, so a failure leaves no partial file and an existing FILE as
     it was. A reader that closes the pipe early (as "| head" does) ends the
     program quietly: by SIGPIPE, or with status 1 where SIGPIPE is ignored
     (and on Windows)
  2  a usage error or a bad number: a text that is not a number (the field's
     message, such as "Invalid CPU minimum", is printed on standard error), a
     chart size out of range, a range of too many spans (more than 1000000, or
     too costly to settle) or a step with more than 10000000 multiples in the
     range or none within its reach
)";
}

// Ends with a line break, so ReportUsageError can print it last and add nothing. The synopsis is
// the same as the first line of the help text but is a separate literal, so a change to one has to
// be repeated in the other.
std::string_view UsageHint() {
    return "Usage: ratiowise-cli [OPTION]... COMMAND [ARGUMENT]...\n"
           "Try 'ratiowise-cli --help' for more information.\n";
}

} // namespace ratiowise::cli
