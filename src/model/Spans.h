// The spans of an HTT range: the range cut into maximal runs of doubles that share one
// operating point, each with its exact ends and the HTT from which all three clocks meet their
// minimums. Where the chart answers "what happens at this HTT?", spans and sweet spots
// (SweetSpots.h) answer "which HTT should I set?".
#pragma once

#include "model/Limits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ratiowise {

// One span: every double HTT from From to To (both included) has this choice, exactly as
// OperatingPointAt gives it, and the doubles just below From and just above To (where they lie
// in the range) have another. MemDivider follows from CPUMult and RatioIndex; with RatioIndex
// NoIndex, CPUMult is NoMultiplier and MemDivider NoDivider, as in OperatingPoint.
struct Span {
    double From = 0;
    double To = 0;
    // The least HTT of the span at which every clock meets its minimum (CPU clock >= CPUMin,
    // memory clock >= MemMin, LDT clock >= LDTMin, a missing clock counting as -1.0), or none.
    // Within a span every clock is non-decreasing in the HTT, so the span is sweet from here
    // to To.
    std::optional<double> SweetFrom;
    std::int32_t LDTIndex = -1;
    double CPUMult = -1.0;
    std::int32_t RatioIndex = -1;
    std::int32_t MemDivider = -1;
};

// A request is refused rather than cut into more spans than this.
inline constexpr std::size_t MaxSpans = 1000000;

// Cuts [min(from, to), max(from, to)] into its spans, lowest first, into `spans` (replaced).
// -0.0 and +0.0 are one HTT, +0.0. Both ends must be finite. Returns false, with `spans` left
// empty, when the range holds more than `maxSpans` spans; the work done before it knows that is
// bounded by maxSpans, never by the width of the range. It also returns false (spans empty)
// rather than run on where settling the boundaries takes far more work than the spans found
// so far account for, or some seconds in all: settings under which roundings alone decide
// between two pairs at doubles scattered over a wide range (a memory window of 10^-7 MHz, a
// CPU window of 10^100 MHz) come there, and hold more spans than can be listed anyway.
// Also false, with `spans` empty, when an end is not finite.
bool CutIntoSpans(const TuningLimits& limits, double from, double to, std::vector<Span>& spans,
                  std::size_t maxSpans = MaxSpans);

} // namespace ratiowise
