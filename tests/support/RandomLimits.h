// Random tuning limits and flag sets for the differential tests of the fast paths: negative,
// equal and inverted pairs, extreme magnitudes, graph minimums a hair below their maximums,
// HTT ranges of a few doubles or falling from left to right.
#pragma once

#include "model/FrequencyModel.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

namespace ratiowise::testing {

class RandomLimits {
  public:
    explicit RandomLimits(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t Next() { return rng_(); }
    std::uint64_t Pick(std::uint64_t n) { return rng_() % n; }
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(rng_); }

    // Mostly clocks of plausible size, sometimes small integers (equal pairs, ties), sometimes
    // any finite double or any magnitude.
    double Value(double scale) {
        switch (Pick(10)) {
        case 0:
            return static_cast<double>(Pick(21)) - 10.0;
        case 1:
            return AnyFinite();
        case 2:
            return std::ldexp(Uniform(-1, 1), static_cast<int>(Pick(2070)) - 1047);
        default:
            return Uniform(-0.2, 1.2) * scale;
        }
    }

    double AnyFinite() {
        for (;;) {
            const std::uint64_t bits = rng_();
            double v = 0;
            std::memcpy(&v, &bits, sizeof v);
            if (std::isfinite(v)) {
                return v;
            }
        }
    }

    // A few representable steps away from `v`, up or down.
    double Ulps(double v, int steps) {
        const double toward = steps > 0 ? std::numeric_limits<double>::infinity()
                                        : -std::numeric_limits<double>::infinity();
        for (int i = 0; i < std::abs(steps); ++i) {
            v = std::nextafter(v, toward);
        }
        return v;
    }

    // The graph minimum of a curve: usually well below the maximum, sometimes equal to it (no
    // scale), a hair below it (rows at 1e9 and far beyond), far below it or above it.
    double GraphMinimum(double maximum, double scale) {
        switch (Pick(12)) {
        case 0:
            return maximum;
        case 1:
            return Ulps(maximum, -1 - static_cast<int>(Pick(4)));
        case 2:
            return maximum - std::abs(maximum) * 1e-10;
        case 3:
            return -1e300;
        case 4:
            return Value(scale);
        case 5:
            return -1.0;
        default:
            return maximum - Uniform(0.05, 0.6) * scale;
        }
    }

    TuningLimits Limits() {
        TuningLimits l;
        l.CPUMax = Value(3000);
        l.CPUMin = Pick(4) == 0 ? l.CPUMax : Value(3000);
        l.CPUGMin = GraphMinimum(l.CPUMax, 3000);
        l.MemMax = Value(300);
        l.MemMin = Pick(4) == 0 ? l.MemMax : Value(300);
        l.MemGMin = GraphMinimum(l.MemMax, 300);
        l.LDTMax = Value(1200);
        l.LDTMin = Pick(4) == 0 ? l.LDTMax : Value(1200);
        l.LDTGMin = GraphMinimum(l.LDTMax, 1200);
        const std::int32_t halves[] = {0,  1,  2,  20,         49,
                                       50, 51, -3, 2147483647, static_cast<std::int32_t>(Pick(60))};
        l.MaxMultHalves = halves[Pick(10)];
        l.HTTMin = Pick(3) == 0 ? Value(300) : Uniform(50, 350);
        switch (Pick(9)) {
        case 0:
            l.HTTMax = l.HTTMin; // every column at its own HTT, drawn at itself
            break;
        case 1:
            // A range of a few doubles: many columns share an HTT and are drawn away from
            // themselves, some to the right.
            l.HTTMax = Ulps(l.HTTMin, static_cast<int>(Pick(17)) - 8);
            break;
        case 2:
            l.HTTMax = l.HTTMin + Uniform(-1e-12, 1e-12) * std::abs(l.HTTMin);
            break;
        case 3:
            l.HTTMax = Value(300); // anything, inverted pairs included
            break;
        case 4:
            l.HTTMax = l.HTTMin - Uniform(1, 150); // falling from left to right
            break;
        case 5:
            // Steep: the clocks jump many rows from column to column, and the segments cover
            // much of each column.
            l.HTTMax = l.HTTMin + Uniform(300, 1500);
            break;
        default:
            l.HTTMax = l.HTTMin + Uniform(1, 150);
            break;
        }
        return l;
    }

    void Flags() {
        const std::uint64_t bits = rng_();
        for (int k = 0; k < RatioCount; ++k) {
            RatioEnabled[k] = (bits >> k) & 1;
        }
        for (int k = 0; k < LDTMultCount; ++k) {
            LDTMultEnabled[k] = (bits >> (8 + k)) & 1;
        }
    }

  private:
    std::mt19937_64 rng_;
};

} // namespace ratiowise::testing
