// The clock arithmetic that the choice, the run proofs and the derivation of the clocks share:
// the memory dividers worked out once, and the CPU and memory clocks of a half step and a
// divider, each with the reason it gives the very bits that the literal steps give.
#pragma once

#include "extended/BitCast.h"
#include "model/OperatingPoint.h"
#include "model/Tables.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace ratiowise::detail {

// The memory divider of a multiplier and a ratio: the smallest integer not less than
// mult / RatioValues[ratio], the quotient kept in extended precision up to the rounding. The
// stored 2/3 and 11/12 lie just below their fractions, so their exact multiples divide by one
// more.
inline std::int32_t Divider(int ratio, Extended mult) {
    return static_cast<std::int32_t>(RoundToInt64(Ceil(mult / RatioValues[ratio])));
}

// Divider for every ratio and half-step count j (the multiplier j / 2). Depends on constants
// only, so it is worked out once, as the program starts.
struct DividerTable {
    std::int32_t divider[RatioCount][MaxHalfSteps + 1];
};
extern const DividerTable Dividers;

// 1 / divider, rounded to double, for estimates of the memory clock.
struct ReciprocalTable {
    double reciprocal[RatioCount][MaxHalfSteps + 1];
};
extern const ReciprocalTable Reciprocals;

// The memory clock of a stored CPU clock and a divider. The quotient rounded to extended and
// then to double is the quotient rounded to double at once, as a double division gives it,
// wherever the divider lies below 1024 (every divider of the table): the quotient's bits never
// run ten alike past the double's last bit unless they end, and only such a run can put the
// extended rounding on a double midpoint. Other dividers are divided in extended precision.
inline double MemClockOf(double cpu, std::int32_t divider) {
    if (divider > -1024 && divider < 1024) {
        return cpu / divider;
    }
    return static_cast<double>(Extended(cpu) / divider);
}

// The CPU clock of a half step: the product is exact in extended precision (a half step has
// at most six bits, an HTT 53), and so is the halving, so only the rounding to double rounds.
// Where the HTT's size lies between 2^-1000 and 2^1000 the double product and halving give the
// same bits: the product rounds once, within the double's normal range, and halving a normal
// double is exact (rounding commutes with scaling by two there). That saves the extended
// arithmetic where it is done in software.
inline double CPUClockOf(double HTT, int halfStep) {
    const double size = std::fabs(HTT);
    if (size >= 0x1p-1000 && size <= 0x1p1000) {
        return halfStep * HTT / 2;
    }
    return static_cast<double>(Extended(halfStep) * HTT / 2);
}

// The width of a score's window, from the minimum to the maximum. A window of zero width would
// divide by zero; the term then measures the distance in MHz, as if the window were 1 MHz wide.
inline Extended WindowWidth(double maximum, double minimum) {
    const Extended width = Extended(maximum) - minimum;
    return width == Extended(0) ? Extended(1) : width;
}

// A clock as the product of a multiplier and the HTT, rounded to double. When the multiplier
// has at most 11 significant bits (every LDT multiplier and every half step does) the product
// of it and a double is exact in extended precision, so its rounding to double is one rounding
// of the exact product, which is what the double product is too, subnormals and overflow
// included. That saves the extended arithmetic where it is done in software.
inline double ClockOf(double multiplier, double HTT) {
    constexpr std::uint64_t lowFraction = (std::uint64_t{1} << 42) - 1;
    if (std::isfinite(HTT) && (BitCast<std::uint64_t>(multiplier) & lowFraction) == 0) {
        return multiplier * HTT;
    }
    return static_cast<double>(Extended(multiplier) * HTT);
}

// What DeriveClocks fills, for a point whose HTT, LDTIndex, CPUMult and RatioIndex are set;
// `divider` is the memory divider of its multiplier and ratio (unused without a ratio).
inline void FillClocks(OperatingPoint& point, std::int32_t divider) {
    point.LDTClock = NoClock;
    point.MemClock = NoClock;
    if (point.LDTIndex != NoIndex) {
        point.LDTClock = ClockOf(LDTMults[point.LDTIndex], point.HTT);
    }
    if (point.RatioIndex == NoIndex) {
        point.CPUMult = NoMultiplier;
        point.CPUClock = NoClock;
        point.MemDivider = NoDivider;
        return;
    }
    point.CPUClock = ClockOf(point.CPUMult, point.HTT);
    point.MemDivider = divider;
    point.MemClock = MemClockOf(point.CPUClock, divider);
}

} // namespace ratiowise::detail
