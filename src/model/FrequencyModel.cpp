#include "model/FrequencyModel.h"

#include <algorithm>
#include <cmath>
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

const double LDTMults[LDTMultCount] = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0};

const unsigned char DefaultLDTMultEnabled[LDTMultCount] = {0, 0, 1, 1, 1, 1, 1};
unsigned char LDTMultEnabled[LDTMultCount] = {0, 0, 1, 1, 1, 1, 1};

void ResetEnabledFlags() {
    std::copy(std::begin(DefaultRatioEnabled), std::end(DefaultRatioEnabled), RatioEnabled);
    std::copy(std::begin(DefaultLDTMultEnabled), std::end(DefaultLDTMultEnabled), LDTMultEnabled);
}

namespace {

// A window of zero width would divide by zero; the term then measures the distance in MHz,
// as if the window were 1 MHz wide.
long double ScoreScale(double maximum, double minimum) {
    const long double width = static_cast<long double>(maximum) - minimum;
    return width == 0.0L ? 1.0L : width;
}

// The memory divider for every ratio and half-step count: the smallest integer not less than
// (j / 2) / RatioValues[k], the quotient kept in extended precision up to the rounding. The
// stored 2/3 and 11/12 lie just below their fractions, so their exact multiples divide by one
// more. Depends on constants only, so it is worked out once.
struct DividerTable {
    std::int32_t divider[RatioCount][MaxHalfSteps + 1];
};

std::int32_t Divider(int ratio, long double mult) {
    return static_cast<std::int32_t>(std::ceil(mult / RatioValues[ratio]));
}

DividerTable MakeDividerTable() {
    DividerTable table{};
    for (int k = 0; k < RatioCount; ++k) {
        for (int j = 1; j <= MaxHalfSteps; ++j) {
            table.divider[k][j] = Divider(k, static_cast<long double>(j) / 2);
        }
    }
    return table;
}

const DividerTable Dividers = MakeDividerTable();

} // namespace

void ChooseOperatingPoint(const TuningLimits& limits, double HTT, double& CPUMult,
                          std::int32_t& LDTIndex, std::int32_t& RatioIndex) {
    const long double htt = HTT;

    // The LDT multiplier: the largest enabled one whose clock stays strictly under the widened
    // maximum. Among equal multipliers the lowest index wins.
    LDTIndex = NoIndex;
    const long double ldtBound = static_cast<long double>(limits.LDTMax) * ClockTolerance;
    for (int i = 0; i < LDTMultCount; ++i) {
        if (LDTMultEnabled[i] == 0) {
            continue;
        }
        if (!(static_cast<long double>(LDTMults[i]) * htt < ldtBound)) {
            continue;
        }
        if (LDTIndex == NoIndex || LDTMults[i] > LDTMults[LDTIndex]) {
            LDTIndex = i;
        }
    }

    // The CPU multiplier and the memory ratio, chosen together by the smallest score. Every
    // ratio tries the half steps from 1 upwards and stops at the first whose CPU clock exceeds
    // the widened maximum, or past MaxMultHalves: the same count for every ratio. The CPU clock
    // and the CPU term of the score depend on the half step alone.
    RatioIndex = NoIndex;
    int enabled[RatioCount];
    int enabledCount = 0;
    for (int k = 0; k < RatioCount; ++k) {
        if (RatioEnabled[k] != 0) {
            enabled[enabledCount++] = k;
        }
    }
    if (enabledCount == 0) {
        return;
    }
    const long double cpuBound = static_cast<long double>(limits.CPUMax) * ClockTolerance;
    const int cap = std::max(0, std::min(MaxHalfSteps, limits.MaxMultHalves));
    const auto exceeds = [htt, cpuBound](int j) {
        return static_cast<long double>(j) * htt / 2 > cpuBound;
    };
    int lastHalfStep = 0;
    if (htt > 0) {
        // The CPU clock grows with the half step (every rounding on the way is monotone), so
        // the last half step that does not exceed is found by stepping from an estimate: up
        // while the next one does not exceed, then down while the current one does. The
        // estimate is nearly always right, so this takes two tests.
        const double estimate = static_cast<double>(cpuBound) * 2 / HTT;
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

    // The candidates are visited from the highest half step down, where the CPU term is
    // usually smallest, so that a good score comes early. A half step whose CPU term alone,
    // rounded to double, lies above the best score cannot win with any ratio: the memory term
    // is never negative and every rounding on the way is monotone. For a positive HTT the CPU
    // clock falls with the half step, so once the clock is at or under CPUMax the CPU term only
    // grows further down, and the first half step that cannot win ends the search.
    // The visiting order of the choice is ratio by ratio, half steps ascending, and the first
    // of equal scores wins, so ties go to the lower ratio index, then the lower half step.
    const long double cpuScale = ScoreScale(limits.CPUMax, limits.CPUMin);
    const long double memBound = static_cast<long double>(limits.MemMax) * ClockTolerance;
    const long double memScale = ScoreScale(limits.MemMax, limits.MemMin);
    const double memWidth = limits.MemMax - limits.MemMin;
    const double memInverse = 1.0 / (memWidth == 0 ? 1.0 : memWidth);
    const bool rising = HTT > 0;
    bool found = false;
    double best = 0;
    int bestRatio = 0;
    int bestHalfStep = 0;
    for (int j = lastHalfStep; j >= 1; --j) {
        const double cpu = static_cast<double>(static_cast<long double>(j) * htt / 2);
        const long double cpuTerm = (static_cast<long double>(limits.CPUMax) - cpu) / cpuScale;
        const long double cpuSquare = cpuTerm * cpuTerm;
        if (found && static_cast<double>(cpuSquare) > best) {
            if (rising && cpu <= limits.CPUMax) {
                break;
            }
            continue;
        }
        const double cpuSquareStored = static_cast<double>(cpuSquare);
        for (int e = 0; e < enabledCount; ++e) {
            const int k = enabled[e];
            // The quotient rounded to extended and then to double is the quotient rounded to
            // double at once, as a double division gives it: the divider is below 1024, so the
            // quotient's bits never run ten alike past the double's last bit unless they end,
            // and only such a run can put the extended rounding on a double midpoint.
            const double mem = cpu / Dividers.divider[k][j];
            if (static_cast<long double>(mem) > memBound) {
                continue; // a larger multiplier can give a larger divider and a lower clock
            }
            // An estimate of the score in double, its memory term by the reciprocal of the
            // window: within 16 double roundings of the score, a few of them more where a
            // reciprocal is subnormal, plus amounts below 2^-1000 where a term underflows. A
            // pair whose estimate lies further than that above the best score cannot win, not
            // even by a tie, and is not scored exactly. (An estimate that is not finite tells
            // nothing, and every pair is scored exactly until one is found.)
            const double memEstimate = (limits.MemMax - mem) * memInverse;
            const double estimate = cpuSquareStored + memEstimate * memEstimate;
            if (found && std::isfinite(estimate) &&
                estimate - estimate * 0x1p-45 - 0x1p-900 > best) {
                continue;
            }
            const long double memTerm = (static_cast<long double>(limits.MemMax) - mem) / memScale;
            const double score = static_cast<double>(cpuSquare + memTerm * memTerm);
            if (!found || score < best ||
                (score == best && (k < bestRatio || (k == bestRatio && j < bestHalfStep)))) {
                found = true;
                best = score;
                bestRatio = k;
                bestHalfStep = j;
            }
        }
    }
    if (found) {
        CPUMult = static_cast<double>(static_cast<long double>(bestHalfStep) / 2);
        RatioIndex = bestRatio;
    }
}

void DeriveClocks(OperatingPoint& point) {
    point.LDTClock = NoClock;
    point.MemClock = NoClock;
    if (point.LDTIndex != NoIndex) {
        point.LDTClock =
            static_cast<double>(static_cast<long double>(LDTMults[point.LDTIndex]) * point.HTT);
    }
    if (point.RatioIndex == NoIndex) {
        point.CPUMult = NoClock;
        point.CPUClock = NoClock;
        point.MemDivider = NoIndex;
        return;
    }
    point.CPUClock = static_cast<double>(static_cast<long double>(point.HTT) * point.CPUMult);
    // A multiplier of j half steps, as the choice gives, takes its divider from the table, which
    // holds the same rounded-up quotient (the ceiling costs a change of the x87 rounding mode).
    const long double halfSteps = static_cast<long double>(point.CPUMult) * 2;
    if (halfSteps >= 1 && halfSteps <= MaxHalfSteps && halfSteps == std::rint(halfSteps)) {
        point.MemDivider = Dividers.divider[point.RatioIndex][std::lrint(halfSteps)];
    } else {
        point.MemDivider = Divider(point.RatioIndex, point.CPUMult);
    }
    point.MemClock =
        static_cast<double>(static_cast<long double>(point.CPUClock) / point.MemDivider);
}

OperatingPoint OperatingPointAt(const TuningLimits& limits, double HTT) {
    OperatingPoint point;
    point.HTT = HTT;
    ChooseOperatingPoint(limits, HTT, point.CPUMult, point.LDTIndex, point.RatioIndex);
    DeriveClocks(point);
    return point;
}

double ColumnToHTT(const TuningLimits& limits, std::int64_t x, std::int32_t width) {
    if (width <= 1) {
        return limits.HTTMin;
    }
    const long double span = static_cast<long double>(limits.HTTMax) - limits.HTTMin;
    return static_cast<double>(span * static_cast<long double>(x) / (width - 1) + limits.HTTMin);
}

} // namespace ratiowise
