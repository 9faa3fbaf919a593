// Benchmarks: the operating-point choice, shipped against literal.
#include "model/FrequencyModel.h"
#include "oracle/LiteralModel.h"
#include "text/Settings.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace ratiowise;

void SetFlags(bool everyRatio) {
    std::copy(std::begin(DefaultRatioEnabled), std::end(DefaultRatioEnabled), RatioEnabled);
    std::copy(std::begin(DefaultLDTMultEnabled), std::end(DefaultLDTMultEnabled), LDTMultEnabled);
    if (everyRatio) {
        std::fill(std::begin(RatioEnabled), std::end(RatioEnabled), 1);
        std::fill(std::begin(LDTMultEnabled), std::end(LDTMultEnabled), 1);
    }
}

enum Case { Defaults = 0, EveryRatio = 1, WideRange = 2 };

TuningLimits LimitsFor(int c) {
    TuningLimits l = DefaultTuningLimits();
    SetFlags(c == EveryRatio);
    if (c == EveryRatio) {
        l.MaxMultHalves = 50;
    }
    if (c == WideRange) {
        l.HTTMin = 50;
        l.HTTMax = 1000;
    }
    return l;
}

// One call per column of a 1920-column chart over the case's HTT range.
template <bool Literal> void BM_Choose(benchmark::State& state) {
    const TuningLimits limits = LimitsFor(static_cast<int>(state.range(0)));
    constexpr int columns = 1920;
    for (auto _ : state) {
        for (int x = 0; x < columns; ++x) {
            const double htt = ColumnToHTT(limits, x, columns);
            OperatingPoint p = Literal ? oracle::OperatingPointAtLiteral(limits, htt)
                                       : OperatingPointAt(limits, htt);
            benchmark::DoNotOptimize(p);
        }
    }
    state.SetItemsProcessed(state.iterations() * columns);
    SetFlags(false);
}

BENCHMARK(BM_Choose<false>)->Name("Choose/shipped")->Arg(Defaults)->Arg(EveryRatio)->Arg(WideRange);
BENCHMARK(BM_Choose<true>)->Name("Choose/literal")->Arg(Defaults)->Arg(EveryRatio)->Arg(WideRange);

} // namespace

BENCHMARK_MAIN();
