// Decimal text to extended precision, rounded once from the exact decimal value.

#include "extended/ArithmeticGuard.h"
#include "extended/Extended.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#if RATIOWISE_NATIVE_EXTENDED
#include <clocale>
#include <cstdlib>
#include <locale.h>
#endif

namespace ratiowise {
namespace {

// A nonnegative integer of any size, in 32-bit limbs, lowest first, with no zero limb on top.
class BigNumber {
  public:
    bool IsZero() const { return limbs_.empty(); }

    int BitLength() const {
        if (limbs_.empty()) {
            return 0;
        }
        return static_cast<int>(limbs_.size() * 32) - std::countl_zero(limbs_.back());
    }

    // *this = *this * factor + addend
    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry));
        }
    }

    void ShiftLeft(int bits) {
        if (limbs_.empty() || bits <= 0) {
            return;
        }
        const auto whole = static_cast<std::size_t>(bits / 32);
        const int part = bits % 32;
        if (part != 0) {
            std::uint32_t carry = 0;
            for (std::uint32_t& limb : limbs_) {
                const std::uint32_t next = limb >> (32 - part);
                limb = (limb << part) | carry;
                carry = next;
            }
            if (carry != 0) {
                limbs_.push_back(carry);
            }
        }
        limbs_.insert(limbs_.begin(), whole, 0);
    }

    void ShiftRightOne() {
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            const std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << 31 : 0;
            limbs_[i] = (limbs_[i] >> 1) | high;
        }
        Trim();
    }

    bool AtLeast(const BigNumber& other) const {
        if (limbs_.size() != other.limbs_.size()) {
            return limbs_.size() > other.limbs_.size();
        }
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            if (limbs_[i] != other.limbs_[i]) {
                return limbs_[i] > other.limbs_[i];
            }
        }
        return true;
    }

    // *this -= other, where other is not larger.
    void Subtract(const BigNumber& other) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::int64_t difference = std::int64_t{limbs_[i]} - borrow -
                                      (i < other.limbs_.size() ? std::int64_t{other.limbs_[i]} : 0);
            borrow = difference < 0 ? 1 : 0;
            limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
        }
        Trim();
    }

  private:
    void Trim() {
        while (!limbs_.empty() && limbs_.back() == 0) {
            limbs_.pop_back();
        }
    }

    std::vector<std::uint32_t> limbs_;
};

void MultiplyByPowerOfFive(BigNumber& number, long exponent) {
    constexpr std::uint32_t FiveToThe13 = 1220703125;
    for (; exponent >= 13; exponent -= 13) {
        number.MultiplyAdd(FiveToThe13, 0);
    }
    for (; exponent > 0; --exponent) {
        number.MultiplyAdd(5, 0);
    }
}

// Beyond this many significant digits only whether any further digit is nonzero matters: no
// value halfway between two neighbours of extended precision has more digits (the longest
// ones, odd multiples of 2^-16446, have about 11,535), so a string cut here, with a nonzero
// digit appended for anything cut off, lies on the same side of every such halfway point and
// of every representable value as the whole string.
constexpr std::size_t SignificantDigits = 11600;

// Decimal exponents beyond which the value certainly overflows (10^4933 is above the largest
// finite value, about 1.19 * 10^4932) or rounds to zero (10^-4952 is below half the smallest
// subnormal, about 1.8 * 10^-4951), counted for the value's leading digit.
constexpr long OverflowDigits = 4934;
constexpr long UnderflowDigits = -4951;

} // namespace

SoftExtended SoftExtendedFromDecimal(bool negative, std::string_view digits, long exponent) {
    const SoftExtended zero = negative ? -SoftExtended() : SoftExtended();
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) {
        return zero;
    }
    digits.remove_prefix(first);
    const std::size_t last = digits.find_last_not_of('0');
    exponent += static_cast<long>(digits.size() - 1 - last);
    digits = digits.substr(0, last + 1);

    // The value lies in [10^(top - 1), 10^top).
    const long top = exponent + static_cast<long>(digits.size());
    if (top > OverflowDigits) {
        return negative ? -SoftExtended(1) / 0 : SoftExtended(1) / 0; // infinity
    }
    if (top < UnderflowDigits) {
        return zero;
    }

    std::string kept(digits.substr(0, std::min(digits.size(), SignificantDigits)));
    if (kept.size() < digits.size()) {
        // The last digit of the string is nonzero, so something below the cut is.
        exponent += static_cast<long>(digits.size() - kept.size()) - 1;
        kept += '1';
    }

    BigNumber numerator;
    for (std::size_t i = 0; i < kept.size(); i += 9) {
        const std::size_t count = std::min<std::size_t>(9, kept.size() - i);
        std::uint32_t chunk = 0;
        std::uint32_t scale = 1;
        for (std::size_t k = 0; k < count; ++k) {
            chunk = chunk * 10 + static_cast<std::uint32_t>(kept[i + k] - '0');
            scale *= 10;
        }
        numerator.MultiplyAdd(scale, chunk);
    }

    // value = numerator / denominator * 2^exponent, as 10^e = 5^e * 2^e.
    BigNumber denominator;
    denominator.MultiplyAdd(1, 1);
    if (exponent >= 0) {
        MultiplyByPowerOfFive(numerator, exponent);
    } else {
        MultiplyByPowerOfFive(denominator, -exponent);
    }
    // Scale one side by a power of two so that the quotient has 66 or 67 bits: 64 for the
    // significand, the rest and the remainder decide the rounding.
    const int scale = 66 + denominator.BitLength() - numerator.BitLength();
    if (scale > 0) {
        numerator.ShiftLeft(scale);
    } else {
        denominator.ShiftLeft(-scale);
    }
    // Binary long division; the quotient is below 2^67.
    const int quotientBits = numerator.BitLength() - denominator.BitLength() + 1;
    denominator.ShiftLeft(quotientBits - 1);
    detail::Wide quotient = 0;
    for (int bit = quotientBits - 1; bit >= 0; --bit) {
        quotient <<= 1;
        if (numerator.AtLeast(denominator)) {
            numerator.Subtract(denominator);
            quotient |= 1;
        }
        denominator.ShiftRightOne();
    }
    return detail::Round(negative, static_cast<int>(exponent - scale), quotient,
                         !numerator.IsZero());
}

Extended ExtendedFromDecimal(bool negative, std::string_view digits, long exponent) {
#if RATIOWISE_NATIVE_EXTENDED && defined(_WIN32)
    // Windows' C libraries have no reader under a locale of the caller's choosing, and their
    // strtold follows the process's locale: the software reader gives the same bits (the
    // differential test holds it to glibc's strtold_l) and reads no locale.
    const SoftExtended value = SoftExtendedFromDecimal(negative, digits, exponent);
    return Extended::FromBits(value.SignExponent(), value.Significand());
#elif RATIOWISE_NATIVE_EXTENDED
    // glibc's reader rounds in the current rounding direction.
    const ArithmeticGuard guard;
    // The C library's reader is correctly rounded to long double; it reads "+0.<digits>e<n>"
    // under the "C" locale, whatever the process's locale is.
    std::string text = negative ? "-0." : "+0.";
    text.append(digits);
    text += "0e";
    text += std::to_string(exponent + static_cast<long>(digits.size()));
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    return Extended::FromLongDouble(strtold_l(text.c_str(), &end, cLocale));
#else
    return SoftExtendedFromDecimal(negative, digits, exponent);
#endif
}

} // namespace ratiowise
