// A plain timing of DrawChart, for builds that have no Google Benchmark (the Windows one under
// wine) and for the native build beside it: the chart with the default settings drawn many
// times at one size, each call timed alone, and the median printed.
//
//   ratiowise_chart_timing [WIDTH HEIGHT [CALLS]]     (1920 1080 2000)
//
// prints one line: "DrawChart WIDTHxHEIGHT defaults: median M ms, fastest F ms, CALLS calls".
// RATIOWISE_BENCH_MAIN_CPU=n keeps the calling thread on processor n once the pool's threads
// have started, as scripts/bench.sh does with the benchmarks.
#include "chart/Chart.h"
#include "chart/Raster.h"
#include "chart/Workers.h"
#include "text/Settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#endif

namespace {

using namespace ratiowise;

bool PlaceMainThread() {
    const char* setting = std::getenv("RATIOWISE_BENCH_MAIN_CPU");
    if (setting == nullptr) {
        return true;
    }
    char* rest = nullptr;
    const long cpu = std::strtol(setting, &rest, 10);
    if (rest == setting || *rest != '\0' || cpu < 0 || cpu >= 64) {
        std::fprintf(stderr, "RATIOWISE_BENCH_MAIN_CPU: not a processor number: %s\n", setting);
        return false;
    }
    Workers::Shared(); // its threads start with the whole process's processors
#ifdef _WIN32
    const bool placed = SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << cpu) != 0;
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(static_cast<int>(cpu), &set);
    const bool placed = pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
#endif
    if (!placed) {
        std::fprintf(stderr, "RATIOWISE_BENCH_MAIN_CPU: cannot run on processor %ld\n", cpu);
    }
    return placed;
}

long Argument(char** argv, int index, int argc, long fallback) {
    return index < argc ? std::strtol(argv[index], nullptr, 10) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    const long width = Argument(argv, 1, argc, 1920);
    const long height = Argument(argv, 2, argc, 1080);
    const long calls = Argument(argv, 3, argc, 2000);
    if (width < 1 || height < 1 || width > 32768 || height > 32768 || calls < 1 ||
        calls > 1000000) {
        std::fprintf(stderr, "usage: ratiowise_chart_timing [WIDTH HEIGHT [CALLS]]\n");
        return 2;
    }
    if (!PlaceMainThread()) {
        return 2;
    }
    const TuningLimits limits = DefaultTuningLimits();
    Raster raster(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    const auto draw = [&] {
        DrawChart(raster, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                  limits);
    };
    // The pool's threads and the raster's pages are warm before the first timed call.
    for (long i = 0; i < std::min(calls, 50L); ++i) {
        draw();
    }
    std::vector<double> ms(static_cast<std::size_t>(calls));
    for (double& t : ms) {
        const auto start = std::chrono::steady_clock::now();
        draw();
        t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("DrawChart %ldx%ld defaults: median %.4f ms, fastest %.4f ms, %ld calls\n", width,
                height, ms[ms.size() / 2], ms.front(), calls);
    return 0;
}
