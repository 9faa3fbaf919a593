// The reference: the operating-point choice and the clock derivation as they are defined, the
// steps exactly as written, one candidate at a time, with no precomputation and no pruning.
// This is the definition that the fast paths are proven against: the shipped choice
// (model/OperatingPointChooser.h) must agree with it bit for bit, which the tests check over
// chosen and random limits and the fuzzer over arbitrary ones; the benchmarks time both. Read
// it first to learn what the choice is; read the model to learn how it is made fast.
#pragma once

#include "model/FrequencyModel.h"

#include <cstdint>

namespace ratiowise::reference {

void ChooseOperatingPointLiteral(const TuningLimits& limits, double HTT, double& CPUMult,
                                 std::int32_t& LDTIndex, std::int32_t& RatioIndex);

// The clocks with the divider rounded up from the quotient every time.
void DeriveClocksLiteral(OperatingPoint& point);

OperatingPoint OperatingPointAtLiteral(const TuningLimits& limits, double HTT);

} // namespace ratiowise::reference
