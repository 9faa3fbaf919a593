// The four readout captions for the pixel column under the mouse.
#pragma once

#include "model/FrequencyModel.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ratiowise {

struct ReadoutTexts {
    std::string lblHTT; // "HTT = 250.0"
    std::string lblLDT; // "LDT = 1000.0 (multiplier 4.0)"
    std::string lblCPU; // "CPU = 2250.0 (multiplier 9.0)"
    std::string lblMem; // "Mem = 250.0 (ratio 1:1 or 200MHz)"
};

// The captions for an operating point whose clocks are derived.
ReadoutTexts ReadoutTextsFor(const OperatingPoint& point, std::string_view separator);

// The same captions without their names ("250.0", "1000.0 (multiplier 4.0)", ...), for lists
// whose columns carry the names.
struct ReadoutValues {
    std::string HTT;
    std::string LDT;
    std::string CPU;
    std::string Mem;
};
ReadoutValues ReadoutValuesFor(const OperatingPoint& point, std::string_view separator);

// An HTT or a clock as the readout writes it: fixed notation, precision 5, one decimal.
std::string ReadoutNumber(double value, std::string_view separator);

// The captions for mouse column X over a chart `width` pixels wide: the column's HTT by the
// chart's own mapping, its operating point and clocks.
ReadoutTexts ReadoutAt(const TuningLimits& limits, std::int64_t X, std::int32_t width,
                       std::string_view separator);

} // namespace ratiowise
