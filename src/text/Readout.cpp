#include "text/Readout.h"

#include "extended/ArithmeticGuard.h"
#include "text/NumberText.h"

namespace ratiowise {

ReadoutTexts ReadoutTextsFor(const OperatingPoint& point, std::string_view separator) {
    const ArithmeticGuard guard;
    const auto clock = [&](double value) { return FormatFixed(value, 5, 1, separator); };
    const auto mult = [&](double value) { return FormatFixed(value, 4, 1, separator); };
    ReadoutTexts texts;
    texts.lblHTT = "HTT = " + clock(point.HTT);
    texts.lblLDT =
        "LDT = " + clock(point.LDTClock) +
        (point.LDTIndex == NoIndex ? std::string(" (no multiplier)")
                                   : " (multiplier " + mult(LDTMults[point.LDTIndex]) + ")");
    if (point.RatioIndex == NoIndex) {
        texts.lblCPU = "CPU = " + clock(NoClock) + " (no multiplier)";
        texts.lblMem = "Mem = " + clock(point.MemClock) + " (no ratio)";
    } else {
        texts.lblCPU =
            "CPU = " + clock(point.CPUClock) + " (multiplier " + mult(point.CPUMult) + ")";
        texts.lblMem =
            "Mem = " + clock(point.MemClock) + " (ratio " + RatioNames[point.RatioIndex] + ")";
    }
    return texts;
}

ReadoutTexts ReadoutAt(const TuningLimits& limits, std::int64_t X, std::int32_t width,
                       std::string_view separator) {
    const ArithmeticGuard guard;
    return ReadoutTextsFor(OperatingPointAt(limits, ColumnToHTT(limits, X, width)), separator);
}

} // namespace ratiowise
