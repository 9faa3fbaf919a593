// Any bytes typed as a grid step: either a step or a failure that leaves the step alone, never
// a crash. A step that is read comes back from its text, and its first multiple is the double
// that a field reads the same text as.
#include "FuzzCheck.h"
#include "extended/BitCast.h"
#include "model/SweetSpots.h"
#include "text/NumberText.h"
#include "text/SpotTexts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ratiowise;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GridStep step{7, -7};
    if (!TextToGridStep(text, step)) {
        FUZZ_CHECK(step.Units == 7 && step.Exponent == -7); // a failed read writes nothing
        return 0;
    }
    // Read as it is written: no zeros left at the end of Units to move into the exponent.
    FUZZ_CHECK(step.Units == 0 ? step.Exponent == 0 : step.Units % 10 != 0);
    GridStep again{7, -7};
    const std::string written = GridStepText(step);
    FUZZ_CHECK(TextToGridStep(written, again));
    FUZZ_CHECK(again.Units == step.Units && again.Exponent == step.Exponent);

    // Where the field reads the text as a finite number, that number is the step's first
    // multiple, bit for bit (and zero for no grid).
    double typed = 0;
    if (TextToNumber(text, typed)) {
        const double first = step.Units == 0 ? 0.0 : GridValue(step, 1);
        FUZZ_CHECK(BitCast<std::uint64_t>(first) == BitCast<std::uint64_t>(typed + 0.0));
    }
    return 0;
}
