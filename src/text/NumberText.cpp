#include "text/NumberText.h"

#include "extended/ArithmeticGuard.h"
#include "extended/Extended.h"
#include "text/DoubleChars.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace ratiowise {

namespace {

constexpr int KeptDigits = 18;

// A finite nonzero value as 0.d1 d2 ... dn x 10^E, n <= 18, after the first rounding to 18
// significant digits (nearest, ties to even, on the exact binary value).
struct Decimal {
    bool negative = false;
    std::array<char, KeptDigits> digits{};
    int count = 0; // 0 means the value is zero
    int exponent = 0;
};

Decimal ToDecimal(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0) {
        return d;
    }
    // "d.ddddddddddddddddde+XXX": 17 decimals give 18 significant digits, the exact binary
    // value rounded ties to even, whatever the locale.
    const std::string text = ScientificText(std::fabs(value), KeptDigits - 1);
    const char* p = text.data();
    d.digits[0] = *p++;
    ++p; // the point
    for (int i = 1; i < KeptDigits; ++i) {
        d.digits[i] = *p++;
    }
    ++p; // 'e'
    int exp10 = 0;
    std::from_chars(*p == '+' ? p + 1 : p, text.data() + text.size(), exp10);
    d.exponent = exp10 + 1;
    d.count = KeptDigits;
    return d;
}

// Cuts the digits to `keep` significant digits, a 5 or more in the first dropped place rounding
// the magnitude up (half away from zero). A carry out of the first digit raises the exponent.
void RoundHalfAway(Decimal& d, int keep) {
    if (d.count == 0 || keep >= d.count) {
        return;
    }
    if (keep < 0) {
        d.count = 0;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (!up) {
        return;
    }
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') {
        d.digits[i] = '0';
        --i;
    }
    if (i >= 0) {
        ++d.digits[i];
    } else {
        // Every kept digit was a 9 (or none was kept): the value becomes 10^exponent.
        d.digits[0] = '1';
        d.count = std::max(keep, 1);
        std::fill(d.digits.begin() + 1, d.digits.begin() + d.count, '0');
        ++d.exponent;
    }
}

void DropTrailingZeros(Decimal& d) {
    while (d.count > 0 && d.digits[d.count - 1] == '0') {
        --d.count;
    }
}

std::string NonFinite(double value) {
    if (std::isnan(value)) {
        return "NAN";
    }
    return value < 0 ? "-INF" : "INF";
}

} // namespace

std::string FormatGeneral(double value, int precision, std::string_view separator) {
    const ArithmeticGuard guard;
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    precision = std::clamp(precision, 1, KeptDigits);
    Decimal d = ToDecimal(value);
    RoundHalfAway(d, precision);
    DropTrailingZeros(d);
    if (d.count == 0) {
        return "0";
    }
    std::string out;
    if (d.negative) {
        out += '-';
    }
    const int e = d.exponent;
    if (e >= -3 && e <= precision) {
        if (e <= 0) {
            out += '0';
            out += separator;
            out.append(static_cast<std::size_t>(-e), '0');
            out.append(d.digits.data(), static_cast<std::size_t>(d.count));
        } else {
            for (int i = 0; i < e; ++i) {
                out += i < d.count ? d.digits[i] : '0';
            }
            if (d.count > e) {
                out += separator;
                out.append(d.digits.data() + e, static_cast<std::size_t>(d.count - e));
            }
        }
        return out;
    }
    out += d.digits[0];
    if (d.count > 1) {
        out += separator;
        out.append(d.digits.data() + 1, static_cast<std::size_t>(d.count - 1));
    }
    out += 'E';
    const int shown = e - 1;
    if (shown < 0) {
        out += '-';
    }
    out += std::to_string(shown < 0 ? -shown : shown);
    return out;
}

std::string FormatFixed(double value, int precision, int decimals, std::string_view separator) {
    const ArithmeticGuard guard;
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    precision = std::clamp(precision, 1, KeptDigits);
    decimals = std::clamp(decimals, 0, KeptDigits);
    Decimal d = ToDecimal(value);
    if (d.count != 0) {
        RoundHalfAway(d, std::min(d.exponent + decimals, precision));
    }
    if (d.count != 0 && d.exponent > precision) {
        return FormatGeneral(value, precision, separator);
    }
    std::string out;
    if (d.negative && d.count != 0) {
        out += '-';
    }
    const int e = d.count == 0 ? 0 : d.exponent;
    if (e <= 0) {
        out += '0';
    } else {
        for (int i = 0; i < e; ++i) {
            out += i < d.count ? d.digits[i] : '0';
        }
    }
    if (decimals > 0) {
        out += separator;
        for (int i = 0; i < decimals; ++i) {
            const int index = e + i;
            out += index >= 0 && index < d.count ? d.digits[index] : '0';
        }
    }
    return out;
}

bool SplitDecimalText(std::string_view text, std::int64_t exponentLimit, DecimalParts& out) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < n && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n) {
        return false; // empty, spaces only, or a lone sign
    }
    const std::size_t intBegin = i;
    while (i < n && isDigit(text[i])) {
        ++i;
    }
    const std::string_view intDigits = text.substr(intBegin, i - intBegin);
    std::string_view fracDigits;
    if (i < n && text[i] == '.') {
        const std::size_t fracBegin = ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
        }
        fracDigits = text.substr(fracBegin, i - fracBegin);
    }
    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        if (i == n || !isDigit(text[i])) {
            return false;
        }
        while (i < n && isDigit(text[i])) {
            exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), exponentLimit);
            ++i;
        }
        if (expNegative) {
            exponent = -exponent;
        }
    }
    if (i != n) {
        return false;
    }
    out = DecimalParts{negative, intDigits, fracDigits, exponent};
    return true;
}

bool TextToNumber(std::string_view text, double& out) {
    const ArithmeticGuard guard;
    // The exponent saturates beyond the text's length plus the whole range of extended
    // precision: past that every nonzero value overflows or underflows either way, so the
    // clamp cannot change the result, and no digit string can overflow the count.
    DecimalParts parts;
    if (!SplitDecimalText(text, static_cast<std::int64_t>(text.size()) + 10000, parts)) {
        return false;
    }
    const std::string_view intDigits = parts.intDigits;
    const std::string_view fracDigits = parts.fracDigits;
    const bool negative = parts.negative;
    const auto exponent = static_cast<long>(parts.exponent);

    // The digits of the integer part and the fraction as one decimal integer, scaled by the
    // exponent, rounded once to extended precision and then to double.
    std::string digits;
    digits.reserve(intDigits.size() + fracDigits.size());
    digits.append(intDigits);
    digits.append(fracDigits);
    const Extended extended =
        ExtendedFromDecimal(negative, digits, exponent - static_cast<long>(fracDigits.size()));
    const double number = static_cast<double>(extended);
    if (!std::isfinite(number)) {
        return false; // beyond the range of a double
    }
    out = number;
    return true;
}

} // namespace ratiowise
