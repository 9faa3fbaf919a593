/*
 * Builds CSV lines by joining fields in a fixed order: exact numbers first, then the same values
 * as display texts. Both row kinds share one helper for the choice and the clocks, so those seven
 * columns stay alike. Each header is a separate literal, so a change to a row's fields has to be
 * made in its header as well.
 */
#include "cli/CsvWriter.h"

#include "extended/ArithmeticGuard.h"
#include "text/Readout.h"
#include "text/SpotTexts.h"
#include "text/Table.h"

#include <optional>

namespace ratiowise::cli {

namespace {

// The choice and the clocks, as the JSON lines order them: LDTIndex, CPUMult, RatioIndex,
// MemDivider, LDTClock, CPUClock, MemClock. Without a memory ratio the CPU multiplier, the CPU
// clock and the divider are empty.
std::string ChoiceCsvFields(std::int32_t LDTIndex, double CPUMult, std::int32_t RatioIndex,
                            std::int32_t MemDivider, const OperatingPoint& clocks) {
    // Only three of the seven fields go empty without a ratio; RatioIndex is still written, as
    // NoIndex, and so are the LDT and memory clocks. The commas stay in place, so later columns do
    // not shift.
    const bool ratio = RatioIndex != NoIndex;
    return std::to_string(LDTIndex) + "," + (ratio ? JsonNumber(CPUMult) : "") + "," +
           std::to_string(RatioIndex) + "," + (ratio ? std::to_string(MemDivider) : "") + "," +
           JsonNumber(clocks.LDTClock) + "," + (ratio ? JsonNumber(clocks.CPUClock) : "") + "," +
           JsonNumber(clocks.MemClock);
}

std::string OptionalCsvNumber(const std::optional<double>& value) {
    return value ? JsonNumber(*value) : "";
}

} // namespace

std::string SpansCsvHeader() {
    return "From,To,SweetFrom,LDTIndex,CPUMult,RatioIndex,MemDivider,LDTClock,CPUClock,MemClock,"
           "From (readout),To (readout),SweetFrom (readout),LDT at To,CPU at To,Mem at To\n";
}

std::string SpanCsvRow(const Span& span, const OperatingPoint& atTo, std::string_view separator) {
    const ArithmeticGuard guard;
    const ReadoutValues values = ReadoutValuesFor(atTo, separator);
    const std::string sweetFrom = span.SweetFrom ? ReadoutNumber(*span.SweetFrom, separator) : "";
    // The 3 fields here, 7 from the helper and 6 texts match the header's 16 names. The texts go
    // through CsvField because a separator such as "," would otherwise split 250,5 into two
    // fields.
    return JsonNumber(span.From) + "," + JsonNumber(span.To) + "," +
           OptionalCsvNumber(span.SweetFrom) + "," +
           ChoiceCsvFields(span.LDTIndex, span.CPUMult, span.RatioIndex, span.MemDivider, atTo) +
           "," + CsvField(ReadoutNumber(span.From, separator)) + "," +
           CsvField(ReadoutNumber(span.To, separator)) + "," + CsvField(sweetFrom) + "," +
           CsvField(values.LDT) + "," + CsvField(values.CPU) + "," + CsvField(values.Mem) + "\n";
}

std::string SpotsCsvHeader() {
    return "Rank,HTT,From,To,Score,LDTIndex,CPUMult,RatioIndex,MemDivider,LDTClock,CPUClock,"
           "MemClock,HTT to set,CPU (readout),Mem (readout),LDT (readout)\n";
}

std::string SpotCsvRow(int rank, const SweetSpot& spot, std::string_view separator) {
    const ArithmeticGuard guard;
    const OperatingPoint& p = spot.Point;
    const SpotRowTexts row = SpotRowTextsFor(rank, spot, separator);
    // Five leading fields, the shared seven and four texts make up the header's 16 columns. A spot
    // without a score leaves that field empty.
    return row.Rank + "," + JsonNumber(spot.HTT) + "," + JsonNumber(spot.From) + "," +
           JsonNumber(spot.To) + "," + OptionalCsvNumber(spot.Score) + "," +
           ChoiceCsvFields(p.LDTIndex, p.CPUMult, p.RatioIndex, p.MemDivider, p) + "," +
           CsvField(row.HTT) + "," + CsvField(row.CPU) + "," + CsvField(row.Mem) + "," +
           CsvField(row.LDT) + "\n";
}

} // namespace ratiowise::cli
