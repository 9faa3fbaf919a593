// The frequency model, everything the layers above use from it:
//   Limits.h                the tuning limits and the bounds that hold whatever they say
//   Tables.h                the memory ratios and LDT multipliers with their enabled flags
//   OperatingPoint.h        the choice for one HTT and the clocks derived from it
//   OperatingPointChooser.h the same choice, fast, for many HTTs, with the proofs that a pair
//                           holds over a run of HTTs
//   ColumnAxis.h            which HTT a pixel column stands for
// The choice as defined, one candidate at a time, is reference/LiteralModel.cpp.
#pragma once

#include "model/ColumnAxis.h"
#include "model/Limits.h"
#include "model/OperatingPoint.h"
#include "model/OperatingPointChooser.h"
#include "model/Tables.h"
