// SoftExtended: binary floating point with a 64-bit significand, computed on 64- and 128-bit
// integers, giving the bits the x87 gives in its default mode (64-bit precision, round to
// nearest with ties to even).
//
// The value is kept in the x87's own encoding: a sign, a 15-bit biased exponent and a 64-bit
// significand whose top bit is the explicit integer bit. Normal numbers have that bit set;
// exponent 0 holds zero and the subnormals; exponent 0x7FFF holds the infinities (significand
// 2^63) and the NaNs. Every operation rounds its exact result once. The NaNs follow the x87 as
// well: an invalid operation gives the negative "indefinite" NaN, a signalling NaN is quieted,
// and of two NaNs the one with the larger significand wins. The encodings the x87 itself never
// produces (pseudo-NaNs, unnormals, pseudo-denormals) are not supported as operands.
//
// Only what the program needs is here: exact conversion from integers and doubles, + - * /,
// comparisons, rounding to double, and rounding to an integral value (see Extended.h for the
// free functions). docs/EXTENDED.md describes the algorithms and how they are proven.
#pragma once

#include "extended/BitCast.h"

#include <bit>
#include <concepts>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ratiowise {

class SoftExtended {
  public:
    static constexpr int Bias = 16383;
    static constexpr std::uint16_t SignBit = 0x8000;
    static constexpr std::uint16_t ExponentMask = 0x7FFF;
    static constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
    static constexpr std::uint64_t QuietBit = std::uint64_t{1} << 62;

    constexpr SoftExtended() = default; // +0

    // Every double is exactly representable.
    constexpr SoftExtended(double value); // NOLINT(google-explicit-constructor)

    // So is every integer up to 64 bits.
    template <std::integral Integer>
    constexpr SoftExtended(Integer value) // NOLINT(google-explicit-constructor)
        : SoftExtended(FromInteger(value < 0, Magnitude(value))) {}

    static constexpr SoftExtended FromBits(std::uint16_t signExponent, std::uint64_t significand) {
        SoftExtended x;
        x.signExponent_ = signExponent;
        x.significand_ = significand;
        return x;
    }
    constexpr std::uint16_t SignExponent() const { return signExponent_; }
    constexpr std::uint64_t Significand() const { return significand_; }

    // Rounded once, to nearest with ties to even, into a double's range and subnormals.
    explicit operator double() const;
    double ToDouble() const; // the same, for every value (the operator's slow path)

    constexpr bool IsNaN() const {
        return (signExponent_ & ExponentMask) == ExponentMask && significand_ != IntegerBit;
    }
    constexpr bool IsNegative() const { return (signExponent_ & SignBit) != 0; }
    // A normal finite number: not zero, subnormal, infinite or NaN. The operators take a short
    // path when both operands are, and their result is too.
    constexpr bool IsOrdinary() const {
        const int field = signExponent_ & ExponentMask;
        return field != 0 && field != ExponentMask;
    }

    constexpr SoftExtended operator-() const {
        return FromBits(static_cast<std::uint16_t>(signExponent_ ^ SignBit), significand_);
    }

    friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return Sum(a, b, false); }
    friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return Sum(a, b, true); }
    friend SoftExtended operator*(SoftExtended a, SoftExtended b) { return Product(a, b); }
    friend SoftExtended operator/(SoftExtended a, SoftExtended b) { return Quotient(a, b); }
    SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

    // Ordered comparisons are false when either side is a NaN; -0 equals +0.
    friend bool operator==(SoftExtended a, SoftExtended b) { return Compare(a, b) == Order::Equal; }
    friend bool operator!=(SoftExtended a, SoftExtended b) { return Compare(a, b) != Order::Equal; }
    friend bool operator<(SoftExtended a, SoftExtended b) { return Compare(a, b) == Order::Less; }
    friend bool operator>(SoftExtended a, SoftExtended b) {
        return Compare(a, b) == Order::Greater;
    }
    friend bool operator<=(SoftExtended a, SoftExtended b) {
        const Order order = Compare(a, b);
        return order == Order::Less || order == Order::Equal;
    }
    friend bool operator>=(SoftExtended a, SoftExtended b) {
        const Order order = Compare(a, b);
        return order == Order::Greater || order == Order::Equal;
    }

    // a / b with the long division of the significands (a 128-bit dividend whose high word is
    // below the divisor, giving a 64-bit quotient and remainder) handed in: operator/ divides,
    // SoftExtendedDivisor multiplies by a reciprocal.
    template <typename LongDivision>
    static SoftExtended QuotientWith(SoftExtended a, SoftExtended b, LongDivision divide);

    // How an integral result is chosen (see RoundToIntegral).
    enum class Direction { NearestEven, Up, Down };
    // The integral value nearest in the given direction (nearbyint, ceil, floor); the sign of
    // a zero result is the sign of the operand.
    SoftExtended RoundToIntegral(Direction direction) const;
    // The nearest integer, ties to even; a NaN or a value beyond the 64-bit range gives the
    // most negative integer, as the x87's integer store does.
    std::int64_t RoundToInt64() const;

  private:
    enum class Order { Less, Equal, Greater, Unordered };
    static Order Compare(SoftExtended a, SoftExtended b);
    static SoftExtended Sum(SoftExtended a, SoftExtended b, bool subtract);
    static SoftExtended Product(SoftExtended a, SoftExtended b);
    static SoftExtended Quotient(SoftExtended a, SoftExtended b);

    template <std::integral Integer> static constexpr std::uint64_t Magnitude(Integer value) {
        if constexpr (std::is_signed_v<Integer>) {
            // Through unsigned arithmetic, so that the most negative value has a magnitude too.
            const auto wide = static_cast<std::int64_t>(value);
            return wide < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(wide)
                            : static_cast<std::uint64_t>(wide);
        } else {
            return static_cast<std::uint64_t>(value);
        }
    }

    static constexpr SoftExtended FromInteger(bool negative, std::uint64_t magnitude) {
        const std::uint16_t sign = negative ? SignBit : 0;
        if (magnitude == 0) {
            return FromBits(sign, 0);
        }
        const int shift = std::countl_zero(magnitude);
        return FromBits(static_cast<std::uint16_t>(sign | (Bias + 63 - shift)), magnitude << shift);
    }

    std::uint64_t significand_ = 0;
    std::uint16_t signExponent_ = 0;
};

constexpr SoftExtended::SoftExtended(double value) {
    const auto bits = BitCast<std::uint64_t>(value);
    const std::uint16_t sign = (bits >> 63) != 0 ? SignBit : 0;
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (field == 0x7FF) {
        // Infinity, or a NaN whose payload moves up to the top of the significand, quieted.
        signExponent_ = static_cast<std::uint16_t>(sign | ExponentMask);
        significand_ = IntegerBit | (fraction << 11) | (fraction != 0 ? QuietBit : 0);
        return;
    }
    if (field == 0) {
        *this = FromInteger(sign != 0, fraction); // zero or a subnormal: fraction * 2^-1074
        if (fraction != 0) {
            signExponent_ = static_cast<std::uint16_t>(signExponent_ - 1074);
        }
        return;
    }
    signExponent_ = static_cast<std::uint16_t>(sign | (field - 1023 + Bias));
    significand_ = IntegerBit | (fraction << 11);
}

namespace detail {

using Wide = unsigned __int128;

// Every operation for every operand (zeros, subnormals, infinities, NaNs): the operators'
// slow paths.
SoftExtended Add(SoftExtended a, SoftExtended b);
SoftExtended Subtract(SoftExtended a, SoftExtended b);
SoftExtended Multiply(SoftExtended a, SoftExtended b);
SoftExtended Divide(SoftExtended a, SoftExtended b);

// (-1)^negative * (value + sticky) * 2^exponent, where sticky stands for a nonzero amount below
// value's lowest bit, rounded to nearest with ties to even into the 64-bit significand and the
// 15-bit exponent. A result below the smallest normal keeps the smallest normal exponent and
// loses bits (a subnormal); one beyond the largest finite value becomes an infinity. With
// sticky set, value must have at least 65 bits, so that at least one bit of it lies below the
// rounding position and the sticky amount below that.
SoftExtended Round(bool negative, int exponent, Wide value, bool sticky);

inline int CountLeadingZeros(Wide value) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? std::countl_zero(high)
                     : 64 + std::countl_zero(static_cast<std::uint64_t>(value));
}

// The quotient and remainder of a 128-bit dividend by a 64-bit divisor, the dividend's high
// word below the divisor (so the quotient fits 64 bits). On x86-64 that is one instruction;
// elsewhere the compiler's 128-bit division.
inline std::pair<std::uint64_t, std::uint64_t> DivideWide(Wide dividend, std::uint64_t divisor) {
#if defined(__x86_64__) && defined(__GNUC__)
    std::uint64_t quotient = 0;
    std::uint64_t remainder = 0;
    asm("divq %[divisor]"
        : "=a"(quotient), "=d"(remainder)
        : [divisor] "rm"(divisor), "a"(static_cast<std::uint64_t>(dividend)),
          "d"(static_cast<std::uint64_t>(dividend >> 64)));
    return {quotient, remainder};
#else
    const auto quotient = static_cast<std::uint64_t>(dividend / divisor);
    return {quotient, static_cast<std::uint64_t>(dividend - Wide{quotient} * divisor)};
#endif
}

// Round for a nonzero value whose result is normal, inline; anything else goes to Round.
inline SoftExtended RoundOrdinary(bool negative, int exponent, Wide value, bool sticky) {
    const int leadingZeros = CountLeadingZeros(value);
    int field = exponent + (127 - leadingZeros) + SoftExtended::Bias;
    if (field < 1 || field >= SoftExtended::ExponentMask) {
        return Round(negative, exponent, value, sticky);
    }
    // With the top bit moved to bit 127 the significand is the high word, and the low word is
    // what lies below it.
    const Wide aligned = value << leadingZeros;
    auto significand = static_cast<std::uint64_t>(aligned >> 64);
    const auto below = static_cast<std::uint64_t>(aligned);
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    if (below > half || (below == half && (sticky || (significand & 1) != 0))) {
        if (++significand == 0) { // rounded up to 2^64
            significand = SoftExtended::IntegerBit;
            if (++field == SoftExtended::ExponentMask) {
                return Round(negative, exponent, value, sticky); // an infinity
            }
        }
    }
    const std::uint16_t sign = negative ? SoftExtended::SignBit : 0;
    return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | field), significand);
}

} // namespace detail

inline SoftExtended::Order SoftExtended::Compare(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) {
        return Order::Unordered;
    }
    if ((a.signExponent_ & ExponentMask) == 0 && a.significand_ == 0 &&
        (b.signExponent_ & ExponentMask) == 0 && b.significand_ == 0) {
        return Order::Equal;
    }
    if (a.IsNegative() != b.IsNegative()) {
        return a.IsNegative() ? Order::Less : Order::Greater;
    }
    // Same sign: the encodings order the magnitudes (exponent first, then significand).
    const int fieldA = a.SignExponent() & ExponentMask;
    const int fieldB = b.SignExponent() & ExponentMask;
    Order magnitude = Order::Equal;
    if (fieldA != fieldB) {
        magnitude = fieldA < fieldB ? Order::Less : Order::Greater;
    } else if (a.Significand() != b.Significand()) {
        magnitude = a.Significand() < b.Significand() ? Order::Less : Order::Greater;
    }
    if (!a.IsNegative() || magnitude == Order::Equal) {
        return magnitude;
    }
    return magnitude == Order::Less ? Order::Greater : Order::Less;
}

// The short paths, for two normal operands; they are the slow paths' own steps for that case.
inline SoftExtended SoftExtended::Sum(SoftExtended a, SoftExtended b, bool subtract) {
    if (!a.IsOrdinary() || !b.IsOrdinary()) {
        return subtract ? detail::Subtract(a, b) : detail::Add(a, b);
    }
    if (subtract) {
        b = -b;
    }
    // The larger magnitude first: the encodings order the magnitudes.
    if ((a.signExponent_ & ExponentMask) < (b.signExponent_ & ExponentMask) ||
        ((a.signExponent_ & ExponentMask) == (b.signExponent_ & ExponentMask) &&
         a.significand_ < b.significand_)) {
        std::swap(a, b);
    }
    const int fieldA = a.signExponent_ & ExponentMask;
    const int distance = fieldA - (b.signExponent_ & ExponentMask);
    // The larger operand with 62 guard bits below it; the smaller one shifted into line, with
    // every bit shifted out kept as a sticky lowest bit (see SoftExtended.cpp).
    const detail::Wide larger = detail::Wide{a.significand_} << 62;
    detail::Wide smaller = detail::Wide{b.significand_} << 62;
    if (distance >= 128) {
        smaller = 1;
    } else if (distance > 0) {
        const bool lost = (smaller & ((detail::Wide{1} << distance) - 1)) != 0;
        smaller = (smaller >> distance) | (lost ? 1 : 0);
    }
    const int exponent = fieldA - Bias - 63 - 62;
    if (a.IsNegative() == b.IsNegative()) {
        return detail::RoundOrdinary(a.IsNegative(), exponent, larger + smaller, false);
    }
    const detail::Wide difference = larger - smaller;
    if (difference == 0) {
        return SoftExtended(); // x - x is +0 when rounding to nearest
    }
    return detail::RoundOrdinary(a.IsNegative(), exponent, difference, false);
}

inline SoftExtended SoftExtended::Product(SoftExtended a, SoftExtended b) {
    if (!a.IsOrdinary() || !b.IsOrdinary()) {
        return detail::Multiply(a, b);
    }
    const int exponent =
        (a.signExponent_ & ExponentMask) + (b.signExponent_ & ExponentMask) - 2 * (Bias + 63);
    return detail::RoundOrdinary(a.IsNegative() != b.IsNegative(), exponent,
                                 detail::Wide{a.significand_} * b.significand_, false);
}

inline SoftExtended SoftExtended::Quotient(SoftExtended a, SoftExtended b) {
    return QuotientWith(a, b, detail::DivideWide);
}

template <typename LongDivision>
inline SoftExtended SoftExtended::QuotientWith(SoftExtended a, SoftExtended b,
                                               LongDivision divide) {
    if (!a.IsOrdinary() || !b.IsOrdinary()) {
        return detail::Divide(a, b);
    }
    const bool negative = a.IsNegative() != b.IsNegative();
    int exponent = (a.signExponent_ & ExponentMask) - (b.signExponent_ & ExponentMask);
    if (b.significand_ == IntegerBit) {
        // A power of two (the halving of the CPU clock): exact unless it leaves the range.
        const int field = exponent + Bias;
        if (field >= 1 && field < ExponentMask) {
            return FromBits(static_cast<std::uint16_t>((negative ? SignBit : 0) | field),
                            a.significand_);
        }
        return detail::Divide(a, b);
    }
    // One long division of 128 by 64 bits whose quotient has exactly 64 bits: the dividend
    // shifted by 63 or 64 places as the quotient is at least or below one.
    const int shift = a.significand_ >= b.significand_ ? 63 : 64;
    const detail::Wide dividend = detail::Wide{a.significand_} << shift;
    exponent -= shift;
    const auto [quotient, remainder] = divide(dividend, b.significand_);
    // One more quotient bit (whether the remainder is at least half the divisor), and whether
    // anything is left below it.
    const detail::Wide twice = detail::Wide{remainder} << 1;
    const bool half = twice >= b.significand_;
    const bool rest = half ? twice != b.significand_ : remainder != 0;
    return detail::RoundOrdinary(negative, exponent - 1,
                                 (detail::Wide{quotient} << 1) | (half ? 1 : 0), rest);
}

// A divisor that divides many values: the quotients are those of operator/, bit for bit, but
// the long division of their significands multiplies by a reciprocal worked out once instead
// of dividing (the method of Moller and Granlund, "Improved division by invariant integers",
// 2011: a 64-bit approximate reciprocal, one 128-bit product and at most two corrections).
class SoftExtendedDivisor {
  public:
    explicit SoftExtendedDivisor(SoftExtended divisor) : value_(divisor) {
        const std::uint64_t d = divisor.Significand();
        if (divisor.IsOrdinary()) {
            // floor((2^128 - 1) / d) - 2^64, for d with its top bit set.
            reciprocal_ = detail::DivideWide((detail::Wide{~d} << 64) | ~std::uint64_t{0}, d).first;
        }
    }
    SoftExtended Value() const { return value_; }

    friend SoftExtended operator/(SoftExtended a, const SoftExtendedDivisor& divisor) {
        const std::uint64_t reciprocal = divisor.reciprocal_;
        return SoftExtended::QuotientWith(
            a, divisor.value_, [reciprocal](detail::Wide dividend, std::uint64_t d) {
                // The dividend's high word is below d here, so the quotient has 64 bits.
                const auto high = static_cast<std::uint64_t>(dividend >> 64);
                const auto low = static_cast<std::uint64_t>(dividend);
                detail::Wide estimate = detail::Wide{reciprocal} * high;
                estimate += (detail::Wide{high + 1} << 64) | low;
                auto quotient = static_cast<std::uint64_t>(estimate >> 64);
                std::uint64_t remainder = low - quotient * d;
                if (remainder > static_cast<std::uint64_t>(estimate)) {
                    --quotient;
                    remainder += d;
                }
                if (remainder >= d) {
                    ++quotient;
                    remainder -= d;
                }
                return std::pair{quotient, remainder};
            });
    }

  private:
    SoftExtended value_;
    std::uint64_t reciprocal_ = 0;
};

inline SoftExtended::operator double() const {
    const int field = signExponent_ & ExponentMask;
    if (field < Bias - 1022 || field > Bias + 1023) {
        return ToDouble(); // beyond the double's normal range, or not finite
    }
    // 53 of the 64 bits are kept, ties to even.
    std::uint64_t kept = significand_ >> 11;
    const std::uint64_t rest = significand_ & 0x7FF;
    std::uint64_t doubleField = static_cast<std::uint64_t>(field - Bias + 1023);
    if (rest > 0x400 || (rest == 0x400 && (kept & 1) != 0)) {
        if (++kept >> 53 != 0) { // rounded up to 2^53
            kept >>= 1;
            ++doubleField;
        }
    }
    if (doubleField >= 0x7FF) {
        return ToDouble(); // rounded up beyond the largest double
    }
    const std::uint64_t sign = IsNegative() ? std::uint64_t{1} << 63 : 0;
    return BitCast<double>(sign | (doubleField << 52) | (kept & ((std::uint64_t{1} << 52) - 1)));
}

// The correctly rounded value of (negative ? -1 : 1) * digits * 10^exponent, where digits is a
// string of decimal digits (no sign, point or exponent; leading zeros allowed, may be empty).
SoftExtended SoftExtendedFromDecimal(bool negative, std::string_view digits, long exponent);

} // namespace ratiowise
