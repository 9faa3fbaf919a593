// Any bytes typed into a field: either a finite number or a failure, never a crash. A number that
// is read must also survive being written and read again.
#include "FuzzCheck.h"
#include "text/NumberText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    double value = 0.5;
    if (!ratiowise::TextToNumber(text, value)) {
        FUZZ_CHECK(value == 0.5); // a failed read writes nothing
        return 0;
    }
    FUZZ_CHECK(std::isfinite(value));
    // 17 significant digits name every double uniquely.
    double again = 0;
    FUZZ_CHECK(ratiowise::TextToNumber(ratiowise::FormatGeneral(value, 17, "."), again));
    FUZZ_CHECK(again == value);
    return 0;
}
