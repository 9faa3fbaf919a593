// Tuning limits, flag sets and HTTs read from fuzz input, for the differential targets: mostly
// clocks of plausible size, and now and then small integers (equal pairs and ties), values a
// few representable steps from another setting, any magnitude or any finite double.
#pragma once

#include "model/FrequencyModel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>

namespace ratiowise::fuzz {

inline double AnyFinite(FuzzedDataProvider& in) {
    const auto bits = in.ConsumeIntegral<std::uint64_t>();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return std::isfinite(v) ? v : 0.0;
}

// A value on a scale of about `scale`.
inline double Value(FuzzedDataProvider& in, double scale) {
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
        return static_cast<double>(in.ConsumeIntegralInRange<int>(-10, 10));
    case 1:
        return AnyFinite(in);
    case 2:
        return std::ldexp(in.ConsumeFloatingPointInRange<double>(-1.0, 1.0),
                          in.ConsumeIntegralInRange<int>(-1074, 1023));
    default:
        return in.ConsumeFloatingPointInRange<double>(-0.2, 1.2) * scale;
    }
}

// A value near `other`: the same, a few representable steps away, or a value of its own.
inline double Near(FuzzedDataProvider& in, double other, double scale) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return other;
    case 1: {
        double v = other;
        const int steps = in.ConsumeIntegralInRange<int>(-4, 4);
        const double toward = steps > 0 ? std::numeric_limits<double>::infinity()
                                        : -std::numeric_limits<double>::infinity();
        for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
            v = std::nextafter(v, toward);
        }
        return std::isfinite(v) ? v : other;
    }
    default:
        return Value(in, scale);
    }
}

inline TuningLimits Limits(FuzzedDataProvider& in) {
    TuningLimits l;
    l.CPUMax = Value(in, 3000);
    l.CPUMin = Near(in, l.CPUMax, 3000);
    l.MemMax = Value(in, 300);
    l.MemMin = Near(in, l.MemMax, 300);
    l.LDTMax = Value(in, 1200);
    l.LDTMin = Near(in, l.LDTMax, 1200);
    l.MaxMultHalves = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int32_t>(-2, 60)
                                       : in.ConsumeIntegral<std::int32_t>();
    l.HTTMin = Value(in, 400);
    l.HTTMax = Near(in, l.HTTMin, 400);
    l.CPUGMin = Near(in, l.CPUMax, 3000);
    l.MemGMin = Near(in, l.MemMax, 300);
    l.LDTGMin = Near(in, l.LDTMax, 1200);
    return l;
}

// The enabled flags, any nonzero byte for enabled.
inline void Flags(FuzzedDataProvider& in) {
    const auto ratios = in.ConsumeIntegral<std::uint8_t>();
    const auto ldts = in.ConsumeIntegral<std::uint8_t>();
    const auto value = static_cast<unsigned char>(in.ConsumeBool() ? 1 : 0x80);
    for (int k = 0; k < RatioCount; ++k) {
        RatioEnabled[k] = ((ratios >> k) & 1) != 0 ? value : 0;
    }
    for (int k = 0; k < LDTMultCount; ++k) {
        LDTMultEnabled[k] = ((ldts >> k) & 1) != 0 ? value : 0;
    }
}

} // namespace ratiowise::fuzz
