#!/usr/bin/env bash
# Ratiowise benchmarks. Builds in Release (build-bench/), runs every benchmark in one process
# (five repetitions, medians), writes Google Benchmark's JSON, measures the peak memory of
# ratiowise-cli chart at 3840 x 2160 against 1 x 1, and prints the figures with the ratios of the
# performance targets. Needs libbenchmark-dev and GNU time (scripts/dev.sh bench installs them).
#   scripts/bench.sh [JSON]    JSON defaults to build-bench/bench.json; the ratios and memory
#                              figures go beside it, in bench-summary.json
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${RATIOWISE_BENCH_DIR:-$ROOT/build-bench}
JSON=${1:-$BUILD/bench.json}
SUMMARY="$(dirname "$JSON")/bench-summary.json"
JOBS=$(nproc 2>/dev/null || echo 2)
JOBS=$((JOBS > 2 ? 2 : JOBS))

# The bench preset of CMakePresets.json; -B keeps RATIOWISE_BENCH_DIR working.
cmake --preset bench -B "$BUILD" >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target ratiowise_bench ratiowise-cli

mkdir -p "$(dirname "$JSON")"
"$BUILD/bin/ratiowise_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$JSON" --benchmark_out_format=json

# Peak resident memory in KiB of one chart command, as GNU time reports it.
peak_kib() {
    local report
    report=$(/usr/bin/time -v "$BUILD/bin/ratiowise-cli" chart "$@" 2>&1 >/dev/null)
    awk -F': ' '/Maximum resident set size/ { print $2 }' <<<"$report"
}
small=$(peak_kib --width 1 --height 1 --out "$BUILD/chart-1x1.ppm")
big=$(peak_kib --width 3840 --height 2160 --out "$BUILD/chart-3840x2160.ppm")
rm -f "$BUILD/chart-1x1.ppm" "$BUILD/chart-3840x2160.ppm"

python3 "$ROOT/scripts/bench_ratios.py" "$JSON" --rss-small-kib "$small" --rss-big-kib "$big" \
    --summary "$SUMMARY"
echo "JSON: $JSON"
echo "summary: $SUMMARY"
