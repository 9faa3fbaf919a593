#include "model/Tables.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace ratiowise {

// Each value is the double nearest to its fraction, which is what dividing the two integers in
// double precision gives. 11/12 and 2/3 come out just below their fractions, 5/6 and 5/7 just
// above; the memory divider at exact multiples depends on which side they lie.
const double RatioValues[RatioCount] = {1.0 / 1.0, 11.0 / 12.0, 5.0 / 6.0, 3.0 / 4.0,
                                        5.0 / 7.0, 2.0 / 3.0,   5.0 / 8.0, 1.0 / 2.0};

const char* const RatioNames[RatioCount] = {
    "1:1 or 200MHz", "11:12 or 183MHz", "5:6 or 166MHz", "3:4 or 150MHz",
    "5:7 or 143MHz", "2:3 or 133MHz",   "5:8 or 125MHz", "1:2 or 100MHz",
};

const unsigned char DefaultRatioEnabled[RatioCount] = {1, 0, 1, 0, 0, 1, 0, 1};
unsigned char RatioEnabled[RatioCount] = {1, 0, 1, 0, 0, 1, 0, 1};

// Constant here, so that their few significant bits are checked as the program is built; the
// header's declaration gives them external linkage.
constexpr double LDTMults[LDTMultCount] = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0};

const unsigned char DefaultLDTMultEnabled[LDTMultCount] = {0, 0, 1, 1, 1, 1, 1};
unsigned char LDTMultEnabled[LDTMultCount] = {0, 0, 1, 1, 1, 1, 1};

void ResetEnabledFlags() {
    std::copy(std::begin(DefaultRatioEnabled), std::end(DefaultRatioEnabled), RatioEnabled);
    std::copy(std::begin(DefaultLDTMultEnabled), std::end(DefaultLDTMultEnabled), LDTMultEnabled);
}

namespace {

// Whether a positive multiplier has at most 11 significant bits: its product with any double
// is then exact in extended precision, so the clock stored from it is rounded once, from the
// exact product, which is what the product of the two doubles gives. The chooser's ClocksOf
// relies on it.
constexpr bool HasElevenBitsAtMost(double multiplier) {
    if (!(multiplier > 0) || multiplier > 0x1p60 || multiplier < 0x1p-60) {
        return false;
    }
    // Scaling by two is exact: bring the multiplier into [2^10, 2^11), where it must be whole.
    while (multiplier >= 0x1p11) {
        multiplier /= 2;
    }
    while (multiplier < 0x1p10) {
        multiplier *= 2;
    }
    return multiplier == static_cast<double>(static_cast<std::int64_t>(multiplier));
}

static_assert(std::all_of(std::begin(LDTMults), std::end(LDTMults), HasElevenBitsAtMost),
              "every LDT multiplier's clock is its product in double");

} // namespace

} // namespace ratiowise
