// The process-wide frequency tables: the eight memory ratios and the seven LDT multipliers with
// their enabled flags. Initialised data; only the enabled flags ever change (by the options
// window), and any nonzero byte counts as enabled.
#pragma once

namespace ratiowise {

inline constexpr int RatioCount = 8;
inline constexpr int LDTMultCount = 7;

extern const double RatioValues[RatioCount];
extern const char* const RatioNames[RatioCount];
extern unsigned char RatioEnabled[RatioCount];
extern const double LDTMults[LDTMultCount];
extern unsigned char LDTMultEnabled[LDTMultCount];

// The initial flags, for whoever needs to put the tables back as they were at start.
extern const unsigned char DefaultRatioEnabled[RatioCount];
extern const unsigned char DefaultLDTMultEnabled[LDTMultCount];

// Puts every enabled flag back as it was at start.
void ResetEnabledFlags();

} // namespace ratiowise
