// Benchmarks: the operating-point choice and the chart, shipped against literal, and the floor
// that any renderer pays: filling the same raster with one colour; the spans of an HTT range
// against sampling it. scripts/bench.sh runs them all in one process and works out the ratios.
#include "chart/Chart.h"
#include "chart/Raster.h"
#include "chart/Workers.h"
#include "extended/ArithmeticGuard.h"
#include "model/FrequencyModel.h"
#include "reference/LiteralChart.h"
#include "reference/LiteralModel.h"
#include "text/Settings.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <vector>

namespace {

using namespace ratiowise;

void SetFlags(bool everyRatio) {
    ResetEnabledFlags();
    if (everyRatio) {
        std::fill(std::begin(RatioEnabled), std::end(RatioEnabled), 1);
        std::fill(std::begin(LDTMultEnabled), std::end(LDTMultEnabled), 1);
    }
}

// EveryRatio: every memory ratio and LDT multiplier enabled, multipliers up to 25.0.
// FarRows: graph minimums that put rows at about +-1e300 (saturated far outside the raster):
// the LDT scale a hair wide, the CPU scale reaching down to -1e300.
enum Case { Defaults = 0, EveryRatio = 1, WideRange = 2, FarRows = 3 };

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
    if (c == FarRows) {
        l.LDTGMin = l.LDTMax - 1e-9;
        l.CPUGMin = -1e300;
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
            OperatingPoint p = Literal ? reference::OperatingPointAtLiteral(limits, htt)
                                       : OperatingPointAt(limits, htt);
            benchmark::DoNotOptimize(p);
        }
    }
    state.SetItemsProcessed(state.iterations() * columns);
    SetFlags(false);
}

BENCHMARK(BM_Choose<false>)->Name("Choose/shipped")->Arg(Defaults)->Arg(EveryRatio)->Arg(WideRange);
BENCHMARK(BM_Choose<true>)->Name("Choose/literal")->Arg(Defaults)->Arg(EveryRatio)->Arg(WideRange);

// The spans of an HTT range, against sampling the same range at 10^6 points with the fast
// chooser (the winner carried as the hint, as the chart does): the defaults over their HTT
// range, and every ratio and multiplier (up to 25.0) enabled over HTT 1 to 1000.
enum SpansCase { SpansDefaults = 0, SpansEveryRatioWide = 1 };

TuningLimits SpansLimits(int c, double& from, double& to) {
    TuningLimits l = LimitsFor(c == SpansEveryRatioWide ? EveryRatio : Defaults);
    from = c == SpansEveryRatioWide ? 1.0 : l.HTTMin;
    to = c == SpansEveryRatioWide ? 1000.0 : l.HTTMax;
    return l;
}

void BM_Spans(benchmark::State& state) {
    double from = 0;
    double to = 0;
    const TuningLimits limits = SpansLimits(static_cast<int>(state.range(0)), from, to);
    std::vector<Span> spans;
    for (auto _ : state) {
        if (!CutIntoSpans(limits, from, to, spans)) {
            state.SkipWithError("refused");
            break;
        }
        benchmark::DoNotOptimize(spans.data());
    }
    state.counters["spans"] = static_cast<double>(spans.size());
    SetFlags(false);
}

void BM_SampleRange(benchmark::State& state) {
    double from = 0;
    double to = 0;
    const TuningLimits limits = SpansLimits(static_cast<int>(state.range(0)), from, to);
    constexpr int points = 1000000;
    for (auto _ : state) {
        const ArithmeticGuard guard;
        const OperatingPointChooser chooser(limits);
        Pair hint;
        for (int i = 0; i < points; ++i) {
            const double htt = from + (to - from) * (static_cast<double>(i) / (points - 1));
            std::int32_t ldt = NoIndex;
            std::int32_t ratio = NoIndex;
            benchmark::DoNotOptimize(chooser.Choose(htt, hint, ldt, ratio));
        }
    }
    state.SetItemsProcessed(state.iterations() * points);
    SetFlags(false);
}

BENCHMARK(BM_Spans)
    ->Name("Spans")
    ->Arg(SpansDefaults)
    ->Arg(SpansEveryRatioWide)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleRange)
    ->Name("SampleRange/1e6")
    ->Arg(SpansDefaults)
    ->Arg(SpansEveryRatioWide)
    ->Unit(benchmark::kMillisecond);

enum Renderer { Shipped, OneThread, Literal };

// The whole chart into a raster that lives across iterations, as the window's bitmap does:
// shipped (the program's pool of threads), shipped on the calling thread alone, or literal.
void DrawChartCase(benchmark::State& state, Renderer renderer, std::int32_t width,
                   std::int32_t height, int c) {
    const TuningLimits limits = LimitsFor(c);
    Raster raster(width, height);
    static Workers none(0);
    for (auto _ : state) {
        if (renderer == Literal) {
            reference::DrawChartLiteral(raster, width, height, limits);
        } else {
            DrawChart(raster, width, height, limits,
                      renderer == OneThread ? none : Workers::Shared());
        }
        benchmark::DoNotOptimize(raster.Pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{width} * height);
    SetFlags(false);
}

// The floor: the same raster filled with one colour, row after row.
void FillCase(benchmark::State& state, std::int32_t width, std::int32_t height) {
    Raster raster(width, height);
    const std::uint32_t word = PixelFromColor(clWhite);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (auto _ : state) {
        std::fill(raster.Pixels(), raster.Pixels() + count, word);
        benchmark::DoNotOptimize(raster.Pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{width} * height);
}

const char* CaseName(int c) {
    switch (c) {
    case EveryRatio:
        return "every-ratio";
    case FarRows:
        return "far-rows";
    default:
        return "defaults";
    }
}

// Names: DrawChart/shipped/3840x2160/defaults, Fill/3840x2160.
void RegisterChartBenchmarks() {
    struct Size {
        std::int32_t width, height;
    };
    const Size sizes[] = {{559, 424}, {1920, 1080}, {3840, 2160}};
    const struct {
        Size size;
        int c;
    } charts[] = {
        {sizes[0], Defaults},   {sizes[1], Defaults}, {sizes[2], Defaults},
        {sizes[2], EveryRatio}, {sizes[2], FarRows},
    };
    for (const Renderer renderer : {Shipped, OneThread, Literal}) {
        const char* rendererName =
            renderer == Shipped ? "shipped" : (renderer == OneThread ? "one-thread" : "literal");
        for (const auto& chart : charts) {
            if (renderer == OneThread && chart.c != Defaults) {
                continue;
            }
            const std::string name = std::string("DrawChart/") + rendererName + "/" +
                                     std::to_string(chart.size.width) + "x" +
                                     std::to_string(chart.size.height) + "/" + CaseName(chart.c);
            benchmark::RegisterBenchmark(name.c_str(), DrawChartCase, renderer, chart.size.width,
                                         chart.size.height, chart.c)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const Size& size : sizes) {
        const std::string name =
            "Fill/" + std::to_string(size.width) + "x" + std::to_string(size.height);
        benchmark::RegisterBenchmark(name.c_str(), FillCase, size.width, size.height)
            ->Unit(benchmark::kMillisecond);
    }
}

// RATIOWISE_BENCH_MAIN_CPU=n keeps the main thread (which fills the floor and draws the
// one-thread charts) on processor n once the pool's threads have started, and leaves those
// where the system puts them. On a machine whose processors write memory at different speeds,
// this measures the placements one by one. Returns false where the setting is not a processor.
bool PlaceMainThread() {
    const char* setting = std::getenv("RATIOWISE_BENCH_MAIN_CPU");
    if (setting == nullptr) {
        return true;
    }
    char* rest = nullptr;
    const long cpu = std::strtol(setting, &rest, 10);
    if (rest == setting || *rest != '\0' || cpu < 0 || cpu >= CPU_SETSIZE) {
        std::fprintf(stderr, "RATIOWISE_BENCH_MAIN_CPU: not a processor number: %s\n", setting);
        return false;
    }
    Workers::Shared(); // its threads start with the whole process's processors
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(static_cast<int>(cpu), &set);
    if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0) {
        std::fprintf(stderr, "RATIOWISE_BENCH_MAIN_CPU: cannot run on processor %ld\n", cpu);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!PlaceMainThread()) {
        return 1;
    }
    RegisterChartBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
