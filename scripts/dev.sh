#!/usr/bin/env bash
# Ratiowise developer entry point. On a fresh Debian 12, as root or with sudo:
#   scripts/dev.sh run    install what is missing, build, start the program
#   scripts/dev.sh test   install what is missing, build, run every test (also under the
#                         sanitizers, and each fuzz target for RATIOWISE_FUZZ_SECONDS, 60)
#   scripts/dev.sh fuzz [SECONDS]   only the fuzz targets, for longer runs
#   scripts/dev.sh bench  install what is missing, then scripts/bench.sh: Release build, every
#                         benchmark, the figures and ratios, JSON, peak memory of the chart
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${RATIOWISE_BUILD_DIR:-$ROOT/build}
JOBS=$(nproc 2>/dev/null || echo 2)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "dev.sh: need root (or sudo) to install: $*" >&2
        exit 1
    fi
}

PACKAGES=(
    cmake make g++ pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
    qt6-base-dev
    xvfb xauth xdotool imagemagick fonts-liberation
    locales clang-format time
    clang libclang-rt-14-dev
)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "dev.sh: installing ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
            --no-install-recommends "${missing[@]}"
    fi
    # A German locale, so the tests can prove that numbers ignore the C library's locale.
    if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        as_root locale-gen >/dev/null
    fi
}

build() {
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRATIOWISE_WERROR=ON "$@"
    cmake --build "$BUILD" -j"$JOBS"
}

check_format() {
    local files
    files=$(git -C "$ROOT" ls-files '*.cpp' '*.h' 2>/dev/null || true)
    if [ -n "$files" ]; then
        (cd "$ROOT" && echo "$files" | xargs clang-format --dry-run --Werror)
        echo "clang-format: clean"
    fi
}

# AddressSanitizer + UndefinedBehaviorSanitizer build of the core, the CLI and the tests; any
# report stops the run.
sanitizer_tests() {
    cmake -S "$ROOT" -B "$BUILD-asan" -DCMAKE_BUILD_TYPE=Debug -DRATIOWISE_WERROR=ON \
        -DRATIOWISE_SANITIZE=ON -DRATIOWISE_BUILD_GUI=OFF
    cmake --build "$BUILD-asan" -j"$JOBS"
    ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir "$BUILD-asan" --output-on-failure -j"$JOBS"
}

# libFuzzer targets, each for a bounded time from the corpus kept in fuzz/corpus (new inputs go
# to a scratch copy, so the tree stays as it is).
fuzz() {
    local seconds=${1:-${RATIOWISE_FUZZ_SECONDS:-60}}
    CXX=clang++ cmake -S "$ROOT" -B "$BUILD-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DRATIOWISE_WERROR=ON -DRATIOWISE_FUZZ=ON -DRATIOWISE_BUILD_TESTS=OFF \
        -DRATIOWISE_BUILD_GUI=OFF
    cmake --build "$BUILD-fuzz" -j"$JOBS"
    local work="$BUILD-fuzz/work"
    for target in "$ROOT"/fuzz/corpus/*/; do
        target=$(basename "$target")
        mkdir -p "$work/$target" "$work/artifacts"
        echo "fuzz: $target for ${seconds}s"
        local status=0
        "$BUILD-fuzz/bin/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
            -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
            "$work/$target" "$ROOT/fuzz/corpus/$target" >"$work/$target.log" 2>&1 || status=$?
        grep -E '^(stat::number_of_executed_units|Done|SUMMARY)|check failed|ERROR' \
            "$work/$target.log" || true
        if [ "$status" -ne 0 ]; then
            tail -40 "$work/$target.log" >&2
            echo "fuzz: $target FAILED (inputs in $work/artifacts)" >&2
            return 1
        fi
    done
}

case "${1:-}" in
run)
    install_missing
    build
    shift
    if [ -x "$BUILD/bin/ratiowise" ]; then
        exec "$BUILD/bin/ratiowise" "$@"
    fi
    exec "$BUILD/bin/ratiowise-cli" point 250
    ;;
test)
    install_missing
    check_format
    build
    ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS"
    sanitizer_tests
    fuzz
    ;;
fuzz)
    install_missing
    fuzz "${2:-}"
    ;;
bench)
    install_missing
    shift
    exec "$ROOT/scripts/bench.sh" "$@"
    ;;
*)
    echo "usage: scripts/dev.sh run|test|bench|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
