// Twelve arbitrary field texts (split at 0xFF bytes) through the settings pass: either every
// setting stored and finite, or exactly the first bad field reported with the fields before it
// stored. Escape's texts of whatever was stored always read back.
#include "FuzzCheck.h"
#include "text/NumberText.h"
#include "text/Settings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace ratiowise;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FieldTexts texts = InitialFieldTexts();
    std::size_t field = 0;
    std::string current;
    bool any = false;
    for (std::size_t i = 0; i < size && field < FieldCount; ++i) {
        if (data[i] == 0xFF) {
            texts[field++] = current;
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
            any = true;
        }
    }
    if (field < FieldCount && any) {
        texts[field] = current;
    }

    TuningLimits limits = DefaultTuningLimits();
    const SettingsPassResult result = RunSettingsPass(texts, limits);
    double scratch = 0;
    if (result.ok) {
        for (int i = 0; i < FieldCount; ++i) {
            FUZZ_CHECK(TextToNumber(texts[i], scratch));
        }
        FUZZ_CHECK(TextToNumber(result.maxMultText, scratch));
    } else {
        FUZZ_CHECK(result.failedField >= 0 && result.failedField < FieldCount);
        for (int i = 0; i < result.failedField; ++i) {
            FUZZ_CHECK(TextToNumber(texts[i], scratch));
        }
        FUZZ_CHECK(!TextToNumber(texts[result.failedField], scratch));
    }
    const FieldTexts back = EscapeTexts(limits);
    TuningLimits again = limits;
    FUZZ_CHECK(RunSettingsPass(back, again).ok);
    // Precision 4 cannot carry a multiplier of 1000 or more exactly, but every count above 50
    // acts as 50 and every count below 1 as none, so what the choice sees is unchanged.
    const auto effective = [](std::int32_t halves) {
        return halves < 1 ? 0 : (halves > 50 ? 51 : halves);
    };
    FUZZ_CHECK(effective(again.MaxMultHalves) == effective(limits.MaxMultHalves));
    const double before[] = {limits.CPUMax,  limits.CPUMin,  limits.MemMax, limits.MemMin,
                             limits.LDTMax,  limits.LDTMin,  limits.HTTMin, limits.HTTMax,
                             limits.CPUGMin, limits.MemGMin, limits.LDTGMin};
    const double after[] = {again.CPUMax,  again.CPUMin,  again.MemMax, again.MemMin,
                            again.LDTMax,  again.LDTMin,  again.HTTMin, again.HTTMax,
                            again.CPUGMin, again.MemGMin, again.LDTGMin};
    for (int i = 0; i < 11; ++i) {
        FUZZ_CHECK(std::isfinite(after[i]));
        // 15 significant digits after a first rounding to 18: the written value is within half a
        // unit of the 15th digit plus half a unit of the 18th (a relative 5.005e-15) of the
        // stored, and reading it back adds at most one more rounding to double (1.12e-16).
        FUZZ_CHECK(std::fabs(after[i] - before[i]) <= std::fabs(before[i]) * 5.12e-15 ||
                   std::fabs(before[i]) < 1e-300);
    }
    return 0;
}
