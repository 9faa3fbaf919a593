// The literal operating-point choice: the steps exactly as written, one candidate at a time, with
// no precomputation and no pruning. The shipped choice must agree with it bit for bit; the tests
// and the benchmarks use it as the reference.
#pragma once

#include "model/FrequencyModel.h"

#include <cstdint>

namespace ratiowise::oracle {

void ChooseOperatingPointLiteral(const TuningLimits& limits, double HTT, double& CPUMult,
                                 std::int32_t& LDTIndex, std::int32_t& RatioIndex);

// The clocks with the divider rounded up from the quotient every time.
void DeriveClocksLiteral(OperatingPoint& point);

OperatingPoint OperatingPointAtLiteral(const TuningLimits& limits, double HTT);

} // namespace ratiowise::oracle
