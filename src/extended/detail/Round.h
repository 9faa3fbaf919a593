// The rounding step that every SoftExtended result passes through exactly once.
#pragma once

#include "extended/SoftExtended.h"

namespace ratiowise::detail {

using Wide = unsigned __int128;

// (-1)^negative * (value + sticky) * 2^exponent, where sticky stands for a nonzero amount below
// value's lowest bit, rounded to nearest with ties to even into the 64-bit significand and the
// 15-bit exponent. A result below the smallest normal keeps the smallest normal exponent and
// loses bits (a subnormal); one beyond the largest finite value becomes an infinity. With
// sticky set, value must have at least 66 bits, so that the sticky amount lies below the
// rounding position.
SoftExtended Round(bool negative, int exponent, Wide value, bool sticky);

} // namespace ratiowise::detail
