// Extended: the program's extended precision, a binary floating-point type with a 64-bit
// significand and a 15-bit exponent, every operation rounded to nearest with ties to even.
//
// On x86 with GCC or Clang it is the x87's own `long double`, wrapped in a class that costs
// nothing once inlined. Everywhere else (and on x86 when CMake's RATIOWISE_SOFT_EXTENDED forces
// it) it is SoftExtended, the same arithmetic on 64- and 128-bit integers, proven bit for bit
// against the x87 by the differential tests. Either way the program reads the same:
//
//   Extended(x) from a double or an integer (exact); + - * / and comparisons, also with a
//   double or an integer on one side; static_cast<double>(e), rounded once; Abs, Ceil, Floor,
//   RoundToEven (integral values, as Extended) and RoundToInt64; IsNaN; ExtendedFromDecimal;
//   ExtendedDivisor for a divisor that divides many values (a / divisor, the same bits).
#pragma once

#include "extended/BitCast.h"
#include "extended/SoftExtended.h"

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string_view>

#if !(defined(RATIOWISE_SOFT_EXTENDED) && RATIOWISE_SOFT_EXTENDED) &&                              \
    (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && __LDBL_MANT_DIG__ == 64
#define RATIOWISE_NATIVE_EXTENDED 1
#else
#define RATIOWISE_NATIVE_EXTENDED 0
#endif

namespace ratiowise {

#if RATIOWISE_NATIVE_EXTENDED

static_assert(std::numeric_limits<long double>::digits == 64);

class Extended {
  public:
    constexpr Extended() = default;
    constexpr Extended(double value) : value_(value) {} // NOLINT(google-explicit-constructor)
    template <std::integral Integer>
    constexpr Extended(Integer value) // NOLINT(google-explicit-constructor)
        : value_(static_cast<long double>(value)) {}

    static constexpr Extended FromLongDouble(long double value) {
        Extended x;
        x.value_ = value;
        return x;
    }
    // The x87 encoding: sign and biased exponent, and the significand with its integer bit.
    static constexpr Extended FromBits(std::uint16_t signExponent, std::uint64_t significand) {
        return FromLongDouble(BitCast<long double>(Encoding{significand, signExponent, {}}));
    }
    constexpr long double LongDouble() const { return value_; }

    explicit constexpr operator double() const { return static_cast<double>(value_); }

    constexpr Extended operator-() const { return FromLongDouble(-value_); }
    friend constexpr Extended operator+(Extended a, Extended b) {
        return FromLongDouble(a.value_ + b.value_);
    }
    friend constexpr Extended operator-(Extended a, Extended b) {
        return FromLongDouble(a.value_ - b.value_);
    }
    friend constexpr Extended operator*(Extended a, Extended b) {
        return FromLongDouble(a.value_ * b.value_);
    }
    friend constexpr Extended operator/(Extended a, Extended b) {
        return FromLongDouble(a.value_ / b.value_);
    }
    constexpr Extended& operator+=(Extended b) { return *this = *this + b; }
    constexpr Extended& operator-=(Extended b) { return *this = *this - b; }
    constexpr Extended& operator*=(Extended b) { return *this = *this * b; }
    constexpr Extended& operator/=(Extended b) { return *this = *this / b; }

    friend constexpr bool operator==(Extended a, Extended b) { return a.value_ == b.value_; }
    friend constexpr bool operator!=(Extended a, Extended b) { return a.value_ != b.value_; }
    friend constexpr bool operator<(Extended a, Extended b) { return a.value_ < b.value_; }
    friend constexpr bool operator>(Extended a, Extended b) { return a.value_ > b.value_; }
    friend constexpr bool operator<=(Extended a, Extended b) { return a.value_ <= b.value_; }
    friend constexpr bool operator>=(Extended a, Extended b) { return a.value_ >= b.value_; }

  private:
    struct Encoding {
        std::uint64_t significand;
        std::uint16_t signExponent;
        std::uint16_t padding[(sizeof(long double) - 10) / 2];
    };
    static_assert(sizeof(Encoding) == sizeof(long double));

    long double value_ = 0;
};

// A divisor that divides many values, as fast as the processor divides.
class ExtendedDivisor {
  public:
    explicit ExtendedDivisor(Extended divisor) : value_(divisor) {}
    Extended Value() const { return value_; }
    friend Extended operator/(Extended a, const ExtendedDivisor& divisor) {
        return a / divisor.value_;
    }

  private:
    Extended value_;
};

inline bool IsNaN(Extended x) {
    return std::isnan(x.LongDouble());
}
inline Extended Abs(Extended x) {
    return Extended::FromLongDouble(std::fabs(x.LongDouble()));
}
inline Extended Ceil(Extended x) {
    return Extended::FromLongDouble(std::ceil(x.LongDouble()));
}
inline Extended Floor(Extended x) {
    return Extended::FromLongDouble(std::floor(x.LongDouble()));
}
inline Extended RoundToEven(Extended x) {
    return Extended::FromLongDouble(std::nearbyint(x.LongDouble()));
}
// Nearest, ties to even, in the x87's default rounding mode, which the program never moves;
// a NaN or a value beyond the 64-bit range gives the most negative integer.
inline std::int64_t RoundToInt64(Extended x) {
    return std::llrint(x.LongDouble());
}

#else

using Extended = SoftExtended;
// A divisor that divides many values: the same quotients as operator/, through a reciprocal
// worked out once.
using ExtendedDivisor = SoftExtendedDivisor;

inline bool IsNaN(Extended x) {
    return x.IsNaN();
}
inline Extended Abs(Extended x) {
    return Extended::FromBits(static_cast<std::uint16_t>(x.SignExponent() & ~Extended::SignBit),
                              x.Significand());
}
inline Extended Ceil(Extended x) {
    return x.RoundToIntegral(Extended::Direction::Up);
}
inline Extended Floor(Extended x) {
    return x.RoundToIntegral(Extended::Direction::Down);
}
inline Extended RoundToEven(Extended x) {
    return x.RoundToIntegral(Extended::Direction::NearestEven);
}
inline std::int64_t RoundToInt64(Extended x) {
    return x.RoundToInt64();
}

#endif

// The correctly rounded value of (negative ? -1 : 1) * digits * 10^exponent, where digits is a
// string of decimal digits only (it may be empty or start with zeros): one rounding from the
// exact decimal to the 64-bit significand.
Extended ExtendedFromDecimal(bool negative, std::string_view digits, long exponent);

} // namespace ratiowise
