// Small charts against the literal chart: for arbitrary limits, flag sets and sizes (the chart's
// own and the raster's), on rasters holding the same garbage and the same pen, DrawChart with
// the shared threads, none or three leaves every pixel and the pen as the literal chart does.
#include "FuzzCheck.h"
#include "FuzzLimits.h"
#include "chart/Chart.h"
#include "chart/Raster.h"
#include "chart/Workers.h"
#include "model/FrequencyModel.h"
#include "reference/LiteralChart.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

using namespace ratiowise;

namespace {

Workers& PoolOf(int choice) {
    static Workers none(0);
    static Workers three(3);
    switch (choice) {
    case 0:
        return Workers::Shared();
    case 1:
        return none;
    default:
        return three;
    }
}

// The garbage the rasters start with: a small generator (splitmix64) from a seed in the input.
std::uint64_t Next(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const TuningLimits limits = fuzz::Limits(in);
    fuzz::Flags(in);
    const auto rasterWidth = in.ConsumeIntegralInRange<std::int32_t>(0, 40);
    const auto rasterHeight = in.ConsumeIntegralInRange<std::int32_t>(0, 40);
    const auto width =
        in.ConsumeBool() ? rasterWidth : in.ConsumeIntegralInRange<std::int32_t>(-2, 48);
    const auto height =
        in.ConsumeBool() ? rasterHeight : in.ConsumeIntegralInRange<std::int32_t>(-2, 48);
    Workers& workers = PoolOf(in.ConsumeIntegralInRange<int>(0, 2));
    std::uint64_t state = in.ConsumeIntegral<std::uint64_t>();

    Raster fast(rasterWidth, rasterHeight);
    Raster literal(rasterWidth, rasterHeight);
    const std::size_t count =
        static_cast<std::size_t>(fast.Width()) * static_cast<std::size_t>(fast.Height());
    for (std::size_t i = 0; i < count; ++i) {
        fast.Pixels()[i] = literal.Pixels()[i] = static_cast<std::uint32_t>(Next(state));
    }
    const auto penColor = static_cast<TColor>(Next(state));
    const auto penX = static_cast<std::int64_t>(Next(state) % 200) - 100;
    const auto penY = static_cast<std::int64_t>(Next(state) % 200) - 100;
    for (Raster* r : {&fast, &literal}) {
        r->SetPenColor(penColor);
        r->MoveTo(penX, penY);
    }

    DrawChart(fast, width, height, limits, workers);
    reference::DrawChartLiteral(literal, width, height, limits);

    FUZZ_CHECK(fast.PenColor() == literal.PenColor());
    FUZZ_CHECK(fast.PenX() == literal.PenX() && fast.PenY() == literal.PenY());
    for (std::size_t i = 0; i < count; ++i) {
        if (fast.Pixels()[i] != literal.Pixels()[i]) {
            std::fprintf(stderr,
                         "chart %d x %d on a raster %d x %d, %d threads: pixel (%zu, %zu) is "
                         "%08x, the literal chart's %08x\n",
                         width, height, rasterWidth, rasterHeight, workers.Threads(),
                         i % static_cast<std::size_t>(rasterWidth),
                         i / static_cast<std::size_t>(rasterWidth), fast.Pixels()[i],
                         literal.Pixels()[i]);
            FUZZ_CHECK(!"the chart differs from the literal one");
        }
    }
    return 0;
}
