/*
 * Picks an operating point for one HTT by trying the candidates in turn, then derives its clocks.
 * The LDT multiplier is chosen on its own; the CPU multiplier and memory ratio are chosen together
 * by the lowest score. Choice must precede derivation, which reads the chosen indices and
 * multiplier and replaces them with sentinels where nothing fitted.
 */
#include "reference/LiteralModel.h"

#include <cmath>

namespace ratiowise::reference {

void ChooseOperatingPointLiteral(const TuningLimits& limits, double HTT, double& CPUMult,
                                 std::int32_t& LDTIndex, std::int32_t& RatioIndex) {
    const Extended htt = HTT;
    LDTIndex = NoIndex;
    for (int i = 0; i < LDTMultCount; ++i) {
        if (LDTMultEnabled[i] == 0) {
            continue;
        }
        // Negated so that a NaN product is rejected too. The limit itself is excluded here, while
        // the CPU and memory tests below admit theirs.
        if (!(Extended(LDTMults[i]) * htt < Extended(limits.LDTMax) * ClockTolerance)) {
            continue;
        }
        if (LDTIndex == NoIndex || LDTMults[i] > LDTMults[LDTIndex]) {
            LDTIndex = i;
        }
    }

    double best = -1.0;
    RatioIndex = NoIndex;
    for (int k = 0; k < RatioCount; ++k) {
        if (RatioEnabled[k] == 0) {
            continue;
        }
        // j counts half steps: j = 7 is a multiplier of 3.5.
        for (int j = 1; j <= MaxHalfSteps; ++j) {
            const Extended cpuExt = Extended(j) * htt / 2;
            if (cpuExt > Extended(limits.CPUMax) * ClockTolerance) {
                break;
            }
            if (j > limits.MaxMultHalves) {
                break;
            }
            const double cpu = static_cast<double>(cpuExt);
            const Extended q = (Extended(j) / 2) / RatioValues[k];
            const auto divider = static_cast<std::int32_t>(RoundToInt64(Ceil(q)));
            const double mem = static_cast<double>(Extended(cpu) / divider);
            // Skips rather than stops, because a larger multiplier can lower the memory clock:
            // with a ratio value of 1 and HTT 200, multiplier 1 gives 200 / 1 = 200, but 1.5 gives
            // 300 / 2 = 150.
            if (mem > Extended(limits.MemMax) * ClockTolerance) {
                continue;
            }
            Extended cpuWindow = Extended(limits.CPUMax) - limits.CPUMin;
            Extended memWindow = Extended(limits.MemMax) - limits.MemMin;
            if (cpuWindow == 0) {
                cpuWindow = 1; // a window of zero width: the distance in MHz
            }
            if (memWindow == 0) {
                memWindow = 1;
            }
            const Extended cpuTerm = (Extended(limits.CPUMax) - cpu) / cpuWindow;
            const Extended memTerm = (Extended(limits.MemMax) - mem) / memWindow;
            const double score = static_cast<double>(cpuTerm * cpuTerm + memTerm * memTerm);
            // Strict, so the earlier candidate wins a tie; a negative best means none yet. CPU
            // 1800 in 1000 to 2000 and memory 180 in 100 to 200 score 0.04 + 0.04 = 0.08.
            if (score < best || best < 0) {
                CPUMult = static_cast<double>(Extended(j) / 2);
                RatioIndex = k;
                best = score;
            }
        }
    }
}

void DeriveClocksLiteral(OperatingPoint& point) {
    point.LDTClock = NoClock;
    point.MemClock = NoClock;
    if (point.LDTIndex != NoIndex) {
        point.LDTClock = static_cast<double>(Extended(LDTMults[point.LDTIndex]) * point.HTT);
    }
    // CPUMult was not written by the choice in this case, so it is set here.
    if (point.RatioIndex == NoIndex) {
        point.CPUMult = NoClock;
        point.CPUClock = NoClock;
        point.MemDivider = NoIndex;
        return;
    }
    point.CPUClock = static_cast<double>(Extended(point.HTT) * point.CPUMult);
    const Extended q = Extended(point.CPUMult) / RatioValues[point.RatioIndex];
    point.MemDivider = static_cast<std::int32_t>(RoundToInt64(Ceil(q)));
    // Divides the CPU clock already rounded to double, as the choice does.
    point.MemClock = static_cast<double>(Extended(point.CPUClock) / point.MemDivider);
}

OperatingPoint OperatingPointAtLiteral(const TuningLimits& limits, double HTT) {
    OperatingPoint point;
    point.HTT = HTT;
    ChooseOperatingPointLiteral(limits, HTT, point.CPUMult, point.LDTIndex, point.RatioIndex);
    DeriveClocksLiteral(point);
    return point;
}

} // namespace ratiowise::reference
