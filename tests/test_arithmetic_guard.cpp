// The core under x87 modes that a DLL or a new Windows thread may leave behind: 53 or 24 bits
// of precision, rounding away from nearest, an exception unmasked. Every result must keep the
// bits it has under the default modes, and the caller's modes must be as it left them
// afterwards.
#include "chart/Chart.h"
#include "chart/Raster.h"
#include "chart/Workers.h"
#include "model/ColumnAxis.h"
#include "model/FrequencyModel.h"
#include "text/NumberText.h"
#include "text/Settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ratiowise {
namespace {

struct Modes {
    const char* name;
    std::uint16_t x87; // the control word
};

// What a process starts with on Linux and under wine: 64-bit precision, to nearest, all masked.
constexpr Modes Default{"default", 0x037F};

const Modes Hostile[] = {
    {"53-bit precision rounding down", 0x067F},
    {"53-bit precision, as a new thread on 64-bit Windows", 0x027F},
    {"24-bit precision rounding up", 0x087F},
    {"rounding toward zero", 0x0F7F},
};

// The exception flags are cleared first: a flag raised earlier would trap at once under a word
// that unmasks it.
void SetModes(const Modes& modes) {
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(modes.x87) : "memory");
}

Modes CurrentModes() {
    std::uint16_t x87 = 0;
    __asm__ volatile("fnstcw %0" : "=m"(x87));
    return {"current", x87};
}

// Holds an item until every thread has run one, or a while has passed: a thread that has its
// item does not take another's, so a pool thread that wakes late still finds its own.
void WaitForTheOthers(std::mutex& mutex, const std::set<std::thread::id>& seen,
                      std::size_t threads) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (seen.size() >= threads) {
                return;
            }
        }
        std::this_thread::yield();
    }
}

// Sets the modes on the calling thread and on every thread of the pool: each runs an item that
// sets them, and the runs repeat until every thread has run one.
void SetModesEverywhere(Workers& pool, const Modes& modes) {
    std::mutex mutex;
    std::set<std::thread::id> seen;
    const auto threads = static_cast<std::size_t>(pool.Threads()) + 1;
    for (int attempt = 0; attempt < 20 && seen.size() < threads; ++attempt) {
        auto body = [&](std::int64_t) {
            SetModes(modes);
            {
                const std::lock_guard<std::mutex> lock(mutex);
                seen.insert(std::this_thread::get_id());
            }
            WaitForTheOthers(mutex, seen, threads);
        };
        pool.RunPinned(static_cast<std::int64_t>(threads), body);
    }
    SetModes(modes);
    ASSERT_EQ(seen.size(), threads) << "not every pool thread ran an item";
}

// The control words that the threads of the pool have now.
std::set<std::uint16_t> ModesEverywhere(Workers& pool) {
    std::mutex mutex;
    std::set<std::thread::id> seen;
    std::set<std::uint16_t> modes;
    const auto threads = static_cast<std::size_t>(pool.Threads()) + 1;
    for (int attempt = 0; attempt < 20 && seen.size() < threads; ++attempt) {
        auto body = [&](std::int64_t) {
            const Modes m = CurrentModes();
            {
                const std::lock_guard<std::mutex> lock(mutex);
                seen.insert(std::this_thread::get_id());
                modes.insert(m.x87);
            }
            WaitForTheOthers(mutex, seen, threads);
        };
        pool.RunPinned(static_cast<std::int64_t>(threads), body);
    }
    return modes;
}

std::uint64_t Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// What the core computes, part by part, as bits and texts.
struct Results {
    std::vector<std::uint64_t> points;  // the choice and the clocks at each HTT
    std::vector<std::uint64_t> derived; // DeriveClocks on the chosen points
    std::vector<std::uint64_t> axis;    // ColumnToHTT and ColumnsToHTT
    std::vector<std::uint64_t> numbers; // TextToNumber
    std::vector<std::string> texts;     // FormatFixed, FormatGeneral, the settings pass
    std::vector<std::vector<std::uint32_t>> charts;
};

TuningLimits EveryRatio() {
    TuningLimits limits = DefaultTuningLimits();
    limits.CPUMax = 2600;
    limits.MaxMultHalves = 23;
    return limits;
}

Results Compute(Workers& pool) {
    ResetEnabledFlags();
    Results r;
    const TuningLimits defaults = DefaultTuningLimits();
    const double htts[] = {250,
                           200,
                           240,
                           280,
                           300,
                           266.6666666666667,
                           181.8181818181818,
                           150,
                           100,
                           0.5,
                           1e-320,
                           244.80286738351253,
                           2.5e-310,
                           1e308,
                           -5};
    for (const double htt : htts) {
        for (const TuningLimits& limits : {defaults, EveryRatio()}) {
            OperatingPoint p = OperatingPointAt(limits, htt);
            for (const double v : {p.HTT, p.CPUMult, p.LDTClock, p.CPUClock, p.MemClock}) {
                r.points.push_back(Bits(v));
            }
            r.points.push_back(static_cast<std::uint64_t>(p.LDTIndex));
            r.points.push_back(static_cast<std::uint64_t>(p.RatioIndex));
            r.points.push_back(static_cast<std::uint64_t>(p.MemDivider));

            double mult = -1;
            std::int32_t ldt = -1;
            std::int32_t ratio = -1;
            ChooseOperatingPoint(limits, htt, mult, ldt, ratio);
            r.points.push_back(Bits(mult));
            p.CPUClock = p.MemClock = p.LDTClock = 0;
            DeriveClocks(p);
            for (const double v : {p.LDTClock, p.CPUClock, p.MemClock}) {
                r.derived.push_back(Bits(v));
            }
            r.derived.push_back(static_cast<std::uint64_t>(p.MemDivider));
        }
    }
    TuningLimits odd = defaults;
    odd.HTTMin = 200.1;
    odd.HTTMax = 299.7;
    for (const std::int32_t width : {559, 1920, 7}) {
        for (std::int64_t x = 0; x < width; x += 37) {
            r.axis.push_back(Bits(ColumnToHTT(odd, x, width)));
        }
        std::vector<double> columns(64);
        ColumnsToHTT(odd, 3, 64, width, columns.data());
        for (const double v : columns) {
            r.axis.push_back(Bits(v));
        }
    }
    for (const char* text :
         {"0.1", "2400", "266.66666666666666", "1e-320", "2.2250738585072011e-308",
          "1.00000000000000011102230246251565404236316680908203125", "9007199254740993",
          "4.9406564584124654e-324", "999.9999999", "1.7976931348623157e308", "0.3"}) {
        double value = 0;
        r.numbers.push_back(TextToNumber(text, value) ? Bits(value) : 0xBAD);
    }
    for (const double v : {241.66666666666666, 2002.5, 0.05, 1e-5, 2250.0, 999.95, 1e22}) {
        r.texts.push_back(FormatFixed(v, 5, 1, "."));
        r.texts.push_back(FormatGeneral(v, 15, "."));
    }
    FieldTexts texts = InitialFieldTexts();
    for (const char* maxMult : {"10.25", "10.75", "10.3", "0.1"}) {
        texts[static_cast<int>(Field::MaxMult)] = maxMult;
        TuningLimits limits;
        const SettingsPassResult pass = RunSettingsPass(texts, limits);
        r.texts.push_back(pass.maxMultText + " " + std::to_string(limits.MaxMultHalves));
        for (const std::string& t : EscapeTexts(limits)) {
            r.texts.push_back(t);
        }
    }
    struct Chart {
        std::int32_t width;
        std::int32_t height;
        TuningLimits limits;
    };
    for (const Chart& c : {Chart{559, 424, defaults}, Chart{1920, 1080, defaults},
                           Chart{301, 200, odd}, Chart{640, 480, EveryRatio()}}) {
        Raster raster(c.width, c.height);
        DrawChart(raster, c.width, c.height, c.limits, pool);
        r.charts.emplace_back(raster.Pixels(),
                              raster.Pixels() + static_cast<std::size_t>(c.width) * c.height);
    }
    return r;
}

template <class T> std::size_t Differences(const std::vector<T>& a, const std::vector<T>& b) {
    std::size_t count = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        count += a[i] != b[i];
    }
    return count;
}

class ArithmeticGuardTest : public ::testing::Test {
  protected:
    void TearDown() override {
        SetModesEverywhere(pool_, Default);
        ResetEnabledFlags();
    }

    Workers pool_{3};
};

TEST_F(ArithmeticGuardTest, HostileModesGiveTheSameBits) {
    SetModesEverywhere(pool_, Default);
    const Results expected = Compute(pool_);
    for (const Modes& modes : Hostile) {
        SCOPED_TRACE(modes.name);
        SetModesEverywhere(pool_, modes);
        const Results got = Compute(pool_);
        // The core put back what it found, on the caller's thread and on the pool's.
        EXPECT_EQ(CurrentModes().x87, modes.x87);
        EXPECT_EQ(ModesEverywhere(pool_), std::set<std::uint16_t>{modes.x87});
        SetModesEverywhere(pool_, Default);

        EXPECT_EQ(Differences(got.points, expected.points), 0u) << "operating points";
        EXPECT_EQ(Differences(got.derived, expected.derived), 0u) << "DeriveClocks";
        EXPECT_EQ(Differences(got.axis, expected.axis), 0u) << "column axis";
        EXPECT_EQ(Differences(got.numbers, expected.numbers), 0u) << "TextToNumber";
        EXPECT_EQ(Differences(got.texts, expected.texts), 0u) << "number texts";
        ASSERT_EQ(got.charts.size(), expected.charts.size());
        for (std::size_t i = 0; i < got.charts.size(); ++i) {
            EXPECT_EQ(Differences(got.charts[i], expected.charts[i]), 0u)
                << "pixels of chart " << i;
        }
    }
}

// An exception that the caller has unmasked must not trap later because the core's arithmetic
// raised its flag (every inexact operation does): the core masks exceptions while it computes
// and clears the flags before it hands an unmasked control word back.
TEST_F(ArithmeticGuardTest, UnmaskedExceptionsDoNotTrapAfterwards) {
    const Modes unmasked{"the precision exception unmasked", 0x035F};
    SetModesEverywhere(pool_, unmasked);
    Raster raster(97, 61);
    DrawChart(raster, 97, 61, DefaultTuningLimits(), pool_);
    double value = 0;
    EXPECT_TRUE(TextToNumber("0.1", value));
    // The caller's next x87 instruction would trap on a pending unmasked flag.
    volatile long double third = 1.0L;
    third = third + 1.0L;
    SetModesEverywhere(pool_, Default);
    EXPECT_EQ(value, 0.1);
}

} // namespace
} // namespace ratiowise
