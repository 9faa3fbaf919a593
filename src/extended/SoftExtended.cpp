#include "extended/SoftExtended.h"
#include "extended/BitCast.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

namespace ratiowise {

using detail::Round;
using detail::Wide;

namespace {

constexpr int Bias = SoftExtended::Bias;
constexpr std::uint16_t SignBit = SoftExtended::SignBit;
constexpr std::uint16_t ExponentMask = SoftExtended::ExponentMask;
constexpr std::uint64_t IntegerBit = SoftExtended::IntegerBit;
constexpr std::uint64_t QuietBit = SoftExtended::QuietBit;

// The exponent of a significand's lowest bit: a finite value is significand * 2^LowExponent.
// Subnormals share the lowest normal exponent.
constexpr int LowExponentOf(int field) {
    return (field == 0 ? 1 : field) - Bias - 63;
}

// A finite value taken apart: (-1)^negative * significand * 2^exponent.
struct Parts {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

Parts Unpack(SoftExtended x) {
    const int field = x.SignExponent() & ExponentMask;
    return {x.IsNegative(), LowExponentOf(field), x.Significand()};
}

bool IsInfinity(SoftExtended x) {
    return (x.SignExponent() & ExponentMask) == ExponentMask && x.Significand() == IntegerBit;
}
bool IsZero(SoftExtended x) {
    return (x.SignExponent() & ExponentMask) == 0 && x.Significand() == 0;
}
bool IsSignalling(SoftExtended x) {
    return x.IsNaN() && (x.Significand() & QuietBit) == 0;
}

SoftExtended Quieted(SoftExtended x) {
    return SoftExtended::FromBits(x.SignExponent(), x.Significand() | QuietBit);
}

// What an invalid operation gives (0/0, inf - inf, 0 * inf): the negative quiet NaN with no
// payload.
SoftExtended Indefinite() {
    return SoftExtended::FromBits(static_cast<std::uint16_t>(SignBit | ExponentMask),
                                  IntegerBit | QuietBit);
}

// The result of an operation with at least one NaN operand: a quiet NaN over a signalling
// one, the larger significand between two of a kind (the positive one when only the signs
// differ), always quieted.
SoftExtended NaNResult(SoftExtended a, SoftExtended b) {
    if (!b.IsNaN()) {
        return Quieted(a);
    }
    if (!a.IsNaN()) {
        return Quieted(b);
    }
    if (IsSignalling(a) != IsSignalling(b)) {
        return IsSignalling(a) ? b : a;
    }
    const std::uint64_t sa = a.Significand() | QuietBit;
    const std::uint64_t sb = b.Significand() | QuietBit;
    if (sa == sb) {
        return Quieted(a.IsNegative() ? b : a);
    }
    return Quieted(sb > sa ? b : a);
}

SoftExtended AddAny(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) {
        return NaNResult(a, b);
    }
    if (IsInfinity(a) || IsInfinity(b)) {
        if (IsInfinity(a) && IsInfinity(b) && a.IsNegative() != b.IsNegative()) {
            return Indefinite();
        }
        return IsInfinity(a) ? a : b;
    }
    if (IsZero(a) && IsZero(b)) {
        // -0 + -0 is -0; any other sum of zeros is +0.
        return SoftExtended::FromBits(a.IsNegative() && b.IsNegative() ? SignBit : 0, 0);
    }
    if (IsZero(a)) {
        return b;
    }
    if (IsZero(b)) {
        return a;
    }
    Parts x = Unpack(a);
    Parts y = Unpack(b);
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
        std::swap(x, y);
    }
    // The larger operand with 62 guard bits below it; the smaller one shifted into line, with
    // every bit shifted out kept as a sticky lowest bit. Two guard bits would do; 62 leave
    // room for a carry at the top of 128 bits.
    const Wide larger = Wide{x.significand} << 62;
    Wide smaller = Wide{y.significand} << 62;
    const int distance = x.exponent - y.exponent;
    if (distance >= 128) {
        smaller = 1;
    } else if (distance > 0) {
        const bool lost = (smaller & ((Wide{1} << distance) - 1)) != 0;
        smaller = (smaller >> distance) | (lost ? 1 : 0);
    }
    if (x.negative == y.negative) {
        return Round(x.negative, x.exponent - 62, larger + smaller, false);
    }
    const Wide difference = larger - smaller;
    if (difference == 0) {
        return SoftExtended::FromBits(0, 0); // x - x is +0 when rounding to nearest
    }
    return Round(x.negative, x.exponent - 62, difference, false);
}

} // namespace

namespace detail {

SoftExtended Add(SoftExtended a, SoftExtended b) {
    return AddAny(a, b);
}

SoftExtended Subtract(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) {
        return NaNResult(a, b); // the NaN as it is, not negated
    }
    return AddAny(a, -b);
}

SoftExtended Multiply(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) {
        return NaNResult(a, b);
    }
    const bool negative = a.IsNegative() != b.IsNegative();
    const std::uint16_t sign = negative ? SignBit : 0;
    if (IsInfinity(a) || IsInfinity(b)) {
        if (IsZero(a) || IsZero(b)) {
            return Indefinite();
        }
        return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | ExponentMask), IntegerBit);
    }
    if (IsZero(a) || IsZero(b)) {
        return SoftExtended::FromBits(sign, 0);
    }
    const Parts x = Unpack(a);
    const Parts y = Unpack(b);
    return Round(negative, x.exponent + y.exponent, Wide{x.significand} * y.significand, false);
}

SoftExtended Divide(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) {
        return NaNResult(a, b);
    }
    const bool negative = a.IsNegative() != b.IsNegative();
    const std::uint16_t sign = negative ? SignBit : 0;
    const SoftExtended infinity =
        SoftExtended::FromBits(static_cast<std::uint16_t>(sign | ExponentMask), IntegerBit);
    if (IsInfinity(a)) {
        return IsInfinity(b) ? Indefinite() : infinity;
    }
    if (IsInfinity(b)) {
        return SoftExtended::FromBits(sign, 0);
    }
    if (IsZero(b)) {
        return IsZero(a) ? Indefinite() : infinity;
    }
    if (IsZero(a)) {
        return SoftExtended::FromBits(sign, 0);
    }
    Parts x = Unpack(a);
    const Parts y = Unpack(b);
    if (y.significand == IntegerBit) {
        // A power of two (the halving of the CPU clock): exact but for a subnormal result.
        return Round(negative, x.exponent - y.exponent - 63, x.significand, false);
    }
    // Both significands with the integer bit on top, so that their quotient lies in (1/2, 2).
    const int xShift = std::countl_zero(x.significand);
    const int yShift = std::countl_zero(y.significand);
    x.significand <<= xShift;
    const std::uint64_t divisor = y.significand << yShift;
    int exponent = (x.exponent - xShift) - (y.exponent - yShift);
    // One long division of 128 by 64 bits whose quotient has exactly 64 bits: the dividend
    // shifted by 63 or 64 places as the quotient is at least or below one.
    const int shift = x.significand >= divisor ? 63 : 64;
    const Wide dividend = Wide{x.significand} << shift;
    exponent -= shift;
    const auto quotient = static_cast<std::uint64_t>(dividend / divisor);
    const auto remainder = static_cast<std::uint64_t>(dividend - Wide{quotient} * divisor);
    // One more quotient bit (whether the remainder is at least half the divisor), and whether
    // anything is left below it.
    const Wide twice = Wide{remainder} << 1;
    const bool half = twice >= divisor;
    const bool rest = half ? twice != divisor : remainder != 0;
    return Round(negative, exponent - 1, (Wide{quotient} << 1) | (half ? 1 : 0), rest);
}

} // namespace detail

double SoftExtended::ToDouble() const {
    const std::uint64_t sign = IsNegative() ? std::uint64_t{1} << 63 : 0;
    const int field = signExponent_ & ExponentMask;
    if (field == ExponentMask) {
        // Infinity, or a NaN keeping the top of its payload, quieted.
        std::uint64_t fraction = 0;
        if (IsNaN()) {
            fraction =
                ((significand_ >> 11) & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 51);
        }
        return BitCast<double>(sign | (std::uint64_t{0x7FF} << 52) | fraction);
    }
    if (significand_ == 0) {
        return BitCast<double>(sign);
    }
    if (field >= Bias - 1022 && field <= Bias + 1023) {
        // Within the double's normal range, the common case: 53 of the 64 bits are kept.
        std::uint64_t kept = significand_ >> 11;
        const std::uint64_t rest = significand_ & 0x7FF;
        int doubleField = field - Bias + 1023;
        if (rest > 0x400 || (rest == 0x400 && (kept & 1) != 0)) {
            if (++kept >> 53 != 0) { // rounded up to 2^53
                kept >>= 1;
                ++doubleField;
            }
        }
        if (doubleField >= 0x7FF) {
            return BitCast<double>(sign | (std::uint64_t{0x7FF} << 52));
        }
        return BitCast<double>(sign | (static_cast<std::uint64_t>(doubleField) << 52) |
                               (kept & ((std::uint64_t{1} << 52) - 1)));
    }
    const int exponent = LowExponentOf(field);
    const int top = 63 - std::countl_zero(significand_);
    // The lowest bit a double keeps here: 52 below the top, but not below 2^-1074.
    int lowest = exponent + top - 52;
    if (lowest < -1074) {
        lowest = -1074;
    }
    const int shift = lowest - exponent;
    std::uint64_t kept = 0;
    if (shift <= 0) {
        kept = significand_ << -shift; // exact (only when the value is tiny in bits)
    } else if (shift < 64) {
        kept = significand_ >> shift;
        const std::uint64_t rest = significand_ & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (kept & 1) != 0)) {
            ++kept;
        }
    } else if (shift == 64) {
        const std::uint64_t half = std::uint64_t{1} << 63;
        kept = significand_ > half ? 1 : 0; // a tie here has an even (zero) neighbour
    }
    if (kept >> 53 != 0) { // rounded up to 2^53
        kept >>= 1;
        ++lowest;
    }
    if (kept < (std::uint64_t{1} << 52)) {
        return BitCast<double>(sign | kept); // subnormal (or zero): lowest is -1074
    }
    const int doubleField = lowest + 52 + 1023;
    if (doubleField >= 0x7FF) {
        return BitCast<double>(sign | (std::uint64_t{0x7FF} << 52));
    }
    return BitCast<double>(sign | (static_cast<std::uint64_t>(doubleField) << 52) |
                           (kept & ((std::uint64_t{1} << 52) - 1)));
}

SoftExtended SoftExtended::RoundToIntegral(Direction direction) const {
    if (IsNaN()) {
        return Quieted(*this);
    }
    const int field = signExponent_ & ExponentMask;
    if (field == ExponentMask || significand_ == 0) {
        return *this;
    }
    const int exponent = LowExponentOf(field);
    if (exponent >= 0) {
        return *this; // already integral
    }
    const bool negative = IsNegative();
    // The magnitude's integral part and what lies below it, compared with one half.
    std::uint64_t whole = 0;
    bool aboveHalf = false;
    bool exactlyHalf = false;
    bool belowHalf = false; // nonzero but below one half
    const int shift = -exponent;
    if (shift < 64) {
        whole = significand_ >> shift;
        const std::uint64_t rest = significand_ & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        aboveHalf = rest > half;
        exactlyHalf = rest == half;
        belowHalf = rest != 0 && rest < half;
    } else if (shift == 64) {
        aboveHalf = significand_ > IntegerBit;
        exactlyHalf = significand_ == IntegerBit;
        belowHalf = significand_ < IntegerBit;
    } else {
        belowHalf = true; // nonzero and below 2^-1
    }
    const bool fraction = aboveHalf || exactlyHalf || belowHalf;
    bool up = false; // away from zero
    switch (direction) {
    case Direction::NearestEven:
        up = aboveHalf || (exactlyHalf && (whole & 1) != 0);
        break;
    case Direction::Up:
        up = fraction && !negative;
        break;
    case Direction::Down:
        up = fraction && negative;
        break;
    }
    whole += up ? 1 : 0;
    const SoftExtended magnitude(whole);
    return negative ? -magnitude : magnitude;
}

namespace detail {

SoftExtended Round(bool negative, int exponent, Wide value, bool sticky) {
    const std::uint16_t sign = negative ? SignBit : 0;
    if (value == 0) {
        return SoftExtended::FromBits(sign, 0);
    }
    // The general rounding, for subnormal and overflowing results too; RoundOrdinary is the
    // short path of normal results.
    const int top = 127 - CountLeadingZeros(value);
    // The biased exponent with the top bit as the integer bit, and the lowest exponent the
    // result may have; the significand's lowest bit sits at the higher of the two.
    int field = exponent + top + Bias;
    int shift = top - 63;
    if (field < 1) {
        shift += 1 - field;
        field = 0;
    }
    std::uint64_t significand = 0;
    if (shift <= 0) {
        significand = static_cast<std::uint64_t>(value << -shift); // exact
    } else {
        Wide kept = 0;
        Wide rest = value;
        Wide half = 0;
        if (shift < 128) {
            kept = value >> shift;
            rest = value & ((Wide{1} << shift) - 1);
            half = Wide{1} << (shift - 1);
        } else if (shift == 128) {
            half = Wide{1} << 127;
        } else {
            half = 0; // everything is far below half of the lowest bit: any rest rounds down
        }
        bool up = false;
        if (half != 0) {
            up = rest > half || (rest == half && (sticky || (kept & 1) != 0));
        }
        kept += up ? 1 : 0;
        if (kept >> 64 != 0) { // rounded up to 2^64: one more in the exponent
            kept >>= 1;
            ++field;
        }
        significand = static_cast<std::uint64_t>(kept);
        if (field == 0 && (significand & IntegerBit) != 0) {
            field = 1; // a subnormal rounded up to the smallest normal
        }
    }
    if (field >= ExponentMask) {
        return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | ExponentMask), IntegerBit);
    }
    return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | field), significand);
}

} // namespace detail

std::int64_t SoftExtended::RoundToInt64() const {
    constexpr std::int64_t invalid = std::numeric_limits<std::int64_t>::min();
    const SoftExtended whole = RoundToIntegral(Direction::NearestEven);
    if (whole.IsNaN() || IsInfinity(whole)) {
        return invalid;
    }
    if (whole.significand_ == 0) {
        return 0;
    }
    const int exponent = LowExponentOf(whole.signExponent_ & ExponentMask);
    if (exponent > 0) {
        return invalid; // 2^64 or more
    }
    const std::uint64_t magnitude = exponent <= -64 ? 0 : whole.significand_ >> -exponent;
    if (whole.IsNegative()) {
        return magnitude <= std::uint64_t{1} << 63 ? static_cast<std::int64_t>(0 - magnitude)
                                                   : invalid;
    }
    return magnitude < std::uint64_t{1} << 63 ? static_cast<std::int64_t>(magnitude) : invalid;
}

} // namespace ratiowise
