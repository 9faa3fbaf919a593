// The operating point for one HTT: the choice of the LDT multiplier, the CPU multiplier (half
// steps) and the memory ratio, and the clocks derived from it.
//
// The choice as it is defined, one candidate at a time, is written out in
// reference/LiteralModel.cpp: start there. ChooseOperatingPoint gives the same result bit for
// bit through the fast chooser (OperatingPointChooser.h), which the tests prove against it.
#pragma once

#include "model/Limits.h"

#include <cstdint>

namespace ratiowise {

// 'None' values: -1 for an index (index 0 is a real table entry), -1.0 for a clock, and the
// same for the multiplier and the divider of a point without a ratio.
inline constexpr std::int32_t NoIndex = -1;
inline constexpr double NoClock = -1.0;
inline constexpr double NoMultiplier = -1.0;
inline constexpr std::int32_t NoDivider = -1;

struct OperatingPoint {
    double HTT = 0;
    std::int32_t LDTIndex = NoIndex;
    double CPUMult = NoMultiplier; // -1.0 when RatioIndex is -1: no multiplier was chosen
    std::int32_t RatioIndex = NoIndex;
    double LDTClock = NoClock;
    double CPUClock = NoClock; // -1.0 when RatioIndex is -1, like the other missing clocks
    std::int32_t MemDivider = NoDivider; // -1 when RatioIndex is -1
    double MemClock = NoClock;
};

// Chooses the LDT multiplier, the CPU multiplier (half steps) and the memory ratio for one HTT.
// CPUMult is left untouched when no pair of CPU multiplier and ratio qualifies (RatioIndex -1).
void ChooseOperatingPoint(const TuningLimits& limits, double HTT, double& CPUMult,
                          std::int32_t& LDTIndex, std::int32_t& RatioIndex);

// Fills LDTClock, CPUClock, MemDivider and MemClock from HTT, LDTIndex, CPUMult and RatioIndex.
// With RatioIndex -1 the CPU multiplier and clock are 'none': CPUMult and CPUClock become -1.0
// and MemDivider -1.
void DeriveClocks(OperatingPoint& point);

// ChooseOperatingPoint followed at once by DeriveClocks.
OperatingPoint OperatingPointAt(const TuningLimits& limits, double HTT);

} // namespace ratiowise
