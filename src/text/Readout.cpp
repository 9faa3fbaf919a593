/*
 * Turns a chart column or an operating point into readout text. A column becomes an HTT, then an
 * operating point, whose numbers are formatted once without names; the captions only prefix those
 * strings, so lists and captions agree.
 */
#include "text/Readout.h"

#include "extended/ArithmeticGuard.h"
#include "text/NumberText.h"

namespace ratiowise {

std::string ReadoutNumber(double value, std::string_view separator) {
    // Five significant digits take priority over the decimal: 12345.6 gives "12346.0", and 100000,
    // needing six digits, falls back to "1E5".
    return FormatFixed(value, 5, 1, separator);
}

ReadoutValues ReadoutValuesFor(const OperatingPoint& point, std::string_view separator) {
    const ArithmeticGuard guard;
    const auto clock = [&](double value) { return ReadoutNumber(value, separator); };
    const auto mult = [&](double value) { return FormatFixed(value, 4, 1, separator); };
    ReadoutValues values;
    values.HTT = clock(point.HTT);
    values.LDT =
        clock(point.LDTClock) + (point.LDTIndex == NoIndex
                                     ? std::string(" (no multiplier)")
                                     : " (multiplier " + mult(LDTMults[point.LDTIndex]) + ")");
    // RatioIndex alone decides both texts: without one, CPU shows NoClock whatever point.CPUClock
    // holds, while Mem still shows the point's own clock. The test also keeps NoIndex from
    // indexing RatioNames.
    if (point.RatioIndex == NoIndex) {
        values.CPU = clock(NoClock) + " (no multiplier)";
        values.Mem = clock(point.MemClock) + " (no ratio)";
    } else {
        values.CPU = clock(point.CPUClock) + " (multiplier " + mult(point.CPUMult) + ")";
        values.Mem = clock(point.MemClock) + " (ratio " + RatioNames[point.RatioIndex] + ")";
    }
    return values;
}

ReadoutTexts ReadoutTextsFor(const OperatingPoint& point, std::string_view separator) {
    ReadoutValues values = ReadoutValuesFor(point, separator);
    ReadoutTexts texts;
    texts.lblHTT = "HTT = " + values.HTT;
    texts.lblLDT = "LDT = " + values.LDT;
    texts.lblCPU = "CPU = " + values.CPU;
    texts.lblMem = "Mem = " + values.Mem;
    return texts;
}

ReadoutTexts ReadoutAt(const TuningLimits& limits, std::int64_t X, std::int32_t width,
                       std::string_view separator) {
    // Held until return, so it spans the column mapping and the choice as well as the formatting.
    const ArithmeticGuard guard;
    return ReadoutTextsFor(OperatingPointAt(limits, ColumnToHTT(limits, X, width)), separator);
}

} // namespace ratiowise
