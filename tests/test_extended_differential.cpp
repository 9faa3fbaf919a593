// The software extended type against the x87, bit for bit: every operation the program uses,
// on random bit patterns and on the operands where rounding is hard (exact ties and one unit
// either side, carries into a new exponent, cancellation, the edges of the range, subnormals,
// powers of two, the values the program meets), and the decimal reader against the C
// library's on random, halfway and very long decimals.
//
// RATIOWISE_DIFFERENTIAL_OPERATIONS sets how many operand pairs each operation gets (CI runs
// the default; a long run proves more) and RATIOWISE_DIFFERENTIAL_SEED replays a run.
#include "support/ExtendedDifferential.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace ratiowise;
using namespace ratiowise::differential;

namespace {

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

constexpr int Bias = SoftExtended::Bias;
constexpr int MaxField = SoftExtended::ExponentMask;

// Doubles the program computes with: clocks, settings, multipliers, ratio values, and a few
// of their extended products and quotients.
const std::vector<double> ProgramValues = {200.0,    233.33,  250.0,
                                           300.0,    2400.0,  2200.0,
                                           2050.0,   260.0,   240.0,
                                           1000.0,   800.0,   600.0,
                                           0.5,      5.5,     25.0,
                                           12.5,     1.0 / 2, 11.0 / 12,
                                           2.0 / 3,  3.0 / 4, 5.0 / 6,
                                           5.0 / 7,  4.0 / 5, 1.0 / 3,
                                           1919.0,   1079.0,  1.00001,
                                           0.1,      1e-300,  1e300,
                                           4.9e-324, -0.0,    2399.9999999999995,
                                           255.0,    0.7};

class OperandSource {
  public:
    explicit OperandSource(std::uint64_t seed) : random_(seed) {}

    // A pair of operands for a binary operation: each side drawn with one of the hard
    // significand shapes, their exponents independent, close, or placing a product or quotient
    // near the bottom or the top of the range.
    std::pair<SoftExtended, SoftExtended> Pair() {
        const std::uint16_t first = Exponent();
        int second = Exponent();
        const int spread = static_cast<int>(Below(140)) - 70;
        switch (Below(8)) {
        case 0:
        case 1:
            break; // independent
        case 2:
        case 3:
            second = first + spread / 2; // close: cancellation, ties, carries
            break;
        case 4:
            second = 2 * Bias - first + spread; // product near 1, or via the sign bias below
            break;
        case 5:
            second = Bias - first + spread; // product near the bottom of the range
            break;
        case 6:
            second = MaxField + Bias - first + spread; // product near the top
            break;
        case 7:
            second = first - MaxField + Bias + spread; // quotient near the top; or the bottom
            if (Below(2) == 0) {
                second = first + Bias + spread;
            }
            break;
        }
        second = std::clamp(second, 0, MaxField);
        return {Make(first), Make(static_cast<std::uint16_t>(second))};
    }

    SoftExtended Single() { return Make(Exponent()); }

    std::uint64_t Bits() { return random_(); }
    std::uint64_t Below(std::uint64_t n) { return random_() % n; }

  private:
    std::uint16_t Exponent() {
        switch (Below(6)) {
        case 0:
            return static_cast<std::uint16_t>(Below(MaxField + 1)); // anywhere
        case 1:
            return static_cast<std::uint16_t>(Below(72)); // subnormals and the lowest normals
        case 2:
            return static_cast<std::uint16_t>(MaxField - Below(72)); // the top, infinity, NaN
        default:
            return static_cast<std::uint16_t>(Bias - 70 + Below(140)); // near 1
        }
    }

    std::uint64_t Significand() {
        const int k = static_cast<int>(1 + Below(63));
        const std::uint64_t r = random_();
        switch (Below(9)) {
        case 0:
            return r;
        case 1:
            return r & ~((std::uint64_t{1} << k) - 1); // short significands: exact results
        case 2:
            return ~std::uint64_t{0} << (64 - k); // runs of ones: carries
        case 3:
            return SoftExtended::IntegerBit; // powers of two
        case 4:
            return SoftExtended::IntegerBit | Below(4); // just above a power of two
        case 5: {
            // A small odd integer on top: products of two of these are exact ties often.
            const std::uint64_t odd = (r >> (64 - std::min(k, 34))) | 1;
            return odd << std::countl_zero(odd);
        }
        case 6: {
            // Tie patterns in the low bits: 100..0, 011..1, 100..01.
            const std::uint64_t low = std::uint64_t{1} << (k - 1);
            const std::uint64_t high = r & ~((std::uint64_t{1} << k) - 1);
            switch (Below(3)) {
            case 0:
                return high | low;
            case 1:
                return high | (low - 1);
            default:
                return high | low | 1;
            }
        }
        case 7: {
            const SoftExtended value(ProgramValues[Below(ProgramValues.size())]);
            return value.Significand();
        }
        default:
            return r | SoftExtended::IntegerBit >> 1; // quiet bit set (for NaNs)
        }
    }

    SoftExtended Make(std::uint16_t field) {
        if (Below(16) == 0) { // a value the program meets, exactly
            const SoftExtended value(ProgramValues[Below(ProgramValues.size())]);
            return Below(2) == 0 ? value : -value;
        }
        const std::uint16_t sign = Below(2) == 0 ? 0 : SoftExtended::SignBit;
        std::uint64_t significand = Significand();
        if (field == MaxField && Below(3) == 0) {
            significand = SoftExtended::IntegerBit; // infinity
        }
        return Valid(static_cast<std::uint16_t>(sign | field), significand);
    }

    std::mt19937_64 random_;
};

// Runs `count` operand pairs through an operation; fails with the first few mismatches.
void RunOperation(Operation operation, OperandSource& source, std::uint64_t count) {
    std::uint64_t mismatches = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        SoftExtended a;
        SoftExtended b;
        if (operation <= Operation::Compare) {
            std::tie(a, b) = source.Pair();
        } else if (operation >= Operation::FromDouble) {
            a = SoftExtended::FromBits(0, source.Bits());
        } else {
            a = source.Single();
        }
        const std::string mismatch = Mismatch(operation, a, b);
        if (!mismatch.empty() && ++mismatches <= 5) {
            ADD_FAILURE() << mismatch;
        }
    }
    EXPECT_EQ(mismatches, 0u) << OperationNames[static_cast<int>(operation)];
}

TEST(SoftExtendedAgainstX87, EveryOperationOnRandomAndHardOperands) {
    const std::uint64_t count = FromEnvironment("RATIOWISE_DIFFERENTIAL_OPERATIONS", 1000000);
    const std::uint64_t seed = FromEnvironment("RATIOWISE_DIFFERENTIAL_SEED", 20261214);
    const auto start = std::chrono::steady_clock::now();
    for (int op = 0; op < OperationCount; ++op) {
        OperandSource source(seed + static_cast<std::uint64_t>(op));
        RunOperation(static_cast<Operation>(op), source, count);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("differential: %llu operand pairs for each of %d operations (%llu in all), "
                "seed %llu, %.1f s\n",
                static_cast<unsigned long long>(count), OperationCount,
                static_cast<unsigned long long>(count * OperationCount),
                static_cast<unsigned long long>(seed), took.count());
}

// Sums and products built to land exactly on a tie, and one unit of the last place either
// side, at every distance of the operands' exponents where a tie can occur.
TEST(SoftExtendedAgainstX87, ExactTiesAndTheirNeighbours) {
    std::mt19937_64 random(7);
    std::vector<std::string> failures;
    const auto check = [&](Operation op, SoftExtended a, SoftExtended b) {
        const std::string mismatch = Mismatch(op, a, b);
        if (!mismatch.empty()) {
            failures.push_back(mismatch);
        }
    };
    for (int distance = 1; distance <= 130; ++distance) {
        for (int round = 0; round < 50; ++round) {
            const std::uint64_t even = (random() | SoftExtended::IntegerBit) & ~std::uint64_t{1};
            const std::uint16_t field = static_cast<std::uint16_t>(Bias + round % 3);
            for (const std::uint64_t top : {even, even | 1, ~std::uint64_t{0}}) {
                const SoftExtended a = SoftExtended::FromBits(field, top);
                // b is half a unit of a's last place (for distance 64), or any value whose bits
                // below that place make a tie, just above or just below one.
                const int shift = std::min(distance, 127);
                const int bField = field - shift;
                if (bField < 2) {
                    continue;
                }
                // A power of two, one unit above it, and the largest value below it.
                const auto f = static_cast<std::uint16_t>(bField);
                for (const SoftExtended b :
                     {SoftExtended::FromBits(f, SoftExtended::IntegerBit),
                      SoftExtended::FromBits(f, SoftExtended::IntegerBit | 1),
                      SoftExtended::FromBits(static_cast<std::uint16_t>(f - 1),
                                             ~std::uint64_t{0})}) {
                    check(Operation::Add, a, b);
                    check(Operation::Subtract, a, b);
                    check(Operation::Add, -a, b);
                }
            }
        }
    }
    // Products of 33-bit odd integers: exact ties whenever the product has 65 bits ending 1.
    for (int round = 0; round < 200000; ++round) {
        const std::uint64_t x = (random() >> 31) | 1;
        const std::uint64_t y = (random() >> 31) | 1;
        const SoftExtended a = SoftExtended::FromBits(Bias + 40, x << std::countl_zero(x));
        const SoftExtended b = SoftExtended::FromBits(Bias - 3, y << std::countl_zero(y));
        check(Operation::Multiply, a, b);
        check(Operation::Divide, a, b);
        // Doubles of 54 bits: the rounding to double on its tie and either side of it.
        const std::uint64_t tie = (random() | SoftExtended::IntegerBit) & ~std::uint64_t{0x7FF};
        for (const std::uint64_t low : {0x400ull, 0x3FFull, 0x401ull, 0ull, 0xC00ull}) {
            check(Operation::ToDouble,
                  SoftExtended::FromBits(static_cast<std::uint16_t>(Bias + round % 50), tie | low),
                  {});
            // The same at the double's subnormal edge, where fewer bits survive.
            check(Operation::ToDouble,
                  SoftExtended::FromBits(static_cast<std::uint16_t>(Bias - 1022 - round % 60),
                                         tie | low),
                  {});
        }
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(failures.size(), 5); ++i) {
        ADD_FAILURE() << failures[i];
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " mismatches";
}

// The exact decimal expansion of significand * 2^exponent: digits and a decimal exponent.
std::pair<std::string, long> ExactDecimal(unsigned __int128 significand, int exponent) {
    std::vector<std::uint32_t> limbs; // base 10^9, lowest first
    for (unsigned __int128 v = significand; v != 0; v /= 1000000000) {
        limbs.push_back(static_cast<std::uint32_t>(v % 1000000000));
    }
    const auto multiply = [&](std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product % 1000000000);
            carry = product / 1000000000;
        }
        while (carry != 0) {
            limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000));
            carry /= 1000000000;
        }
    };
    // 2^e for e >= 0; for e < 0, 2^e = 5^-e * 10^e. In steps of 2^29 and 5^13, which keep
    // a limb's product inside 64 bits.
    int left = std::abs(exponent);
    const int step = exponent >= 0 ? 29 : 13;
    for (; left >= step; left -= step) {
        multiply(exponent >= 0 ? std::uint32_t{1} << 29 : 1220703125u);
    }
    for (; left > 0; --left) {
        multiply(exponent >= 0 ? 2 : 5);
    }
    std::string digits = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(limbs[i]);
        digits += std::string(9 - part.size(), '0') + part;
    }
    return {digits, exponent >= 0 ? 0L : static_cast<long>(exponent)};
}

TEST(SoftExtendedFromDecimal, AgreesWithTheCLibraryOnRandomHalfwayAndLongDecimals) {
    std::mt19937_64 random(11);
    std::vector<std::string> failures;
    const auto check = [&](bool negative, const std::string& digits, long exponent) {
        const std::string mismatch = DecimalMismatch(negative, digits, exponent);
        if (!mismatch.empty()) {
            failures.push_back(mismatch);
        }
    };
    const auto randomDigits = [&](std::size_t count) {
        std::string digits;
        for (std::size_t i = 0; i < count; ++i) {
            digits += static_cast<char>('0' + random() % 10);
        }
        return digits;
    };
    // Short decimals as typed into a field, and long ones across the whole range.
    for (int i = 0; i < 30000; ++i) {
        const std::size_t count = 1 + random() % (i % 10 == 0 ? 60 : 20);
        const long exponent = i % 3 == 0 ? static_cast<long>(random() % 9900) - 4950
                                         : static_cast<long>(random() % 40) - 20;
        check(random() % 2 == 0, randomDigits(count), exponent);
    }
    // Halfway between two neighbours, and one unit of the last decimal digit either side,
    // near 1, near the largest values and among the subnormals (the longest expansions).
    for (int i = 0; i < 600; ++i) {
        const std::uint64_t low = random() | SoftExtended::IntegerBit;
        int field = Bias - 64 + static_cast<int>(random() % 128);
        if (i % 3 == 1) {
            field = MaxField - 1 - static_cast<int>(random() % 40);
        } else if (i % 3 == 2) {
            field = 1 + static_cast<int>(random() % 40);
        }
        // low and its successor are low * 2^e and (low + 1) * 2^e; their midpoint is
        // (2 low + 1) * 2^(e - 1).
        const int e = field - Bias - 63;
        const unsigned __int128 midpoint = (static_cast<unsigned __int128>(low) << 1) | 1;
        auto [digits, exponent] = ExactDecimal(midpoint, e - 1);
        check(false, digits, exponent);
        std::string above = digits + "000001";
        check(false, above, exponent - 6);
        std::string below = digits;
        std::size_t k = below.size();
        while (k-- > 0 && below[k] == '0') {
            below[k] = '9';
        }
        below[k] = static_cast<char>(below[k] - 1);
        check(true, below, exponent);
    }
    // Thousands of digits, overflow and underflow at the edges.
    for (int i = 0; i < 40; ++i) {
        check(false, randomDigits(5000 + random() % 10000), -static_cast<long>(random() % 20000));
    }
    for (const auto& [digits, exponent] : std::vector<std::pair<std::string, long>>{
             {"118973149535723176502", 4912}, // beyond the largest finite value
             {"118973149535723176", 4914},
             {"36451995318824746025", -4970}, // the smallest subnormal
             {"18225997659412373012", -4970}, // half of it, either side
             {"18225997659412373013", -4970},
             {"1", -4952},
             {"", 0},
             {"000", 7},
             {"1", 100000}}) {
        check(false, digits, exponent);
        check(true, digits, exponent);
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(failures.size(), 5); ++i) {
        ADD_FAILURE() << failures[i];
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " mismatches";
}

} // namespace
