// The operating-point choice, the derived clocks, the readout texts and the chart on arbitrary
// limits (any finite double: equal and inverted pairs included), flag sets and small rasters.
#include "FuzzCheck.h"
#include "chart/Chart.h"
#include "chart/Raster.h"
#include "model/FrequencyModel.h"
#include "text/Readout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <set>

using namespace ratiowise;

namespace {

// The leading bool picks the source. On the bit-pattern path NaN and infinity become 0.0, so every
// limit built from this is finite. Exhausted input reads as false and then zero bits, which also
// gives 0.0.
double AnyFinite(FuzzedDataProvider& in) {
    // Mostly plausible clocks, sometimes any bit pattern that is a finite double.
    if (in.ConsumeBool()) {
        return in.ConsumeFloatingPointInRange<double>(-5000.0, 5000.0);
    }
    const auto bits = in.ConsumeIntegral<std::uint64_t>();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

// One input drives the model, the readout and the chart in turn, all from the same limits and the
// global enabled flags. The order of the Consume calls fixes how input bytes map to values, so
// reordering them changes what a saved input means.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    TuningLimits limits;
    limits.CPUMax = AnyFinite(in);
    // Two independent draws would hardly ever be equal, so a bool copies the maximum to reach the
    // zero-width range. Separate draws may also come out inverted.
    limits.CPUMin = in.ConsumeBool() ? limits.CPUMax : AnyFinite(in);
    limits.MemMax = AnyFinite(in);
    limits.MemMin = in.ConsumeBool() ? limits.MemMax : AnyFinite(in);
    limits.LDTMax = AnyFinite(in);
    limits.LDTMin = AnyFinite(in);
    limits.MaxMultHalves = in.ConsumeIntegral<std::int32_t>();
    limits.HTTMin = AnyFinite(in);
    limits.HTTMax = in.ConsumeBool() ? limits.HTTMin : AnyFinite(in);
    limits.CPUGMin = AnyFinite(in);
    limits.MemGMin = AnyFinite(in);
    limits.LDTGMin = AnyFinite(in);
    const auto ratios = in.ConsumeIntegral<std::uint8_t>();
    const auto ldts = in.ConsumeIntegral<std::uint8_t>();
    for (int k = 0; k < RatioCount; ++k) {
        // Bit k enables ratio k: 0x05 enables 0 and 2. Every entry is overwritten, so no flag
        // carries over from the previous input.
        RatioEnabled[k] = (ratios >> k) & 1;
    }
    for (int k = 0; k < LDTMultCount; ++k) {
        LDTMultEnabled[k] = (ldts >> k) & 1;
    }
    const auto width = in.ConsumeIntegralInRange<std::int32_t>(-2, 64);
    const auto x = in.ConsumeIntegralInRange<std::int64_t>(-100, 100);

    const OperatingPoint p = OperatingPointAt(limits, ColumnToHTT(limits, x, width));
    FUZZ_CHECK(p.LDTIndex >= -1 && p.LDTIndex < LDTMultCount);
    FUZZ_CHECK(p.RatioIndex >= -1 && p.RatioIndex < RatioCount);
    // An index of -1 means no choice, and it short-circuits before the flag array is indexed.
    FUZZ_CHECK(p.LDTIndex == -1 || LDTMultEnabled[p.LDTIndex] != 0);
    FUZZ_CHECK(p.RatioIndex == -1 || RatioEnabled[p.RatioIndex] != 0);
    if (p.RatioIndex != -1) {
        FUZZ_CHECK(p.CPUMult >= 0.5 && p.CPUMult <= 25.0);
        // The limit counts half steps: 21 allows multipliers up to 10.5, and below 1 no ratio may
        // be chosen at all.
        FUZZ_CHECK(p.CPUMult * 2 <= limits.MaxMultHalves);
        FUZZ_CHECK(p.MemDivider >= 1 && p.MemDivider <= 50);
    }
    // Only NaN is ruled out; limits of huge magnitude may still give infinite clocks.
    FUZZ_CHECK(!std::isnan(p.CPUClock) && !std::isnan(p.MemClock) && !std::isnan(p.LDTClock));
    const ReadoutTexts t = ReadoutAt(limits, x, width, ".");
    FUZZ_CHECK(t.lblHTT.rfind("HTT = ", 0) == 0 && t.lblMem.back() == ')');

    // The chart paints every pixel of a raster at least 2 wide, and only in the colours it
    // knows: the four column colours, their twelve marks and the three curves.
    const auto rasterWidth = in.ConsumeIntegralInRange<std::int32_t>(-1, 40);
    const auto rasterHeight = in.ConsumeIntegralInRange<std::int32_t>(-1, 40);
    Raster raster(rasterWidth, rasterHeight);
    // This fill has three different colour channels, while greys blended with a single-channel
    // curve keep two equal, so an unpainted pixel cannot pass as a known colour.
    std::fill(raster.Pixels(), raster.Pixels() + std::int64_t{raster.Width()} * raster.Height(),
              0x12345678u);
    DrawChart(raster, rasterWidth, rasterHeight, limits);
    // Built once and kept across inputs; the set absorbs the curves inserted again for each column
    // colour.
    static const std::set<TColor> known = [] {
        std::set<TColor> colors;
        for (const TColor column : {clWhite, clSilver, BlendColor(clWhite, clBlack, 0.1),
                                    BlendColor(clSilver, clBlack, 0.1)}) {
            colors.insert(column);
            for (const TColor curve : {clRed, clGreen, clBlue}) {
                colors.insert(BlendColor(column, curve, 0.25));
                colors.insert(curve);
            }
        }
        return colors;
    }();
    for (std::int32_t row = 0; row < raster.Height(); ++row) {
        for (std::int32_t col = 0; col < raster.Width(); ++col) {
            // Narrower rasters are still drawn, but their colours go unchecked.
            if (raster.Width() >= 2) {
                FUZZ_CHECK(known.count(raster.PixelAt(col, row)) == 1);
            }
        }
    }
    return 0;
}
