/*
 * Turns the entry fields' texts into tuning limits and back, and does the same for enabled flags
 * as strings of 0 and 1. Two parallel tables drive the loops: one describes each field, the other
 * names the double it fills, and a null there routes the field to the maximum multiplier, which is
 * stored as a count of halves. The functions keep no state of their own; the caller owns the
 * limits, which a failed pass can leave partly updated.
 */
#include "text/Settings.h"

#include "extended/ArithmeticGuard.h"
#include "text/NumberText.h"

#include <cmath>
#include <limits>

namespace ratiowise {

const FieldInfo Fields[FieldCount] = {
    {"editCPUMin", "2200", "Invalid CPU minimum", "CPU", "Min", "cpu-min"},
    {"editCPUMax", "2400", "Invalid CPU maximum", "CPU", "Max/Ideal", "cpu-max"},
    {"editCPUGMin", "2050", "Invalid CPU graph minimum", "CPU", "Graph min", "cpu-graph-min"},
    {"editMaxMult", "10.0", "Invalid maximum multiplier", "CPU", "Maximum multiplier", "max-mult"},
    {"editMemMin", "240", "Invalid memory minimum", "Memory", "Min", "mem-min"},
    {"editMemMax", "260", "Invalid memory maximum", "Memory", "Max/Ideal", "mem-max"},
    {"editMemGMin", "200", "Invalid memory graph minimum", "Memory", "Graph min", "mem-graph-min"},
    {"editLDTMin", "800", "Invalid LDT minimum", "LDT", "Min", "ldt-min"},
    {"editLDTMax", "1000", "Invalid LDT maximum", "LDT", "Max/Ideal", "ldt-max"},
    {"editLDTGMin", "600", "Invalid LDT graph minimum", "LDT", "Graph min", "ldt-graph-min"},
    {"editHTTMin", "200", "Invalid HTT minimum", "HTT", "Graph min", "htt-min"},
    {"editHTTMax", "300", "Invalid HTT maximum", "HTT", "Graph max", "htt-max"},
};

// Entry i must belong to the same field as Fields[i], since the loops use one counter for both
// tables; the null at index 3 pairs with editMaxMult.
const SettingMember FieldSettings[FieldCount] = {
    &TuningLimits::CPUMin, &TuningLimits::CPUMax,  &TuningLimits::CPUGMin, nullptr,
    &TuningLimits::MemMin, &TuningLimits::MemMax,  &TuningLimits::MemGMin, &TuningLimits::LDTMin,
    &TuningLimits::LDTMax, &TuningLimits::LDTGMin, &TuningLimits::HTTMin,  &TuningLimits::HTTMax,
};

FieldTexts InitialFieldTexts() {
    FieldTexts texts;
    for (int i = 0; i < FieldCount; ++i) {
        texts[i] = Fields[i].initialText;
    }
    return texts;
}

std::int32_t MaxMultHalvesFrom(double multiplier) {
    const ArithmeticGuard guard;
    // Doubling is exact in extended precision, even for the largest double.
    const Extended halves = RoundToEven(Extended(multiplier) * 2);
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    // Clamping comes before the narrowing cast, so a number too large for 32 bits does not reach
    // it: 2e9 doubles to 4e9, above 2147483647, and gives that highest value.
    if (halves <= lowest) {
        return lowest;
    }
    if (halves >= highest) {
        return highest;
    }
    return static_cast<std::int32_t>(RoundToInt64(halves));
}

std::string MaxMultText(std::int32_t maxMultHalves) {
    const ArithmeticGuard guard;
    // One decimal is enough for a count of halves: 21 gives 10.5 and 20 gives 10.0.
    return FormatFixed(static_cast<double>(Extended(maxMultHalves) / 2), 4, 1, ".");
}

SettingsPassResult RunSettingsPass(const FieldTexts& texts, TuningLimits& limits) {
    const ArithmeticGuard guard;
    SettingsPassResult result;
    double maxMult = 0;
    for (int i = 0; i < FieldCount; ++i) {
        double value = 0;
        if (!TextToNumber(texts[i], value)) {
            result.failedField = i;
            return result;
        }
        if (const SettingMember setting = FieldSettings[i]) {
            limits.*setting = value;
        } else {
            maxMult = value;
        }
    }
    // Reached only after the last field was read, so a bad HTT text leaves the old multiplier in
    // place even when the new one was readable. The text comes from the rounded count: 10.3 is
    // stored as 21 and returned as "10.5".
    limits.MaxMultHalves = MaxMultHalvesFrom(maxMult);
    result.ok = true;
    result.maxMultText = MaxMultText(limits.MaxMultHalves);
    return result;
}

std::string EnabledFlagsText(const unsigned char* flags, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += flags[i] != 0 ? '1' : '0';
    }
    return text;
}

bool ReadEnabledFlags(std::string_view text, unsigned char* flags, int count) {
    // The whole text is checked before the first write, so a bad character at the end cannot leave
    // the flags half changed.
    if (text.size() != static_cast<std::size_t>(count) ||
        text.find_first_not_of("01") != std::string_view::npos) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        flags[i] = text[static_cast<std::size_t>(i)] == '1' ? 1 : 0;
    }
    return true;
}

FieldTexts EscapeTexts(const TuningLimits& limits) {
    const ArithmeticGuard guard;
    FieldTexts texts;
    for (int i = 0; i < FieldCount; ++i) {
        if (const SettingMember setting = FieldSettings[i]) {
            texts[i] = FormatGeneral(limits.*setting, 15, ".");
        } else {
            texts[i] = MaxMultText(limits.MaxMultHalves);
        }
    }
    return texts;
}

TuningLimits DefaultTuningLimits() {
    TuningLimits limits;
    // The pass result is dropped here, so the initial texts in Fields must all read as numbers for
    // the limits to be complete.
    RunSettingsPass(InitialFieldTexts(), limits);
    return limits;
}

} // namespace ratiowise
