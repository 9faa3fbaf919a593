#!/usr/bin/env bash
# Runs two builds of ratiowise_bench alternately (A, B, A, B, ...) with the main thread pinned,
# and prints the medians of the chart, floor and choice benchmarks side by side with the
# targets' ratios of each build.
#   scripts/bench_compare.sh OLD_BUILD_DIR NEW_BUILD_DIR [RUNS]
# Each build dir must hold bin/ratiowise_bench built as scripts/bench.sh builds it: from a tree
# with CMakePresets.json, `cmake --preset bench -B DIR && cmake --build DIR --target
# ratiowise_bench`; from an older tree, cmake -DCMAKE_BUILD_TYPE=Release
# -DRATIOWISE_BUILD_BENCH=ON -DRATIOWISE_BUILD_TESTS=OFF -DRATIOWISE_BUILD_GUI=OFF
# -DRATIOWISE_WERROR=ON. RUNS (default 3) runs of each; every run is five repetitions, of which
# Google Benchmark reports the median. RATIOWISE_BENCH_MAIN_CPU (default 1) is the processor
# the main thread is kept on; BENCH_FILTER overrides the benchmarks run. The load average is
# printed beside every run: on a busy machine the comparison means little.
set -euo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 OLD_BUILD_DIR NEW_BUILD_DIR [RUNS]" >&2
    exit 2
fi
OLD=$1
NEW=$2
RUNS=${3:-3}
CPU=${RATIOWISE_BENCH_MAIN_CPU:-1}
FILTER=${BENCH_FILTER:-'DrawChart/(shipped|one-thread)|Fill|Choose'}
for dir in "$OLD" "$NEW"; do
    [[ -x $dir/bin/ratiowise_bench ]] || { echo "no $dir/bin/ratiowise_bench" >&2; exit 2; }
done
OUT=$(mktemp -d /tmp/bench-alternate.XXXXXX)
echo "results in $OUT; main thread on processor $CPU; $RUNS runs each"

for ((i = 1; i <= RUNS; i++)); do
    for side in old new; do
        dir=$OLD
        [[ $side == new ]] && dir=$NEW
        before=$(cut -d' ' -f1 /proc/loadavg)
        RATIOWISE_BENCH_MAIN_CPU=$CPU "$dir/bin/ratiowise_bench" --benchmark_filter="$FILTER" \
            --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
            --benchmark_out="$OUT/$side-$i.json" --benchmark_out_format=json >/dev/null
        after=$(cut -d' ' -f1 /proc/loadavg)
        echo "$side run $i: load average $before before, $after after"
        echo "$side $i $before $after" >>"$OUT/load.txt"
    done
done

python3 - "$OUT" "$RUNS" <<'PY'
import json, statistics, sys
out, runs = sys.argv[1], int(sys.argv[2])
UNIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

def medians(path):
    with open(path) as f:
        data = json.load(f)
    return {b["run_name"]: b["real_time"] * UNIT[b.get("time_unit", "ns")]
            for b in data["benchmarks"]
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median"}

sides = {s: [medians(f"{out}/{s}-{i}.json") for i in range(1, runs + 1)] for s in ("old", "new")}
names = list(sides["old"][0])
width = max(len(n) for n in names)
print(f"\nmedian wall-clock ms over {runs} runs (each run's figure is its median of 5)")
print(f"{'benchmark':<{width}}  {'old':>9}  {'new':>9}  {'new/old':>7}   old runs | new runs")
for n in names:
    o = [r[n] for r in sides["old"] if n in r]
    w = [r[n] for r in sides["new"] if n in r]
    mo, mw = statistics.median(o), statistics.median(w)
    runs_text = " ".join(f"{v:.3f}" for v in o) + " | " + " ".join(f"{v:.3f}" for v in w)
    print(f"{n:<{width}}  {mo:>9.4f}  {mw:>9.4f}  {mw / mo:>7.3f}   {runs_text}")

ratios = [
    ("DrawChart / floor, 3840x2160 (<= 1.5)", "DrawChart/shipped/3840x2160/defaults", "Fill/3840x2160"),
    ("DrawChart / floor, 1920x1080 (<= 2)", "DrawChart/shipped/1920x1080/defaults", "Fill/1920x1080"),
    ("one thread / floor, 3840x2160", "DrawChart/one-thread/3840x2160/defaults", "Fill/3840x2160"),
    ("one thread / floor, 1920x1080", "DrawChart/one-thread/1920x1080/defaults", "Fill/1920x1080"),
    ("far rows / defaults, 3840x2160 (about 1)", "DrawChart/shipped/3840x2160/far-rows",
     "DrawChart/shipped/3840x2160/defaults"),
    ("Choose literal / shipped, every ratio (>= 5)", "Choose/literal/1", "Choose/shipped/1"),
    ("Choose literal / shipped, defaults (>= 3)", "Choose/literal/0", "Choose/shipped/0"),
]
print(f"\nratios, median over the runs of each run's ratio")
print(f"{'ratio':<46}  {'old':>6}  {'new':>6}   old runs | new runs")
for what, num, den in ratios:
    row = {}
    for s in ("old", "new"):
        row[s] = [r[num] / r[den] for r in sides[s] if num in r and den in r]
    if not row["old"] or not row["new"]:
        continue
    text = " ".join(f"{v:.2f}" for v in row["old"]) + " | " + " ".join(f"{v:.2f}" for v in row["new"])
    print(f"{what:<46}  {statistics.median(row['old']):>6.2f}  {statistics.median(row['new']):>6.2f}   {text}")
PY
