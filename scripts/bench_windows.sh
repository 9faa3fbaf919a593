#!/usr/bin/env bash
# The chart of the Windows build under wine against the native Linux chart, measured in one run:
# both builds of ratiowise_chart_timing (Release: build-bench/ and build-bench-windows/), run in
# turn, native first, ROUNDS times, each printing the median of CALLS DrawChart calls at
# WIDTH x HEIGHT with the default settings. Prints each round, the medians of the rounds and
# the ratio wine / native (the target: at most 1.5 at 1920 x 1080).
#   scripts/bench_windows.sh [ROUNDS [WIDTH HEIGHT [CALLS]]]     (5, 1920 1080, 2000)
# RATIOWISE_BENCH_MAIN_CPU (default 1) is the processor the calling thread is kept on, on both
# sides. The load average is printed beside every round: on a busy machine the figures mean
# little.
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$(pwd)
ROUNDS=${1:-5}
WIDTH=${2:-1920}
HEIGHT=${3:-1080}
CALLS=${4:-2000}
export RATIOWISE_BENCH_MAIN_CPU=${RATIOWISE_BENCH_MAIN_CPU:-1}
NATIVE=${RATIOWISE_BENCH_DIR:-$ROOT/build-bench}
WINDOWS=${RATIOWISE_BENCH_WINDOWS_DIR:-$ROOT/build-bench-windows}

cmake --preset bench -B "$NATIVE" >/dev/null
cmake --build "$NATIVE" -j2 --target ratiowise_chart_timing
cmake --preset bench-windows -B "$WINDOWS" >/dev/null
cmake --build "$WINDOWS" -j2 --target ratiowise_chart_timing

wine_run=("$ROOT/cmake/toolchains/wine-run.sh" "$WINDOWS/wineprefix")
# wine's own start (and the prefix, made on first use) stays out of the figures: a server kept
# for the run, and one untimed start.
"${wine_run[@]}" --server 120
"${wine_run[@]}" "$WINDOWS/bin/ratiowise_chart_timing.exe" 1 1 1 >/dev/null

median_of() { sed -n 's/.*median \([0-9.]*\) ms.*/\1/p'; }
native=()
windows=()
for ((i = 1; i <= ROUNDS; i++)); do
    load=$(cut -d' ' -f1 /proc/loadavg)
    n=$("$NATIVE/bin/ratiowise_chart_timing" "$WIDTH" "$HEIGHT" "$CALLS")
    w=$("${wine_run[@]}" "$WINDOWS/bin/ratiowise_chart_timing.exe" "$WIDTH" "$HEIGHT" "$CALLS")
    echo "round $i (load average $load): native: $n"
    echo "round $i                      wine:   $w"
    native+=("$(median_of <<<"$n")")
    windows+=("$(median_of <<<"$w")")
done
"${wine_run[@]}" --stop || true

python3 - "${native[*]}" "${windows[*]}" "$WIDTH" "$HEIGHT" <<'PY'
import statistics, sys
native = [float(v) for v in sys.argv[1].split()]
windows = [float(v) for v in sys.argv[2].split()]
ratios = [w / n for n, w in zip(native, windows)]
print(f"\nDrawChart {sys.argv[3]}x{sys.argv[4]} defaults, median of the rounds' medians:")
print(f"  native Linux    {statistics.median(native):.4f} ms   rounds: "
      + " ".join(f"{v:.4f}" for v in native))
print(f"  Windows (wine)  {statistics.median(windows):.4f} ms   rounds: "
      + " ".join(f"{v:.4f}" for v in windows))
print(f"  wine / native   {statistics.median(ratios):.3f} (target <= 1.5)   rounds: "
      + " ".join(f"{r:.3f}" for r in ratios))
PY
