// SoftExtended against the x87: one operation run both ways on the same operands, the results
// compared bit for bit. Used by the differential test and the fuzz target on x86, where long
// double is the x87's 80-bit format.
#pragma once

#include "extended/SoftExtended.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <string_view>

static_assert(__LDBL_MANT_DIG__ == 64, "the differential test needs the x87's long double");

namespace ratiowise::differential {

inline long double ToNative(SoftExtended x) {
    long double value = 0;
    const std::uint64_t significand = x.Significand();
    const std::uint16_t signExponent = x.SignExponent();
    std::memcpy(&value, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&value) + 8, &signExponent, 2);
    return value;
}

inline SoftExtended FromNative(long double value) {
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, &value, 8);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&value) + 8, 2);
    return SoftExtended::FromBits(signExponent, significand);
}

// The encoding the x87 itself produces for these bits: the integer bit is set exactly when the
// exponent is not zero (no pseudo-denormals, unnormals or pseudo-NaNs).
inline SoftExtended Valid(std::uint16_t signExponent, std::uint64_t significand) {
    const bool normal = (signExponent & SoftExtended::ExponentMask) != 0;
    significand =
        normal ? significand | SoftExtended::IntegerBit : significand & ~SoftExtended::IntegerBit;
    return SoftExtended::FromBits(signExponent, significand);
}

inline std::string Describe(SoftExtended x) {
    char text[96];
    std::snprintf(text, sizeof text, "%04x:%016llx (%.21Lg)", x.SignExponent(),
                  static_cast<unsigned long long>(x.Significand()), ToNative(x));
    return text;
}

inline bool SameBits(SoftExtended a, SoftExtended b) {
    return a.SignExponent() == b.SignExponent() && a.Significand() == b.Significand();
}

enum class Operation {
    Add,
    Subtract,
    Multiply,
    Divide,
    DivideByDivisor, // a / SoftExtendedDivisor(b), the reciprocal's path
    Compare,         // all six comparisons
    ToDouble,        // of a
    RoundNearest,    // nearbyint of a
    RoundUp,         // ceil of a
    RoundDown,       // floor of a
    ToInt64,         // llrint of a
    FromDouble,      // the double whose bits are a's significand
    FromInteger,     // the int64 whose bits are a's significand
};
inline constexpr int OperationCount = 13;
inline constexpr const char* OperationNames[OperationCount] = {
    "add",     "subtract",    "multiply",         "divide", "divide by a divisor",
    "compare", "to double",   "round to nearest", "ceil",   "floor",
    "llrint",  "from double", "from int64"};

inline unsigned Comparisons(bool eq, bool ne, bool lt, bool le, bool gt, bool ge) {
    return (eq ? 1u : 0u) | (ne ? 2u : 0u) | (lt ? 4u : 0u) | (le ? 8u : 0u) | (gt ? 16u : 0u) |
           (ge ? 32u : 0u);
}

// An empty string when both agree, else what each gave.
inline std::string Mismatch(Operation operation, SoftExtended a, SoftExtended b) {
    // volatile keeps the compiler from folding or reordering the x87 operations.
    volatile long double x = ToNative(a);
    volatile long double y = ToNative(b);
    // Made only for a mismatch: formatting costs far more than the operation.
    const auto operands = [&] {
        return std::string(OperationNames[static_cast<int>(operation)]) + " of " + Describe(a) +
               (operation <= Operation::Compare ? " and " + Describe(b) : std::string()) + ": ";
    };
    const auto compare = [&](SoftExtended soft, long double native) {
        const SoftExtended expected = FromNative(native);
        return SameBits(soft, expected)
                   ? std::string()
                   : operands() + "x87 " + Describe(expected) + ", soft " + Describe(soft);
    };
    switch (operation) {
    case Operation::Add:
        return compare(a + b, x + y);
    case Operation::Subtract:
        return compare(a - b, x - y);
    case Operation::Multiply:
        return compare(a * b, x * y);
    case Operation::Divide:
        return compare(a / b, x / y);
    case Operation::DivideByDivisor:
        return compare(a / SoftExtendedDivisor(b), x / y);
    case Operation::Compare: {
        const long double u = x;
        const long double v = y;
        const unsigned native = Comparisons(u == v, u != v, u<v, u <= v, u> v, u >= v);
        const unsigned soft = Comparisons(a == b, a != b, a<b, a <= b, a> b, a >= b);
        return native == soft ? std::string()
                              : operands() + "x87 " + std::to_string(native) + ", soft " +
                                    std::to_string(soft);
    }
    case Operation::ToDouble: {
        const double native = static_cast<double>(x);
        const double soft = static_cast<double>(a);
        std::uint64_t nativeBits = 0;
        std::uint64_t softBits = 0;
        std::memcpy(&nativeBits, &native, 8);
        std::memcpy(&softBits, &soft, 8);
        return nativeBits == softBits ? std::string()
                                      : operands() + "x87 " + std::to_string(nativeBits) +
                                            ", soft " + std::to_string(softBits);
    }
    case Operation::RoundNearest:
        return compare(a.RoundToIntegral(SoftExtended::Direction::NearestEven),
                       std::nearbyint(static_cast<long double>(x)));
    case Operation::RoundUp:
        return compare(a.RoundToIntegral(SoftExtended::Direction::Up),
                       std::ceil(static_cast<long double>(x)));
    case Operation::RoundDown:
        return compare(a.RoundToIntegral(SoftExtended::Direction::Down),
                       std::floor(static_cast<long double>(x)));
    case Operation::ToInt64: {
        const long long native = std::llrint(static_cast<long double>(x));
        const std::int64_t soft = a.RoundToInt64();
        return native == soft ? std::string()
                              : operands() + "x87 " + std::to_string(native) + ", soft " +
                                    std::to_string(soft);
    }
    case Operation::FromDouble: {
        double value = 0;
        const std::uint64_t bits = a.Significand();
        std::memcpy(&value, &bits, 8);
        volatile double input = value;
        return compare(SoftExtended(value), static_cast<long double>(input));
    }
    case Operation::FromInteger: {
        const auto value = static_cast<std::int64_t>(a.Significand());
        volatile std::int64_t input = value;
        return compare(SoftExtended(value), static_cast<long double>(input));
    }
    }
    return "unknown operation";
}

// The C library's correctly rounded reader on the same decimal, against the software reader.
inline std::string DecimalMismatch(bool negative, std::string_view digits, long exponent) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    std::string text = negative ? "-" : "+";
    text += digits.empty() ? std::string("0") : std::string(digits);
    text += "e" + std::to_string(exponent);
    const SoftExtended expected = FromNative(strtold_l(text.c_str(), nullptr, cLocale));
    const SoftExtended soft = SoftExtendedFromDecimal(negative, digits, exponent);
    if (SameBits(soft, expected)) {
        return {};
    }
    const std::string shown =
        text.size() > 200 ? text.substr(0, 100) + "..." + text.substr(text.size() - 100) : text;
    return "decimal " + shown + ": x87 " + Describe(expected) + ", soft " + Describe(soft);
}

} // namespace ratiowise::differential
