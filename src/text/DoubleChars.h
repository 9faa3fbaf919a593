// A double written as std::to_chars writes it, locale-free: the shortest text that reads back
// to the same double, and the scientific form with a given number of decimals. Where the C++
// library has no floating-point to_chars (emscripten 3.1.6's), the same texts come from the C
// library's exactly rounded printf and strtod.
#pragma once

#include <string>

namespace ratiowise {

// std::to_chars(first, last, value): the shortest digits that read back to `value`, in fixed
// or scientific notation, whichever is shorter (fixed on a tie); "inf", "-inf", "nan".
std::string ShortestText(double value);

// std::to_chars(first, last, value, std::chars_format::scientific, decimals):
// "d.ddde+XX", the exact binary value rounded to 1 + decimals significant digits, ties to even.
std::string ScientificText(double value, int decimals);

namespace detail {
// The same through printf and strtod, whichever library is in use (for the tests to compare
// with std::to_chars where the library has it).
std::string ShortestTextFromPrintf(double value);
std::string ScientificTextFromPrintf(double value, int decimals);
} // namespace detail

} // namespace ratiowise
