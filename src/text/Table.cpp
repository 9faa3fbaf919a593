/*
 * Writes a chart's columns as CSV, one line for each pixel column. The column number is mapped to
 * an HTT, the HTT to an operating point, and that one point supplies both the plain numbers and
 * the readout texts of the line. Nothing is kept between calls.
 */
#include "text/Table.h"

#include "extended/ArithmeticGuard.h"
#include "text/DoubleChars.h"
#include "text/Readout.h"

#include <array>
#include <charconv>
#include <cmath>

namespace ratiowise {

std::string JsonNumber(double value) {
    if (std::isnan(value)) {
        return "null";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-1e999" : "1e999";
    }
    return ShortestText(value);
}

std::string CsvField(std::string_view text) {
    // A readout text can need quoting merely because its decimal separator is a comma: 250,0 would
    // otherwise split into two cells.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

std::string TableCsvHeader() {
    return "x,HTT,LDTIndex,CPUMult,RatioIndex,LDTClock,CPUClock,MemDivider,MemClock,"
           "lblHTT,lblLDT,lblCPU,lblMem\n";
}

std::string TableCsvRow(const TuningLimits& limits, std::int32_t x, std::int32_t width,
                        std::string_view separator) {
    const ArithmeticGuard guard;
    const OperatingPoint p = OperatingPointAt(limits, ColumnToHTT(limits, x, width));
    const ReadoutTexts t = ReadoutTextsFor(p, separator);
    // Without a memory ratio the CPU multiplier, CPU clock and divider have no value.
    const bool ratio = p.RatioIndex != NoIndex;
    // The cells must stay in the order of TableCsvHeader. A value that is absent becomes an empty
    // cell, so the line keeps its 13 columns, while RatioIndex is still written as the number
    // NoIndex.
    return std::to_string(x) + "," + JsonNumber(p.HTT) + "," + std::to_string(p.LDTIndex) + "," +
           (ratio ? JsonNumber(p.CPUMult) : "") + "," + std::to_string(p.RatioIndex) + "," +
           JsonNumber(p.LDTClock) + "," + (ratio ? JsonNumber(p.CPUClock) : "") + "," +
           (ratio ? std::to_string(p.MemDivider) : "") + "," + JsonNumber(p.MemClock) + "," +
           CsvField(t.lblHTT) + "," + CsvField(t.lblLDT) + "," + CsvField(t.lblCPU) + "," +
           CsvField(t.lblMem) + "\n";
}

std::string TableCsv(const TuningLimits& limits, std::int32_t width, std::string_view separator) {
    const ArithmeticGuard guard;
    std::string table = TableCsvHeader();
    // A width of 0 or less gives the header alone.
    for (std::int32_t x = 0; x < width; ++x) {
        table += TableCsvRow(limits, x, width, separator);
    }
    return table;
}

} // namespace ratiowise
