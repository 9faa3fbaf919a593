#include "text/SpotTexts.h"

#include "extended/ArithmeticGuard.h"
#include "extended/BitCast.h"
#include "text/DoubleChars.h"
#include "text/NumberText.h"
#include "text/Readout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace ratiowise {

namespace {

// The HTT to set as the shortest text that the field reads back to the same double. The
// shortest digits (ShortestText) read back through a correctly rounded reader, but the field
// rounds the decimal twice, to extended precision and then to double, and so reads about one
// such text in ten thousand as the neighbouring double (257.368192364235 among them). Then
// the HTT is written in the general format with one more digit at a time, until the text reads
// back; 17 significant digits always do.
std::string HTTText(double HTT, std::string_view separator) {
    const auto readsBack = [HTT](const std::string& text) {
        double back = 0;
        return TextToNumber(text, back) &&
               BitCast<std::uint64_t>(back) == BitCast<std::uint64_t>(HTT);
    };
    std::string text = ShortestText(HTT);
    for (int precision = 1; !readsBack(text) && precision <= 17; ++precision) {
        text = FormatGeneral(HTT, precision, ".");
    }
    std::string out;
    for (const char c : text) {
        if (c == '.') {
            out += separator;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

bool TextToGridStep(std::string_view text, GridStep& out) {
    // The exponent saturates far beyond what GridStep::Exponent holds, so a saturated exponent
    // is refused below and no digit string can overflow the count.
    constexpr std::int64_t ExponentLimit = 1000000000000000; // 1e15
    DecimalParts parts;
    if (!SplitDecimalText(text, ExponentLimit, parts) || parts.negative) {
        return false; // not a number, or negative (only "+" may come before a step)
    }
    const std::string_view intDigits = parts.intDigits;
    const std::string_view fracDigits = parts.fracDigits;
    const std::int64_t exponent = parts.exponent;

    // The digits as one decimal integer without its leading and trailing zeros, scaled by the
    // exponent. No digits at all (".", "e5") read as zero, as in a field.
    std::string digits;
    digits.append(intDigits);
    digits.append(fracDigits);
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        out = GridStep{0, 0};
        return true;
    }
    const std::size_t last = digits.find_last_not_of('0');
    const std::string_view significant = std::string_view(digits).substr(first, last - first + 1);
    constexpr std::uint64_t Max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t units = 0;
    for (const char c : significant) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (units > (Max - digit) / 10) {
            return false; // more significant digits than Units holds
        }
        units = units * 10 + digit;
    }
    // The text's length bounds both counts, and a text longer than 10^15 cannot exist.
    const std::int64_t scale = exponent - static_cast<std::int64_t>(fracDigits.size()) +
                               static_cast<std::int64_t>(digits.size() - 1 - last);
    if (scale < std::numeric_limits<std::int32_t>::min() ||
        scale > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    out = GridStep{units, static_cast<std::int32_t>(scale)};
    return true;
}

std::string GridStepText(const GridStep& step) {
    if (step.Units == 0) {
        return "0";
    }
    const std::string digits = std::to_string(step.Units);
    const auto count = static_cast<std::int64_t>(digits.size());
    const std::int64_t e = step.Exponent;
    // Plainly for steps a person types ("250", "0.1", "0.0025"); the exponent form otherwise,
    // so that no step writes a text of millions of zeros.
    if (e >= 0 && count + e <= 21) {
        return digits + std::string(static_cast<std::size_t>(e), '0');
    }
    if (e < 0 && -e < count) {
        const auto point = static_cast<std::size_t>(count + e);
        return digits.substr(0, point) + "." + digits.substr(point);
    }
    if (e < 0 && -e - count <= 6) {
        return "0." + std::string(static_cast<std::size_t>(-e - count), '0') + digits;
    }
    // Appended piece by piece: GCC 12 at -O3 sees overlapping copies in `"." + digits.substr(1)`
    // that cannot happen (-Wrestrict).
    std::string out = digits.substr(0, 1);
    if (count > 1) {
        out += '.';
        out.append(digits, 1, std::string::npos);
    }
    out += 'e';
    out += std::to_string(e + count - 1);
    return out;
}

SpotRowTexts SpotRowTextsFor(int rank, const SweetSpot& spot, std::string_view separator) {
    const ArithmeticGuard guard;
    const ReadoutValues values = ReadoutValuesFor(spot.Point, separator);
    SpotRowTexts row;
    row.Rank = std::to_string(rank);
    row.HTT = HTTText(spot.HTT, separator);
    row.CPU = values.CPU;
    row.Mem = values.Mem;
    row.LDT = values.LDT;
    return row;
}

std::string TooManySpansMessage() {
    // CutIntoSpans refuses too many spans, and also boundaries too costly to settle (where
    // roundings alone decide between two pairs over a wide range): one message for both.
    return "The HTT range holds too many spans (more than " + std::to_string(MaxSpans) +
           ", or too costly to settle); narrow it";
}

std::string SpotsRefusalMessage(SpotsRefusal refusal) {
    switch (refusal) {
    case SpotsRefusal::TooManyGridValues:
        return "The step gives more than " + std::to_string(MaxGridValues) +
               " grid values in the HTT range; choose a larger step";
    case SpotsRefusal::GridOutOfReach:
        return "The step's grid cannot reach the HTT range; choose a larger step";
    case SpotsRefusal::None:
        break;
    }
    return "";
}

} // namespace ratiowise
