// The table of a chart's columns, as the command line prints it and the window copies it: for
// each pixel column x of a chart `width` pixels wide, the column's HTT, its operating point and
// the four readout texts that the mouse over that column shows.
#pragma once

#include "model/FrequencyModel.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ratiowise {

// A double as the shortest text that reads back to the same double. An infinity, which a clock
// can round to at the very top of the double range, is written as a number that every JSON
// reader turns into an infinity again; NaN as null.
std::string JsonNumber(double value);

// A CSV field, quoted when it holds a comma, a quote or a line break; quotes are doubled
// (RFC 4180).
std::string CsvField(std::string_view text);

// The CSV header line, with its line break.
std::string TableCsvHeader();

// The CSV line, with its line break, of column x of a chart `width` pixels wide. The readout
// texts carry `separator` as their decimal separator; the numbers always a point.
std::string TableCsvRow(const TuningLimits& limits, std::int32_t x, std::int32_t width,
                        std::string_view separator);

// The whole CSV table: the header and one line for each column 0 to width - 1.
std::string TableCsv(const TuningLimits& limits, std::int32_t width, std::string_view separator);

} // namespace ratiowise
