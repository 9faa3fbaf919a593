#!/usr/bin/env bash
# Ratiowise developer entry point. On a fresh Debian 12, as root or with sudo:
#   scripts/dev.sh run    install what is missing, build, start the program
#   scripts/dev.sh test   install what is missing, build, run every test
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
    locales clang-format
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
    ;;
*)
    echo "usage: scripts/dev.sh run|test" >&2
    exit 2
    ;;
esac
