// The fast choice: the chooser made once for a set of limits, then asked column by column.
// Only the pairs that can still win are scored exactly; the error of the estimate that rules
// the others out is bounded in Choose.
#include "model/OperatingPointChooser.h"

#include "model/detail/Clocks.h"

#include <algorithm>
#include <cmath>

namespace ratiowise {

using detail::CPUClockOf;
using detail::Dividers;
using detail::FillClocks;
using detail::MemClockOf;
using detail::Reciprocals;

OperatingPointChooser::OperatingPointChooser(const TuningLimits& limits) {
    // The enabled LDT multipliers, largest first. The table ascends with no two alike, so the
    // first that qualifies is the largest, and the lowest index among equal ones.
    for (int i = LDTMultCount - 1; i >= 0; --i) {
        if (LDTMultEnabled[i] != 0) {
            ldtOrder_[ldtCount_++] = i;
        }
    }
    ldtBound_ = Extended(limits.LDTMax) * ClockTolerance;
    for (int k = 0; k < RatioCount; ++k) {
        if (RatioEnabled[k] != 0) {
            ratios_[ratioCount_++] = k;
            ratioEnabled_[k] = true;
        }
    }
    limitsFinite_ = std::isfinite(limits.CPUMax) && std::isfinite(limits.CPUMin) &&
                    std::isfinite(limits.MemMax) && std::isfinite(limits.MemMin);
    CPUMax_ = limits.CPUMax;
    MemMax_ = limits.MemMax;
    cpuBound_ = Extended(limits.CPUMax) * ClockTolerance;
    memBound_ = Extended(limits.MemMax) * ClockTolerance;
    halfStepCap_ = std::max(0, std::min(MaxHalfSteps, limits.MaxMultHalves));
    cpuWindow_ = ExtendedDivisor(detail::WindowWidth(limits.CPUMax, limits.CPUMin));
    memWindow_ = ExtendedDivisor(detail::WindowWidth(limits.MemMax, limits.MemMin));
    const double cpuWidth = limits.CPUMax - limits.CPUMin;
    const double memWidth = limits.MemMax - limits.MemMin;
    cpuWindowInverse_ = 1.0 / (cpuWidth == 0 ? 1.0 : cpuWidth);
    memWindowInverse_ = 1.0 / (memWidth == 0 ? 1.0 : memWidth);
    cpuBoundDouble_ = static_cast<double>(cpuBound_);
    memBoundDouble_ = static_cast<double>(memBound_);
    ldtBoundDouble_ = static_cast<double>(ldtBound_);
}

namespace {

// Where a clock, the product of a small multiplier and the HTT, lies against a widened maximum,
// decided on double estimates where they lie clearly apart. The product of a multiplier of at
// most six bits and a double is exact in extended precision, and so is halving it; the double
// product is within 2^-53 of it while the HTT's size lies between 2^-1000 and 2^1000, and the
// double bound within 2^-53 of the extended one. Their difference is then within
// 2^-52 (|estimate| + |bound|) of the exact one, and the slack below is more than that.
enum class Side { Below, Above, Unclear };

Side SideOfBound(double HTT, double estimate, double bound) {
    const double size = std::fabs(HTT);
    if (!(size >= 0x1p-1000 && size <= 0x1p1000) || !std::isfinite(bound)) {
        return Side::Unclear;
    }
    const double slack = (std::fabs(estimate) + std::fabs(bound)) * 0x1p-51 + 0x1p-1000;
    const double over = estimate - bound;
    if (over > slack) {
        return Side::Above;
    }
    if (over < -slack) {
        return Side::Below;
    }
    return Side::Unclear;
}

} // namespace

int OperatingPointChooser::LastHalfStep(double HTT) const {
    // Every ratio tries the half steps from 1 upwards and stops at the first whose CPU clock
    // exceeds the widened maximum, or past MaxMultHalves: the same count for every ratio.
    const Extended htt = HTT;
    const Extended cpuBound = cpuBound_;
    const int cap = halfStepCap_;
    const double cpuBoundDouble = cpuBoundDouble_;
    const auto exceeds = [HTT, htt, cpuBound, cpuBoundDouble](int j) {
        switch (SideOfBound(HTT, j * HTT / 2, cpuBoundDouble)) {
        case Side::Above:
            return true;
        case Side::Below:
            return false;
        case Side::Unclear:
            break;
        }
        return Extended(j) * htt / 2 > cpuBound;
    };
    int lastHalfStep = 0;
    if (htt > 0) {
        // The CPU clock grows with the half step (every rounding on the way is monotone), so
        // the last half step that does not exceed is found by stepping from an estimate: up
        // while the next one does not exceed, then down while the current one does. The
        // estimate is nearly always right, so this takes two tests.
        const double estimate = cpuBoundDouble_ * 2 / HTT;
        lastHalfStep = estimate >= cap ? cap : (estimate >= 1 ? static_cast<int>(estimate) : 0);
        while (lastHalfStep < cap && !exceeds(lastHalfStep + 1)) {
            ++lastHalfStep;
        }
        while (lastHalfStep > 0 && exceeds(lastHalfStep)) {
            --lastHalfStep;
        }
    } else {
        while (lastHalfStep < cap && !exceeds(lastHalfStep + 1)) {
            ++lastHalfStep;
        }
    }
    return lastHalfStep;
}

std::int32_t OperatingPointChooser::LDTIndexAt(double HTT) const {
    // The largest enabled multiplier whose clock stays strictly under the widened maximum.
    const Extended htt = HTT;
    for (int n = 0; n < ldtCount_; ++n) {
        const int i = ldtOrder_[n];
        const Side side = SideOfBound(HTT, LDTMults[i] * HTT, ldtBoundDouble_);
        if (side == Side::Below ||
            (side == Side::Unclear && Extended(LDTMults[i]) * htt < ldtBound_)) {
            return i;
        }
    }
    return NoIndex;
}

int OperatingPointChooser::Choose(double HTT, Pair& hint, std::int32_t& LDTIndex,
                                  std::int32_t& RatioIndex) const {
    LDTIndex = LDTIndexAt(HTT);

    // The CPU multiplier and the memory ratio, chosen together by the smallest score. The CPU
    // clock and the CPU term of the score depend on the half step alone.
    RatioIndex = NoIndex;
    if (ratioCount_ == 0) {
        return 0;
    }
    const int lastHalfStep = LastHalfStep(HTT);

    // The pairs are scored in extended precision as the choice defines, but only those that
    // can still win: each is first estimated in double (below), and one whose estimate lies
    // above the best exact score by more than the estimate's error is passed over. The pair
    // named by the hint (as a rule the winner of the column before) is scored first, so that
    // nearly every other pair is passed over; the result does not depend on the hint.
    // Ties go to the lower ratio index, then the lower half step: the visiting order of the
    // choice is ratio by ratio, half steps ascending, and the first of equal scores wins.
    bool found = false;
    double best = 0;
    int bestRatio = 0;
    int bestHalfStep = 0;
    const auto cpuClock = [HTT](int j) { return CPUClockOf(HTT, j); };
    const auto score = [this](double cpu, double mem) {
        return ScoreOfTerms(CPUTerm(cpu), MemTerm(mem));
    };
    const auto consider = [&](int j, int k, double value) {
        if (!found || value < best ||
            (value == best && (k < bestRatio || (k == bestRatio && j < bestHalfStep)))) {
            found = true;
            best = value;
            bestRatio = k;
            bestHalfStep = j;
        }
    };

    const int hintHalfStep = hint.halfStep;
    const int hintRatio = hint.ratio;
    bool hinted = false;
    if (hintHalfStep >= 1 && hintHalfStep <= lastHalfStep && hintRatio >= 0 &&
        hintRatio < RatioCount && ratioEnabled_[hintRatio]) {
        hinted = true;
        const double cpu = cpuClock(hintHalfStep);
        const double mem = MemClockOf(cpu, Dividers.divider[hintRatio][hintHalfStep]);
        if (Extended(mem) <= memBound_) {
            consider(hintHalfStep, hintRatio, score(cpu, mem));
        }
    }

    // The estimates, with u = 2^-53. The CPU term c takes four roundings of its own (the
    // difference, the window, its reciprocal, the product) and its square c2 about nine. The
    // memory clock is estimated with the reciprocal of the divider, within 3u of the stored
    // one; through the memory term m that is at most e = |mem / window| x 2^-50. The sum then
    // lies within about 12u of the score (whose own roundings are u and a few 2^-64) plus
    // 2.01 (2 |m| e + e^2), plus amounts below 2^-1000 where a term underflows or a reciprocal
    // is subnormal: the bound below, 2^-44 x estimate + 4 e (|m| + e) + 2^-900, has room to
    // spare. A half step whose c2 alone lies beyond it above the best cannot win either: the
    // memory term is never negative. For a positive HTT the CPU clock falls with the half step,
    // so once it is at or under CPUMax the CPU term only grows further down, and the first half
    // step that cannot win ends the search. An estimate that is not finite decides nothing.
    const bool rising = HTT > 0;
    const double memBoundSlack = std::fabs(memBoundDouble_) * 0x1p-50 + 0x1p-1000;
    const double memInverseAbs = std::fabs(memWindowInverse_);
    for (int j = lastHalfStep; j >= 1; --j) {
        const double cpu = cpuClock(j);
        // The square of the CPU term, worked out for the first pair of this half step that is
        // scored exactly and shared by the others.
        Extended cpuSquare = 0;
        bool cpuSquareKnown = false;
        const double c = (CPUMax_ - cpu) * cpuWindowInverse_;
        const double c2 = c * c;
        if (found && std::isfinite(c2) && c2 - c2 * 0x1p-44 - 0x1p-900 > best) {
            if (rising && cpu <= CPUMax_) {
                break;
            }
            continue;
        }
        for (int e = 0; e < ratioCount_; ++e) {
            const int k = ratios_[e];
            if (hinted && j == hintHalfStep && k == hintRatio) {
                continue;
            }
            // Above the widened maximum: a larger multiplier can give a larger divider and a
            // lower clock, so this only rules the pair out. Decided on the estimate where it
            // lies clearly on one side (the two clocks within 3u of each other, the double
            // bound within u of the extended one), exactly where it does not.
            const double memEstimate = cpu * Reciprocals.reciprocal[k][j];
            const double over = memEstimate - memBoundDouble_;
            const double slack = std::fabs(memEstimate) * 0x1p-50 + memBoundSlack;
            if (over > slack) {
                continue;
            }
            double mem = 0;
            bool memKnown = false;
            if (!(over < -slack)) {
                mem = MemClockOf(cpu, Dividers.divider[k][j]);
                memKnown = true;
                if (Extended(mem) > memBound_) {
                    continue;
                }
            }
            if (found) {
                const double m = (MemMax_ - memEstimate) * memWindowInverse_;
                const double estimate = c2 + m * m;
                const double memError = std::fabs(memEstimate) * memInverseAbs * 0x1p-50;
                const double bound =
                    estimate * 0x1p-44 + 4 * memError * (std::fabs(m) + memError) + 0x1p-900;
                if (std::isfinite(estimate) && std::isfinite(bound) && estimate - bound > best) {
                    continue;
                }
            }
            if (!memKnown) {
                mem = MemClockOf(cpu, Dividers.divider[k][j]);
            }
            if (!cpuSquareKnown) {
                const Extended cpuTerm = CPUTerm(cpu);
                cpuSquare = cpuTerm * cpuTerm;
                cpuSquareKnown = true;
            }
            consider(j, k, ScoreOfSquare(cpuSquare, MemTerm(mem)));
        }
    }
    if (!found) {
        hint = Pair{};
        return 0;
    }
    RatioIndex = bestRatio;
    hint.halfStep = bestHalfStep;
    hint.ratio = bestRatio;
    return bestHalfStep;
}

OperatingPoint OperatingPointChooser::At(double HTT, Pair& hint) const {
    std::int32_t LDTIndex = NoIndex;
    std::int32_t RatioIndex = NoIndex;
    const int halfStep = Choose(HTT, hint, LDTIndex, RatioIndex);
    return PointOf(HTT, LDTIndex, Pair{halfStep, RatioIndex});
}

OperatingPoint OperatingPointChooser::PointOf(double HTT, std::int32_t LDTIndex,
                                              const Pair& pair) const {
    OperatingPoint point;
    point.HTT = HTT;
    point.LDTIndex = LDTIndex;
    if (pair.ratio == NoIndex) {
        FillClocks(point, NoDivider);
        return point;
    }
    point.RatioIndex = pair.ratio;
    point.CPUMult = static_cast<double>(Extended(pair.halfStep) / 2);
    FillClocks(point, Dividers.divider[pair.ratio][pair.halfStep]);
    return point;
}

double OperatingPointChooser::ScoreOf(double HTT, const Pair& pair) const {
    // The stored CPU clock, the stored memory clock from its divider, and the sum of the squares
    // of the two terms rounded once, as Choose scores every pair it does not pass over.
    const double cpu = CPUClockOf(HTT, pair.halfStep);
    const double mem = MemClockOf(cpu, Dividers.divider[pair.ratio][pair.halfStep]);
    return ScoreOfTerms(CPUTerm(cpu), MemTerm(mem));
}

void OperatingPointChooser::ClocksOf(const double* HTT, int count, std::int32_t LDTIndex,
                                     const Pair& pair, double* CPUClock, double* MemClock,
                                     double* LDTClock) const {
    if (LDTIndex == NoIndex) {
        std::fill(LDTClock, LDTClock + count, NoClock);
    } else {
        // Rounded once, as every LDT multiplier has few enough bits (checked where they are).
        const double multiplier = LDTMults[LDTIndex];
        for (int i = 0; i < count; ++i) {
            LDTClock[i] = multiplier * HTT[i];
        }
    }
    if (pair.ratio == NoIndex) {
        std::fill(CPUClock, CPUClock + count, NoClock);
        std::fill(MemClock, MemClock + count, NoClock);
        return;
    }
    // A half step of at most 50 has six significant bits: its product is rounded once.
    const double multiplier = static_cast<double>(Extended(pair.halfStep) / 2);
    const std::int32_t divider = Dividers.divider[pair.ratio][pair.halfStep];
    for (int i = 0; i < count; ++i) {
        CPUClock[i] = HTT[i] * multiplier;
        MemClock[i] = MemClockOf(CPUClock[i], divider);
    }
}

} // namespace ratiowise
