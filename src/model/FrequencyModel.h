// The frequency model, everything the layers above use from it:
//   Limits.h                the tuning limits and the bounds that hold whatever they say
//   Tables.h                the memory ratios and LDT multipliers with their enabled flags
//   OperatingPoint.h        the choice for one HTT and the clocks derived from it
//   OperatingPointChooser.h the same choice, fast, for many HTTs, with the proofs that a pair
//                           holds over a run of HTTs
//   ColumnAxis.h            which HTT a pixel column stands for
//   Spans.h                 an HTT range cut into spans of one operating point, exact ends
//   SweetSpots.h            the HTT to set in each span's sweet part on a BIOS grid, ranked
// The choice as defined, one candidate at a time, is reference/LiteralModel.cpp.
#pragma once

#include "model/ColumnAxis.h"
#include "model/Limits.h"
#include "model/OperatingPoint.h"
#include "model/OperatingPointChooser.h"
#include "model/Spans.h"
#include "model/SweetSpots.h"
#include "model/Tables.h"
