// The settings pass over the twelve entry fields, as plain functions shared by the window and
// the command line: texts in, tuning limits (or the first failing field) out.
#pragma once

#include "model/FrequencyModel.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ratiowise {

// The fields in the order in which the settings pass reads them (and the tab order).
enum class Field : int {
    CPUMin,
    CPUMax,
    CPUGMin,
    MaxMult,
    MemMin,
    MemMax,
    MemGMin,
    LDTMin,
    LDTMax,
    LDTGMin,
    HTTMin,
    HTTMax,
};
inline constexpr int FieldCount = 12;

using FieldTexts = std::array<std::string, FieldCount>;

struct FieldInfo {
    const char* editName;    // "editCPUMin"
    const char* initialText; // the field's text at start, "2200"
    const char* message;     // "Invalid CPU minimum"
    const char* group;       // "CPU"
    const char* caption;     // "Min"
    const char* option;      // the command line's option and the web page's query key, "cpu-min"
};
extern const FieldInfo Fields[FieldCount];

inline const FieldInfo& InfoOf(Field field) {
    return Fields[static_cast<int>(field)];
}

// The double setting each field fills, in pass order. The maximum multiplier has none (null):
// the pass holds its number and turns it into MaxMultHalves once every field has been read.
using SettingMember = double TuningLimits::*;
extern const SettingMember FieldSettings[FieldCount];

FieldTexts InitialFieldTexts();

// The maximum multiplier in half steps: twice the number, to the nearest integer with ties to
// even (10.25 gives 20, 10.3 gives 21), clamped into the 32-bit range.
std::int32_t MaxMultHalvesFrom(double multiplier);

// The maximum multiplier's field text for a count of half steps: fixed notation, precision 4,
// one decimal, always with a point ("10.0", "10.5").
std::string MaxMultText(std::int32_t maxMultHalves);

struct SettingsPassResult {
    bool ok = false;
    int failedField = -1;    // index in pass order of the first field that is not a number
    std::string maxMultText; // the rewritten maximum multiplier's text, when ok
};

// The settings pass. Reads the texts in pass order into `limits`. At the first text that is
// not a number it stops: the settings read before it hold their new values, that field's
// setting and all later ones keep their previous values, and MaxMultHalves is not touched.
// When every text is a number, all twelve settings are stored.
SettingsPassResult RunSettingsPass(const FieldTexts& texts, TuningLimits& limits);

// The texts that Escape writes back: each double setting in the general format with precision
// 15, the maximum multiplier as MaxMultText; always with a point.
FieldTexts EscapeTexts(const TuningLimits& limits);

// The enabled flags of a frequency table as the command line's options and the web page's link
// write them: one digit 0 or 1 for each entry, in table order ("10100101").
std::string EnabledFlagsText(const unsigned char* flags, int count);
// Reads such a text into the `count` flags. A text of another length, or with any other
// character, changes nothing and gives false.
bool ReadEnabledFlags(std::string_view text, unsigned char* flags, int count);

// The tuning limits that the initial texts give.
TuningLimits DefaultTuningLimits();

} // namespace ratiowise
