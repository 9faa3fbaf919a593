// The JSON lines of ratiowise-cli: one object a line, numbers written by the table's JsonNumber
// so that every double reads back to the same double.
#pragma once

#include "model/FrequencyModel.h"
#include "model/Spans.h"
#include "model/SweetSpots.h"
#include "text/Settings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ratiowise::cli {

// A JSON string: quotes and backslashes escaped, control characters as \u00XX; other bytes,
// UTF-8 included, as they are.
std::string JsonString(std::string_view text);

// The members of an operating point, without braces: HTT, LDTIndex, CPUMult, RatioIndex,
// LDTClock, CPUClock, MemDivider, MemClock. Without a memory ratio the CPU multiplier, CPU
// clock and divider are null.
std::string PointJsonMembers(const OperatingPoint& point);

// The line, with its line break, of `point --json`.
std::string PointJsonLine(const OperatingPoint& point);

// The line, with its line break, of `settings --json`: each field's name and text.
std::string SettingsJsonLine(const FieldTexts& texts);

// The line, with its line break, of `table --json` for column x of a chart `width` pixels
// wide: x, the point's members and the four readout texts with `separator`.
std::string TableJsonLine(const TuningLimits& limits, std::int32_t x, std::int32_t width,
                          std::string_view separator);

// The line, with its line break, of `spans --json`: From, To, SweetFrom (null when none),
// LDTIndex, CPUMult, RatioIndex, MemDivider of the span, and LDTClock, CPUClock, MemClock of
// `atTo`, the operating point at the span's To. Without a memory ratio the CPU multiplier, CPU
// clock and divider are null, as in `point --json`.
std::string SpanJsonLine(const Span& span, const OperatingPoint& atTo);

// The line, with its line break, of `spots --json` for the spot ranked `rank` (1 = best): Rank,
// HTT, From, To, Score (null when none), LDTIndex, CPUMult, RatioIndex, MemDivider, LDTClock,
// CPUClock, MemClock, with the nulls of `point --json`.
std::string SpotJsonLine(int rank, const SweetSpot& spot);

} // namespace ratiowise::cli
