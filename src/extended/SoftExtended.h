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

#include <bit>
#include <concepts>
#include <cstdint>
#include <string_view>
#include <type_traits>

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

    constexpr bool IsNaN() const {
        return (signExponent_ & ExponentMask) == ExponentMask && significand_ != IntegerBit;
    }
    constexpr bool IsNegative() const { return (signExponent_ & SignBit) != 0; }

    constexpr SoftExtended operator-() const {
        return FromBits(static_cast<std::uint16_t>(signExponent_ ^ SignBit), significand_);
    }

    friend SoftExtended operator+(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a, SoftExtended b);
    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend SoftExtended operator/(SoftExtended a, SoftExtended b);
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
    const auto bits = std::bit_cast<std::uint64_t>(value);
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

// The correctly rounded value of (negative ? -1 : 1) * digits * 10^exponent, where digits is a
// string of decimal digits (no sign, point or exponent; leading zeros allowed, may be empty).
SoftExtended SoftExtendedFromDecimal(bool negative, std::string_view digits, long exponent);

} // namespace ratiowise
