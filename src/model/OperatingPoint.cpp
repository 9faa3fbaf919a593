#include "model/OperatingPoint.h"

#include "extended/ArithmeticGuard.h"
#include "model/OperatingPointChooser.h"
#include "model/detail/Clocks.h"

#include <cmath>

namespace ratiowise {

using detail::Dividers;
using detail::FillClocks;

void ChooseOperatingPoint(const TuningLimits& limits, double HTT, double& CPUMult,
                          std::int32_t& LDTIndex, std::int32_t& RatioIndex) {
    const ArithmeticGuard guard;
    Pair none;
    const int halfStep = OperatingPointChooser(limits).Choose(HTT, none, LDTIndex, RatioIndex);
    if (RatioIndex != NoIndex) {
        CPUMult = static_cast<double>(Extended(halfStep) / 2);
    }
}

void DeriveClocks(OperatingPoint& point) {
    const ArithmeticGuard guard;
    if (point.RatioIndex == NoIndex) {
        FillClocks(point, NoDivider);
        return;
    }
    // A multiplier of j half steps, as the choice gives, takes its divider from the table, which
    // holds the same rounded-up quotient (the ceiling costs a change of the x87 rounding mode).
    const Extended halfSteps = Extended(point.CPUMult) * 2;
    if (halfSteps >= 1 && halfSteps <= MaxHalfSteps && halfSteps == RoundToEven(halfSteps)) {
        FillClocks(point, Dividers.divider[point.RatioIndex][RoundToInt64(halfSteps)]);
    } else {
        FillClocks(point, detail::Divider(point.RatioIndex, point.CPUMult));
    }
}

OperatingPoint OperatingPointAt(const TuningLimits& limits, double HTT) {
    const ArithmeticGuard guard;
    Pair none;
    return OperatingPointChooser(limits).At(HTT, none);
}

} // namespace ratiowise
