// Writing numbers (fixed notation, general format) and reading a field's text.
#include "text/DoubleChars.h"
#include "text/NumberText.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace ratiowise {
namespace {

struct FormatCase {
    double value;
    int precision;
    int decimals; // -1: general format
    const char* expected;
};

TEST(NumberText, FormatTable) {
    const FormatCase cases[] = {
        // Fixed notation, precision 4, one decimal: multipliers.
        {2.5, 4, 1, "2.5"},
        {10, 4, 1, "10.0"},
        {2.25, 4, 1, "2.3"}, // half away from zero
        {1234.5, 4, 1, "1235.0"},
        {9999.96, 4, 1, "1E4"}, // the carry raises E past the precision
        {12345, 4, 1, "1.235E4"},
        {0.96, 4, 1, "1.0"},
        {0.05, 4, 1, "0.1"}, // the first dropped place is the first digit
        {0.04, 4, 1, "0.0"},
        {-0.04, 4, 1, "0.0"}, // rounds to zero: no minus sign
        {0.0, 4, 1, "0.0"},
        {-0.0, 4, 1, "0.0"},
        {1073741823.5, 4, 1, "1.074E9"},
        // Fixed notation, precision 5, one decimal: clocks and the HTT.
        {2400.04, 5, 1, "2400.0"},
        {12345.67, 5, 1, "12346.0"},
        {123456.7, 5, 1, "1.2346E5"},
        {99999.96, 5, 1, "1E5"},
        {-1.0, 5, 1, "-1.0"},
        {2250, 5, 1, "2250.0"},
        {725.0 / 3.0, 5, 1, "241.7"},
        {200.25, 5, 1, "200.3"},
        {-200.25, 5, 1, "-200.3"},
        {1e-300, 5, 1, "0.0"},
        // General format, precision 15: Escape's texts.
        {2400, 15, -1, "2400"},
        {10.5, 15, -1, "10.5"},
        {0.1, 15, -1, "0.1"},
        {0.0001, 15, -1, "0.0001"},
        {0.00001, 15, -1, "1E-5"},
        {0.0, 15, -1, "0"},
        {-0.0, 15, -1, "0"},
        {-2.5, 15, -1, "-2.5"},
        {0.1 + 0.2, 15, -1, "0.3"},
        {123456789012345, 15, -1, "123456789012345"},
        {1e15, 15, -1, "1E15"},
        {1234567890123456, 15, -1, "1.23456789012346E15"},
        {999999999999999.9, 15, -1, "1E15"},
        {-1.5e-7, 15, -1, "-1.5E-7"},
        {DBL_MAX, 15, -1, "1.79769313486232E308"},
        {4.9406564584124654e-324, 15, -1, "4.94065645841247E-324"},
        // The first rounding to 18 digits goes to even: 2^-26 = 1.490116119384765625E-8.
        {1.490116119384765625e-8, 18, -1, "1.49011611938476562E-8"},
        {1.490116119384765625e-8, 17, -1, "1.4901161193847656E-8"},
        // The stored value is 1.000000500000504999...: its 18 digits end in 505000, so the cut at
        // 15 goes up, one unit further than a single rounding of the exact value would.
        {1.000000500000505, 15, -1, "1.00000050000051"},
        {1.000000500000505, 16, -1, "1.000000500000505"},
        // 2^-25 has exactly 18 digits, so nothing is rounded before the cut.
        {2.98023223876953125e-8, 17, -1, "2.9802322387695313E-8"},
    };
    for (const FormatCase& c : cases) {
        const std::string got = c.decimals < 0 ? FormatGeneral(c.value, c.precision, ".")
                                               : FormatFixed(c.value, c.precision, c.decimals, ".");
        EXPECT_EQ(got, c.expected)
            << "value " << c.value << " P=" << c.precision << " D=" << c.decimals;
    }
}

TEST(NumberText, SeparatorIsAParameter) {
    EXPECT_EQ(FormatFixed(250, 5, 1, ","), "250,0");
    EXPECT_EQ(FormatFixed(123456.7, 5, 1, ","), "1,2346E5");
    EXPECT_EQ(FormatGeneral(0.0001, 15, ","), "0,0001");
    EXPECT_EQ(FormatGeneral(2400, 15, ","), "2400");
    EXPECT_EQ(FormatFixed(2.5, 4, 1, "\xd9\xab"), "2\xd9\xab"
                                                  "5"); // a multi-byte separator
}

TEST(NumberText, NonFiniteValuesAreWellFormed) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FormatFixed(inf, 5, 1, "."), "INF");
    EXPECT_EQ(FormatFixed(-inf, 5, 1, "."), "-INF");
    EXPECT_EQ(FormatGeneral(std::nan(""), 15, "."), "NAN");
}

struct ParseCase {
    std::string text;
    bool ok;
    double value;
};

TEST(NumberText, TextToNumberTable) {
    const double denormMin = std::numeric_limits<double>::denorm_min();
    const ParseCase cases[] = {
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"  -", false, 0},
        {"  2200", true, 2200},
        {"2200 ", false, 0},
        {"2,5", false, 0},
        {"2.5e3", true, 2500},
        {"2500", true, 2500},
        {"+240", true, 240},
        {"-5", true, -5},
        {".", true, 0},
        {"e5", true, 0}, // no digit before the exponent: zero
        {"-.E+7", true, -0.0},
        {"5.", true, 5},
        {".5", true, 0.5},
        {"1E-2", true, 0.01},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"e", false, 0},
        {"1.2.3", false, 0},
        {"1e5.5", false, 0},
        {"--5", false, 0},
        {"\t5", false, 0},
        {"5\t", false, 0},
        {"5\n", false, 0},
        {"0x10", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"INF", false, 0},
        {"1,000", false, 0},
        {"\xd9\xa3", false, 0},     // ARABIC-INDIC DIGIT THREE
        {"\xef\xbc\x91", false, 0}, // FULLWIDTH DIGIT ONE
        {std::string("1\0", 2), false, 0},
        {"1e400", false, 0}, // beyond the range of a double
        {"-1e400", false, 0},
        {"1.7976931348623159e308", false, 0}, // rounds to infinity
        {"1.7976931348623157e308", true, DBL_MAX},
        {"1e-400", true, 0}, // underflow gives the nearest double
        {"4.9e-324", true, denormMin},
        {"1e0000000000000000000000000000000000005", true, 1e5},
        {"1e-99999999999999999999999999", true, 0},
        {"0e99999999999999999999999999", true, 0},
        {"244.80286738351253", true, 244.80286738351253},
        // Rounded first to extended precision, then to double: 1 + 2^-53 + 2^-70 becomes the
        // tie 1 + 2^-53, which goes to the even 1.0 (rounding directly to double gives 1 + 2^-52).
        {"1.0000000000000001110231494954629083427022351315827108919620513916015625", true, 1.0},
    };
    for (const ParseCase& c : cases) {
        double out = 12345.0;
        const bool ok = TextToNumber(c.text, out);
        EXPECT_EQ(ok, c.ok) << "'" << c.text << "'";
        if (ok && c.ok) {
            EXPECT_EQ(out, c.value) << "'" << c.text << "'";
            EXPECT_EQ(std::signbit(out), std::signbit(c.value)) << "'" << c.text << "'";
        }
        if (!ok) {
            EXPECT_EQ(out, 12345.0) << "a failed conversion must not write: '" << c.text << "'";
        }
    }
}

TEST(NumberText, LongDigitStrings) {
    double out = 0;
    // 100,000 digits: a huge integer overflows; the same digits behind the point scaled back by
    // the exponent are an ordinary number; leading zeros change nothing.
    EXPECT_FALSE(TextToNumber("1" + std::string(99999, '0'), out));
    ASSERT_TRUE(TextToNumber("0." + std::string(199999, '0') + "25e200000",
                             out)); // 25 x 10^-200001 x 10^200000
    EXPECT_EQ(out, 2.5);
    ASSERT_TRUE(TextToNumber(std::string(100000, '0') + "7.5", out));
    EXPECT_EQ(out, 7.5);
    ASSERT_TRUE(TextToNumber("2." + std::string(100000, '9'), out));
    EXPECT_EQ(out, 3.0);
    ASSERT_TRUE(TextToNumber("0." + std::string(1000000, '0') + "1", out));
    EXPECT_EQ(out, 0.0);
}

// A Qt application switches LC_NUMERIC to the user's locale, after which printf and strtod
// use a comma in German. Reading and writing must not follow.
TEST(NumberText, IndependentOfTheCLocale) {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed on this machine";
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", 2.5);
    const std::string cLibrary = buf;
    if (cLibrary != "2,5") {
        // musl (WebAssembly) accepts the name but keeps the point.
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "this C library writes no comma in the German locale";
    }
    const double strtodReads = std::strtod("2.5", nullptr);
    double out = 0;
    const bool readPoint = TextToNumber("2.5", out);
    double comma = 0;
    const bool readComma = TextToNumber("2,5", comma);
    const std::string general = FormatGeneral(0.1, 15, ".");
    const std::string fixed = FormatFixed(2400.04, 5, 1, ".");
    std::setlocale(LC_ALL, "C");

    EXPECT_EQ(strtodReads, 2.0);
    EXPECT_TRUE(readPoint);
    EXPECT_EQ(out, 2.5);
    EXPECT_FALSE(readComma);
    EXPECT_EQ(general, "0.1");
    EXPECT_EQ(fixed, "2400.0");
}

// Where the C++ library has no floating-point to_chars (the WebAssembly build), the numbers'
// texts come from printf and strtod. Here, where it has one, both must write the same texts:
// random bit patterns (every exponent, subnormals included), powers of two (where the gap
// below a double is half the one above and the shortest digits may lie on the wide side),
// short decimals and integers, and the values the program writes.
TEST(NumberText, PrintfTextsAreThoseOfToChars) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
    GTEST_SKIP() << "this C++ library has no floating-point to_chars to compare with";
#elif defined(_WIN32)
    // Windows' C runtime reads some decimals one unit off (3.839223843572815e-239 as 2^-792,
    // one unit above the nearest double), so the printf path would be wrong there; the program
    // writes through to_chars on Windows.
    GTEST_SKIP() << "the C runtime's strtod is not correctly rounded here";
#else
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  0.1,
                                  250.0,
                                  241.66666666666666,
                                  2002.5,
                                  1e22,
                                  1e23,
                                  5e-324,
                                  2.2250738585072014e-308,
                                  std::numeric_limits<double>::max(),
                                  123456.0,
                                  1234567.0,
                                  1e-5,
                                  1e-4,
                                  0.001,
                                  9007199254740993.0};
    for (int e = -1074; e <= 1023; ++e) {
        values.push_back(std::ldexp(1.0, e));
        values.push_back(std::nextafter(std::ldexp(1.0, e), 0.0));
    }
    for (int n = 1; n <= 2000; ++n) {
        values.push_back(n / 1000.0);
        values.push_back(n * 1e15);
    }
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 100000; ++i) {
        double v = 0;
        const std::uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) {
            values.push_back(v);
        }
    }
    int mismatches = 0;
    for (const double v : values) {
        std::array<char, 64> shortest{};
        const auto s = std::to_chars(shortest.data(), shortest.data() + shortest.size(), v);
        std::array<char, 64> scientific{};
        const auto e = std::to_chars(scientific.data(), scientific.data() + scientific.size(), v,
                                     std::chars_format::scientific, 17);
        const std::string expectedShortest(shortest.data(), s.ptr);
        const std::string expectedScientific(scientific.data(), e.ptr);
        const std::string gotShortest = detail::ShortestTextFromPrintf(v);
        const std::string gotScientific = detail::ScientificTextFromPrintf(v, 17);
        if (gotShortest != expectedShortest || gotScientific != expectedScientific) {
            if (++mismatches <= 10) {
                ADD_FAILURE() << std::hexfloat << v << ": shortest " << gotShortest << " vs "
                              << expectedShortest << ", scientific " << gotScientific << " vs "
                              << expectedScientific;
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << values.size() << " values";
#endif
}

} // namespace
} // namespace ratiowise
