// The tuning limits: the twelve settings that every computation reads, with the bounds that
// hold whatever the settings say.
//
// All arithmetic of the model runs in extended precision (Extended, 64-bit significand) and
// is rounded to double only where a value is stored. The memory divider at exact multiples of
// 11:12 and 2:3 depends on this (see detail/Clocks.h).
#pragma once

#include "extended/Extended.h"

#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE 754 binary64");

namespace ratiowise {

// The twelve settings, in declaration order. Only the settings pass writes them. No invariant
// holds beyond the types: a minimum may exceed its maximum, a pair may be equal.
struct TuningLimits {
    double CPUMax = 0;
    double CPUMin = 0;
    double MemMax = 0;
    double MemMin = 0;
    double LDTMax = 0;
    double LDTMin = 0;
    std::int32_t MaxMultHalves = 0; // highest CPU multiplier, counted in half steps
    double HTTMin = 0;
    double HTTMax = 0;
    double CPUGMin = 0;
    double MemGMin = 0;
    double LDTGMin = 0;
};

// The CPU multiplier never goes beyond 25.0, whatever MaxMultHalves says.
inline constexpr int MaxHalfSteps = 50;

// Every maximum is widened by 10 ppm in the comparisons of the choice: 1.00001 rounded to the
// nearest value with a 64-bit significand, 0x1.0000a7c5ac471b48p0.
inline constexpr Extended ClockTolerance = Extended::FromBits(0x3FFF, 0x800053E2D6238DA4);

} // namespace ratiowise
