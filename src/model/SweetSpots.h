// Sweet spots: for each span with a sweet part, the HTT to set there on the grid that a BIOS
// offers, and the spots ranked by the score of their operating point.
#pragma once

#include "model/OperatingPoint.h"
#include "model/Spans.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ratiowise {

// The BIOS grid: the multiples of a decimal step, Units x 10^Exponent MHz. Grid value k is
// the double nearest the decimal k x step, exactly as the field would read its text (the exact
// decimal rounded to extended precision and then to double): step 0.1 gives 250.1 as "250.1"
// reads. Units 0 means no grid: a span's HTT to set is then its last double.
struct GridStep {
    std::uint64_t Units = 1;
    std::int32_t Exponent = 0;
};

// A grid with more values than this in the range is refused.
inline constexpr std::uint64_t MaxGridValues = 10000000;

struct SweetSpot {
    double HTT = 0;  // the HTT to set: the greatest grid value in [From, To]
    double From = 0; // the sweet part that HTT lies in: its span's SweetFrom ...
    double To = 0;   // ... and To
    // The score of the pair chosen at HTT (CPU and memory nearest their ideals, lower is
    // better), as the choice computes it; none when no pair qualifies.
    std::optional<double> Score;
    OperatingPoint Point; // the operating point at HTT, clocks derived
};

// Why RankSweetSpots refused.
enum class SpotsRefusal {
    None,
    TooManyGridValues, // more than MaxGridValues grid values in [min(from,to), max(from,to)]
    GridOutOfReach,    // a grid value the range needs is beyond what the grid can name
};

// The spots of `spans` (as CutIntoSpans gives them for [from, to]), best first: lower score
// first; equal scores by the higher LDT clock, then the lower HTT; spots without a score after
// every spot with one. A span whose sweet part holds no grid value gives no spot. Returns
// SpotsRefusal::None on success (with `spots` replaced), or why it refused (`spots` empty).
SpotsRefusal RankSweetSpots(const TuningLimits& limits, const std::vector<Span>& spans, double from,
                            double to, const GridStep& step, std::vector<SweetSpot>& spots);

// Whether the grid can name its value k: |k| x Units fits 64 bits (Units > 0).
bool GridNames(const GridStep& step, std::int64_t k);

// The grid value k x step, as described at GridStep, for a k the grid names (Units > 0);
// negative k give the negative multiples. Grid value 0 is +0.0.
double GridValue(const GridStep& step, std::int64_t k);

} // namespace ratiowise
