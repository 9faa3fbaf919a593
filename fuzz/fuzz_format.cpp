// Number formatting on arbitrary doubles and precisions: a well-formed string whose value is the
// input to the precision asked for.
#include "FuzzCheck.h"
#include "text/NumberText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace ratiowise;

namespace {

// [-]digits[,digits][E[-]digits], or INF, -INF, NAN.
bool WellFormed(const std::string& s, bool allowExponent) {
    if (s == "INF" || s == "-INF" || s == "NAN") {
        return true;
    }
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        ++i;
    }
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
        }
        return i > start;
    };
    if (!digits()) {
        return false;
    }
    if (i < s.size() && s[i] == ',') {
        ++i;
        if (!digits()) {
            return false;
        }
    }
    if (i < s.size() && s[i] == 'E' && allowExponent) {
        ++i;
        if (i < s.size() && s[i] == '-') {
            ++i;
        }
        if (!digits()) {
            return false;
        }
    }
    return i == s.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double) + 2) {
        return 0;
    }
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const int precision = data[8] % 24 - 2; // -2 .. 21: out-of-range precisions are clamped
    const int decimals = data[9] % 24 - 2;

    const std::string general = FormatGeneral(value, precision, ",");
    const std::string fixed = FormatFixed(value, precision, decimals, ",");
    FUZZ_CHECK(WellFormed(general, true));
    FUZZ_CHECK(WellFormed(fixed, true));
    if (!std::isfinite(value)) {
        return 0;
    }
    // Read back (with a point), the general format is the value to the precision asked for.
    std::string point = general;
    for (char& c : point) {
        c = c == ',' ? '.' : c;
    }
    double back = 0;
    // Only a value that rounds past the largest double (1.5E308 at one digit) cannot be read.
    if (!TextToNumber(point, back)) {
        FUZZ_CHECK(std::fabs(value) >= 1.5e308);
        return 0;
    }
    const int p = precision < 1 ? 1 : (precision > 18 ? 18 : precision);
    // Half a unit of the last digit written, plus the rounding of the read-back to a double.
    const double tolerance = std::fabs(value) * (0.5000001 * std::pow(10.0, 1 - p) + 0x1p-52);
    FUZZ_CHECK(std::fabs(back - value) <= tolerance || std::fabs(value) < 1e-300);
    return 0;
}
