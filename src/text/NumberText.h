// Number text: writing numbers in fixed notation and in the general format, and reading the
// text of an entry field as a number. Nothing here depends on the C library's locale: the
// decimal separator is a parameter when writing and always the point when reading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ratiowise {

// Fixed notation with precision P and D decimals: rounded to min(E + D, P) significant digits
// (E = digits before the point), written with exactly D decimals; falls back to the general
// format with precision P when the integer part needs more than P digits.
std::string FormatFixed(double value, int precision, int decimals, std::string_view separator);

// General format with precision P: at most P significant digits, trailing zeros dropped,
// plain for -3 <= E <= P and scientific ("1.5E-5") otherwise.
std::string FormatGeneral(double value, int precision, std::string_view separator);

// Reads a field's text: leading spaces, an optional sign, digits, an optional "." and digits,
// an optional exponent with at least one digit, and nothing else. The exact decimal value is
// rounded to extended precision and then to the nearest double. Fails (returns false and leaves
// `out` alone) for anything else, and for a number beyond the range of a double.
bool TextToNumber(std::string_view text, double& out);

// A field's text split by the grammar TextToNumber reads: the sign, the digits before and
// after the point, and the exponent, saturated at +-exponentLimit (0 <= exponentLimit <= 10^17)
// so that no digit string overflows it. False, with `out` alone, for any other text.
struct DecimalParts {
    bool negative = false;
    std::string_view intDigits;
    std::string_view fracDigits;
    std::int64_t exponent = 0;
};
bool SplitDecimalText(std::string_view text, std::int64_t exponentLimit, DecimalParts& out);

} // namespace ratiowise
