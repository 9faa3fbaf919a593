#include "text/DoubleChars.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// libc++ before version 14 has no floating-point to_chars.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define RATIOWISE_HAS_FLOAT_TO_CHARS 0
#else
#define RATIOWISE_HAS_FLOAT_TO_CHARS 1
#endif

namespace ratiowise {

namespace {

// A finite nonzero magnitude as decimal digits d0 d1 ... (d0 not 0) times 10^(exponent - count
// + 1): the scientific exponent of the first digit.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

std::string NonFiniteText(double value) {
    if (std::isnan(value)) {
        return std::signbit(value) ? "-nan" : "nan";
    }
    return value < 0 ? "-inf" : "inf";
}

// printf's "%.*e" of |value|, read back into digits and exponent. Only the digits and the
// exponent are taken, so a decimal point that a locale made a comma does no harm.
DecimalDigits PrintfDigits(double magnitude, int decimals) {
    std::array<char, 400> buf{};
    std::snprintf(buf.data(), buf.size(), "%.*e", decimals, magnitude);
    DecimalDigits d;
    const std::string_view text(buf.data());
    const std::size_t e = text.find_last_of("eE");
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            d.digits += text[i];
        }
    }
    d.exponent = std::atoi(text.data() + e + 1);
    return d;
}

std::string ScientificForm(const DecimalDigits& d) {
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) {
        out += '.';
        out.append(d.digits, 1, std::string::npos);
    }
    out += d.exponent < 0 ? "e-" : "e+";
    const int magnitude = std::abs(d.exponent);
    if (magnitude < 10) {
        out += '0';
    }
    out += std::to_string(magnitude);
    return out;
}

std::string FixedForm(const DecimalDigits& d) {
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent < 0) {
        return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    }
    if (count <= d.exponent + 1) {
        return d.digits + std::string(static_cast<std::size_t>(d.exponent + 1 - count), '0');
    }
    return d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1)) + "." +
           d.digits.substr(static_cast<std::size_t>(d.exponent + 1));
}

double ReadBack(const DecimalDigits& d) {
    const std::string text =
        d.digits + "e" + std::to_string(d.exponent - static_cast<int>(d.digits.size()) + 1);
    return std::strtod(text.c_str(), nullptr);
}

// The digits one unit in the last place up or down (`step` +1 or -1), or none when that
// changes the number of digits.
bool Neighbour(const DecimalDigits& d, int step, DecimalDigits& out) {
    out = d;
    int i = static_cast<int>(out.digits.size()) - 1;
    if (step > 0) {
        while (i >= 0 && out.digits[static_cast<std::size_t>(i)] == '9') {
            out.digits[static_cast<std::size_t>(i--)] = '0';
        }
        if (i < 0) {
            return false;
        }
        ++out.digits[static_cast<std::size_t>(i)];
    } else {
        while (i >= 0 && out.digits[static_cast<std::size_t>(i)] == '0') {
            out.digits[static_cast<std::size_t>(i--)] = '9';
        }
        if (i < 0 || (i == 0 && out.digits[0] == '1')) {
            return false;
        }
        --out.digits[static_cast<std::size_t>(i)];
    }
    return true;
}

} // namespace

namespace detail {

std::string ScientificTextFromPrintf(double value, int decimals) {
    if (!std::isfinite(value)) {
        return NonFiniteText(value);
    }
    const std::string sign = std::signbit(value) ? "-" : "";
    DecimalDigits d = PrintfDigits(std::fabs(value), decimals);
    if (value == 0) {
        d.exponent = 0;
    }
    return sign + ScientificForm(d);
}

std::string ShortestTextFromPrintf(double value) {
    if (!std::isfinite(value)) {
        return NonFiniteText(value);
    }
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) {
        return sign + "0";
    }
    const double magnitude = std::fabs(value);
    // The fewest digits that read back: printf's correctly rounded candidate of each length,
    // or, where the gap to the next double below is half the one above (at a power of two),
    // a neighbour of it that the wider side still reads back.
    DecimalDigits found;
    for (int decimals = 0; decimals <= 16; ++decimals) {
        const DecimalDigits candidate = PrintfDigits(magnitude, decimals);
        if (ReadBack(candidate) == magnitude) {
            found = candidate;
            break;
        }
        DecimalDigits neighbour;
        if ((Neighbour(candidate, +1, neighbour) && ReadBack(neighbour) == magnitude) ||
            (Neighbour(candidate, -1, neighbour) && ReadBack(neighbour) == magnitude)) {
            found = neighbour;
            break;
        }
    }
    if (found.digits.empty()) {
        found = PrintfDigits(magnitude, 16); // 17 digits always read back
    }
    while (found.digits.size() > 1 && found.digits.back() == '0') {
        found.digits.pop_back();
    }
    const std::string scientific = ScientificForm(found);
    std::string fixed = FixedForm(found);
    if (static_cast<int>(found.digits.size()) < found.exponent + 1) {
        // An integer written in full shows its exact digits, not the shortest ones padded with
        // zeros (36028797018963968, not ...970): as many characters either way.
        const DecimalDigits exact = PrintfDigits(magnitude, found.exponent);
        fixed = exact.digits;
    }
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

} // namespace detail

std::string ShortestText(double value) {
#if RATIOWISE_HAS_FLOAT_TO_CHARS
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), res.ptr);
#else
    return detail::ShortestTextFromPrintf(value);
#endif
}

std::string ScientificText(double value, int decimals) {
#if RATIOWISE_HAS_FLOAT_TO_CHARS
    std::array<char, 400> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   std::chars_format::scientific, decimals);
    return std::string(buf.data(), res.ptr);
#else
    return detail::ScientificTextFromPrintf(value, decimals);
#endif
}

} // namespace ratiowise
