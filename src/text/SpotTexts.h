// The texts of spans and sweet spots: reading a grid step as it is typed, and each spot's row
// as the lists of the windows, the web page and ratiowise-cli show it to people.
#pragma once

#include "model/SweetSpots.h"

#include <string>
#include <string_view>

namespace ratiowise {

// Reads a step's text ("1", "0.1", "0.25", "2.5e-1", "0"): leading spaces, an optional "+",
// digits with an optional "." and digits, an optional exponent, as a field reads a number, but
// never negative (a "-" before the digits is refused); as in a field, a text without digits
// (".", "e5") reads as zero. The decimal is kept exactly (leading and trailing zeros dropped:
// "2.50" is Units 25, Exponent -1), so the grid is the multiples of the decimal typed, not of
// the double nearest it. Fails (false, `out` untouched) for anything else, for a step whose
// significant digits do not fit GridStep::Units and for one whose exponent does not fit
// GridStep::Exponent.
bool TextToGridStep(std::string_view text, GridStep& out);

// A grid step as text, in the form TextToGridStep reads back to the same value ("0.1", "1",
// "0" for no grid): plainly up to 21 digits before the point or 6 zeros after it, otherwise
// with an exponent ("1.5e-9", "1e30").
std::string GridStepText(const GridStep& step);

// One spot's row for people, with the decimal separator `separator`:
//   Rank "1"; HTT the HTT to set, in the shortest text that a field reads back to it ("250.1",
//   with `separator` for the point);
//   CPU, Mem and LDT as the readout words them without the name: "2250.0 (multiplier 9.0)",
//   "250.0 (ratio 1:1 or 200MHz)", "1000.0 (multiplier 4.0)".
struct SpotRowTexts {
    std::string Rank;
    std::string HTT;
    std::string CPU;
    std::string Mem;
    std::string LDT;
};
SpotRowTexts SpotRowTextsFor(int rank, const SweetSpot& spot, std::string_view separator);

// The one-line message for a refusal of the spans (too many, or too costly to settle) or of
// the spots, as the command line prints it and the windows' lists show it.
std::string TooManySpansMessage();
std::string SpotsRefusalMessage(SpotsRefusal refusal);

} // namespace ratiowise
