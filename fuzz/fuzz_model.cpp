// The operating-point choice, the derived clocks and the readout texts on arbitrary limits (any
// finite double: equal and inverted pairs included) and flag sets.
#include "FuzzCheck.h"
#include "model/FrequencyModel.h"
#include "text/Readout.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

using namespace ratiowise;

namespace {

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    TuningLimits limits;
    limits.CPUMax = AnyFinite(in);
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
    FUZZ_CHECK(p.LDTIndex == -1 || LDTMultEnabled[p.LDTIndex] != 0);
    FUZZ_CHECK(p.RatioIndex == -1 || RatioEnabled[p.RatioIndex] != 0);
    if (p.RatioIndex != -1) {
        FUZZ_CHECK(p.CPUMult >= 0.5 && p.CPUMult <= 25.0);
        FUZZ_CHECK(p.CPUMult * 2 <= limits.MaxMultHalves);
        FUZZ_CHECK(p.MemDivider >= 1 && p.MemDivider <= 50);
    }
    FUZZ_CHECK(!std::isnan(p.CPUClock) && !std::isnan(p.MemClock) && !std::isnan(p.LDTClock));
    const ReadoutTexts t = ReadoutAt(limits, x, width, ".");
    FUZZ_CHECK(t.lblHTT.rfind("HTT = ", 0) == 0 && t.lblMem.back() == ')');
    return 0;
}
