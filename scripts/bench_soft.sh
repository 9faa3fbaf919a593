#!/usr/bin/env bash
# The software extended type beside the x87 one: builds the `bench` and `bench-soft` presets
# (Release; build-bench/ and build-bench-soft/) and runs both in turn with the main thread
# pinned (scripts/bench_compare.sh), the chart, the floor and both choosers. In the printed
# table "old" is the x87 build and "new" the software one, so new/old is the software type's
# cost: the targets are at most 1.5 for DrawChart/shipped/1920x1080/defaults and at most 3 for
# Choose/shipped (1920 columns).
#   scripts/bench_soft.sh [RUNS]    RUNS (default 3) runs of each build
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$(pwd)
NATIVE=${RATIOWISE_BENCH_DIR:-$ROOT/build-bench}
SOFT=${RATIOWISE_BENCH_SOFT_DIR:-$ROOT/build-bench-soft}
cmake --preset bench -B "$NATIVE" >/dev/null
cmake --build "$NATIVE" -j2 --target ratiowise_bench
cmake --preset bench-soft -B "$SOFT" >/dev/null
cmake --build "$SOFT" -j2 --target ratiowise_bench
BENCH_FILTER=${BENCH_FILTER:-'DrawChart/(shipped|one-thread)|Fill|Choose'} \
    exec "$ROOT/scripts/bench_compare.sh" "$NATIVE" "$SOFT" "${1:-3}"
