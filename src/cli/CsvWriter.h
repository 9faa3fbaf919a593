// The CSV lines of spans and spots: every HTT and number as the shortest text that reads back
// to the same double, then the readout's texts for people, with the readout's decimal
// separator (the numbers always carry a point). A value that is none is an empty field.
#pragma once

#include "model/FrequencyModel.h"
#include "model/Spans.h"
#include "model/SweetSpots.h"

#include <string>
#include <string_view>

namespace ratiowise::cli {

// The header line of `spans`, with its line break.
std::string SpansCsvHeader();

// The line, with its line break, of one span of `spans`: its ends, SweetFrom and choice, the
// clocks of `atTo` (the operating point at the span's To), then the ends and SweetFrom as the
// readout writes an HTT and the readout's LDT, CPU and memory texts at To.
std::string SpanCsvRow(const Span& span, const OperatingPoint& atTo, std::string_view separator);

// The header line of `spots`, with its line break.
std::string SpotsCsvHeader();

// The line, with its line break, of the spot ranked `rank` (1 = best): the rank, the HTT to
// set, its sweet part, the score, the choice and the clocks, then the row the windows' lists
// show (the HTT to set, the CPU, memory and LDT texts).
std::string SpotCsvRow(int rank, const SweetSpot& spot, std::string_view separator);

} // namespace ratiowise::cli
