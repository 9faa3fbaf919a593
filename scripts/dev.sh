#!/usr/bin/env bash
# Ratiowise developer entry point. On a fresh Debian 12, as root or with sudo:
#   scripts/dev.sh run    install what is missing, build, start the program
#   scripts/dev.sh test   install what is missing, build, run every test (also with the
#                         software extended type forced, the 64-bit ARM build's tests under
#                         qemu, the Windows build's under wine, the package test, the
#                         sanitizers, and each fuzz target for
#                         RATIOWISE_FUZZ_SECONDS, 60)
#   scripts/dev.sh web    install what is missing, build the web page into build-web/site and
#                         serve it at http://127.0.0.1:8000/ (port: RATIOWISE_WEB_PORT)
#   scripts/dev.sh windows         install what is missing, cross-build the Windows programs
#                                  (ratiowise.exe, ratiowise-cli.exe) and their packages
#                                  (ratiowise-windows-x64.zip, .msi) into build-windows
#   scripts/dev.sh package         build the Debian package, install it, try it, remove it
#   scripts/dev.sh fuzz [SECONDS]   only the fuzz targets, for longer runs
#   scripts/dev.sh bench  install what is missing, then scripts/bench.sh: Release build, every
#                         benchmark, the figures and ratios, JSON, peak memory of the chart
#   scripts/dev.sh packages COMMAND   print the packages that COMMAND installs
# Each command installs only the packages it needs; test installs them all.
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$(pwd)
# The configurations are the presets of CMakePresets.json (dev, asan, fuzz, bench, soft,
# aarch64), so `cmake --preset dev` by hand builds what this script builds. RATIOWISE_BUILD_DIR
# moves the trees (-B overrides a preset's directory): the other trees go beside it.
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

# The packages, in groups; each command installs the groups it needs (see the case below), and
# `scripts/dev.sh packages COMMAND` prints a command's list without installing anything.
# The native build (every native preset).
BUILD_PACKAGES=(cmake make g++)
# The command line, which writes PNG through libpng (every native build but the window alone).
CLI_PACKAGES=(libpng-dev)
# The Qt window and the faces it asks for.
WINDOW_PACKAGES=(qt6-base-dev fonts-liberation)
# The dev build's tests: GoogleTest, the window's under an X server of their own and through the
# accessibility bus, the format check, the locale check (locales), and pkg-config, which was on
# the one list this replaced although no build here requires it.
TEST_PACKAGES=(
    pkg-config libgtest-dev libgmock-dev python3
    xvfb xauth xdotool x11-utils imagemagick
    dbus at-spi2-core python3-pyatspi
    locales clang-format
)
# The Debian package: the manual page, CPack's tools and the validators.
PACKAGE_PACKAGES=(help2man dpkg-dev file desktop-file-utils appstream man-db)
# The benchmarks and their peak memory (GNU time).
BENCH_PACKAGES=(libbenchmark-dev time python3)
# The libFuzzer targets.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The 64-bit ARM build and qemu; its libraries come from Debian's arm64 architecture
# (multiarch, added when one of them is missing).
ARM_PACKAGES=(g++-aarch64-linux-gnu qemu-user libgtest-dev:arm64 libpng-dev:arm64 zlib1g-dev:arm64)
# The web page: Debian's emscripten, GoogleTest's sources (the tree configures the core's tests),
# Node.js and Python (the tests' runner and the page's server).
WEB_PACKAGES=(cmake make emscripten googletest nodejs python3)
# The page's tests in headless Chromium, and the single-file page's in headless firefox-esr.
WEB_TEST_PACKAGES=(chromium chromium-driver python3-selenium firefox-esr)
# The Windows cross build: mingw-w64 (posix threads), GoogleTest's sources, wine, Python (the
# icon) and the installer's builder (msitools, wixl).
WINDOWS_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix googletest python3 wine wine64 msitools wixl)
# The Windows build's tests: wine's fonts and the clipboard reader of the window's test.
WINDOWS_TEST_PACKAGES=(fonts-wine xclip)

# The packages of a command, each once.
packages_for() {
    local list=()
    case "$1" in
    run) list=("${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}") ;;
    web) list=("${WEB_PACKAGES[@]}") ;;
    windows) list=("${WINDOWS_PACKAGES[@]}") ;;
    package)
        list=("${BUILD_PACKAGES[@]}" "${CLI_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}"
            "${PACKAGE_PACKAGES[@]}")
        ;;
    bench) list=("${BUILD_PACKAGES[@]}" "${CLI_PACKAGES[@]}" "${BENCH_PACKAGES[@]}") ;;
    fuzz) list=("${BUILD_PACKAGES[@]}" "${CLI_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}") ;;
    test)
        list=("${BUILD_PACKAGES[@]}" "${CLI_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}"
            "${TEST_PACKAGES[@]}"
            "${PACKAGE_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
            "${ARM_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
            "${WINDOWS_PACKAGES[@]}" "${WINDOWS_TEST_PACKAGES[@]}")
        ;;
    *)
        echo "dev.sh: no package list for '$1'" >&2
        return 2
        ;;
    esac
    printf '%s\n' "${list[@]}" | awk '!seen[$0]++'
}

# Installs the packages of a command that are not installed yet.
install_missing() {
    local wanted missing=()
    wanted=$(packages_for "$1")
    for p in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "dev.sh: installing ${missing[*]}"
        if printf '%s\n' "${missing[@]}" | grep -q ':arm64$' &&
            ! dpkg --print-foreign-architectures | grep -qx arm64; then
            as_root dpkg --add-architecture arm64
        fi
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
            --no-install-recommends "${missing[@]}"
    fi
}

# What the tests need of the system besides packages.
test_setup() {
    # The name localhost, which chromedriver and Chromium use to reach each other: a minimal
    # system (a debootstrap root) may have no /etc/hosts at all.
    if ! getent hosts localhost >/dev/null 2>&1; then
        echo "dev.sh: adding localhost to /etc/hosts"
        printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' |
            as_root tee -a /etc/hosts >/dev/null
    fi
    # A German locale, so the tests can prove that numbers ignore the C library's locale.
    if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        as_root locale-gen >/dev/null
    fi
}

build() {
    cmake --preset dev -B "$BUILD" "$@"
    cmake --build "$BUILD" -j"$JOBS"
}

# Every C++ file of the project: the ones git tracks, or, where the tree is no git checkout or
# git is not installed, the sources below the project's own folders (never a build tree).
check_format() {
    local files
    files=$(git -C "$ROOT" ls-files '*.cpp' '*.h' 2>/dev/null || true)
    if [ -z "$files" ]; then
        files=$(cd "$ROOT" && find src tests fuzz bench -name '*.cpp' -o -name '*.h' | sort)
    fi
    [ -n "$files" ] || { echo "clang-format: no C++ files found" >&2; return 1; }
    (cd "$ROOT" && echo "$files" | xargs clang-format --dry-run --Werror)
    echo "clang-format: clean ($(echo "$files" | wc -l) files)"
}

# The Debian package as a user gets it: CPack builds it, the desktop entry and the AppStream
# metainfo pass their validators, apt-get installs it with its dependencies from Debian, both
# programs run from the PATH with their manual page and icon in place, and apt-get removes it
# again without a trace. It installs system-wide, so it runs here rather than under CTest; on a
# machine where a ratiowise package is already installed it leaves that alone (CI: fails).
package_test() (
    set -euo pipefail
    fail() {
        echo "package test: FAILED: $*" >&2
        exit 1
    }
    local app_id=org.ratiowise.Ratiowise
    local version
    version=$(sed -n 's/^project(Ratiowise VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
    local deb="$BUILD/ratiowise_${version}_amd64.deb"

    desktop-file-validate "$ROOT/data/$app_id.desktop" || fail "desktop entry"
    appstreamcli validate --no-net "$ROOT/data/$app_id.metainfo.xml" || fail "metainfo"

    rm -f "$BUILD"/ratiowise_*.deb
    (cd "$BUILD" && cpack -G DEB) >"$BUILD/cpack.log" 2>&1 || {
        cat "$BUILD/cpack.log" >&2
        fail "cpack -G DEB"
    }
    [ -f "$deb" ] || fail "no $deb"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
    # The font that the windows substitute, besides the libraries that dpkg-shlibdeps found.
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "$depends" | grep -Eq '(^|, )fonts-liberation(,|$| )' || fail "Depends lacks fonts-liberation: $depends"
    echo "$depends" | grep -q 'libqt6widgets6' || fail "Depends lacks the Qt libraries: $depends"

    if dpkg-query -W -f='${Status}' ratiowise 2>/dev/null | grep -q "install ok installed"; then
        if [ -n "${CI:-}" ]; then
            fail "a ratiowise package is already installed"
        fi
        echo "package test: skipped, a ratiowise package is installed here (remove it to run)"
        return 0
    fi

    trap 'as_root apt-get remove -y -qq ratiowise >/dev/null 2>&1 || true' EXIT
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "$deb" >"$BUILD/apt-install.log" 2>&1 || {
        cat "$BUILD/apt-install.log" >&2
        fail "apt-get install $deb"
    }
    dpkg-query -W -f='${Status} ${Version}' ratiowise | grep -q "install ok installed $version" ||
        fail "not installed as version $version"
    hash -r
    [ "$(command -v ratiowise)" = /usr/bin/ratiowise ] || fail "ratiowise is not on the PATH"
    [ "$(command -v ratiowise-cli)" = /usr/bin/ratiowise-cli ] || fail "ratiowise-cli not on the PATH"
    [ "$(ratiowise-cli --version)" = "ratiowise-cli $version" ] || fail "ratiowise-cli --version"
    local point
    point=$(ratiowise-cli point 250) || fail "ratiowise-cli point 250"
    [ "$point" = "$("$BUILD/bin/ratiowise-cli" point 250)" ] || fail "ratiowise-cli point 250: $point"
    echo "$point" | grep -q '^HTT = 250.0  LDT = 1000.0 (multiplier 4.0)' ||
        fail "ratiowise-cli point 250: $point"
    # The window program starts from the package (the offscreen platform needs no display) and
    # runs until it is stopped.
    local status=0
    QT_QPA_PLATFORM=offscreen timeout 3 ratiowise >/dev/null 2>&1 || status=$?
    [ "$status" = 124 ] || fail "ratiowise ended with status $status instead of running"

    dpkg -L ratiowise | grep -qx /usr/share/man/man1/ratiowise-cli.1.gz || fail "no manual page"
    if command -v man >/dev/null 2>&1; then
        [ "$(man -w ratiowise-cli)" = /usr/share/man/man1/ratiowise-cli.1.gz ] ||
            fail "man -w ratiowise-cli"
    fi
    local installed=(
        "/usr/share/applications/$app_id.desktop"
        "/usr/share/metainfo/$app_id.metainfo.xml"
        "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
        /usr/share/doc/ratiowise/README.md
        /usr/share/doc/ratiowise/screenshot.png
    )
    local size
    for size in 16 22 24 32 48 64 128 256; do
        installed+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
    done
    local file
    for file in "${installed[@]}"; do
        [ -f "$file" ] || fail "$file is not installed"
    done
    desktop-file-validate "/usr/share/applications/$app_id.desktop" || fail "installed entry"
    appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
        fail "installed metainfo"

    as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q ratiowise \
        >"$BUILD/apt-remove.log" 2>&1 || {
        cat "$BUILD/apt-remove.log" >&2
        fail "apt-get remove ratiowise"
    }
    trap - EXIT
    hash -r
    if dpkg-query -W -f='${Status}' ratiowise 2>/dev/null | grep -q "install ok installed"; then
        fail "still installed after apt-get remove"
    fi
    ! command -v ratiowise >/dev/null 2>&1 || fail "ratiowise is still on the PATH"
    ! command -v ratiowise-cli >/dev/null 2>&1 || fail "ratiowise-cli is still on the PATH"
    for file in "${installed[@]}" /usr/share/man/man1/ratiowise-cli.1.gz; do
        [ ! -e "$file" ] || fail "$file is left after apt-get remove"
    done
    echo "package test: $(basename "$deb") built, validated, installed, run and removed"
)

# AddressSanitizer + UndefinedBehaviorSanitizer build of the core, the CLI and the tests; any
# report stops the run.
sanitizer_tests() {
    cmake --preset asan -B "$BUILD-asan"
    cmake --build "$BUILD-asan" -j"$JOBS"
    ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir "$BUILD-asan" --output-on-failure -j"$JOBS"
}

# The core, the command line and their tests with the software extended type forced on x86:
# every test that compares with the literal definitions then proves the software type inside
# the program's own code paths.
soft_extended_tests() {
    cmake --preset soft -B "$BUILD-soft"
    cmake --build "$BUILD-soft" -j"$JOBS"
    ctest --test-dir "$BUILD-soft" --output-on-failure -j"$JOBS"
}

# The core, the CLI and their tests cross-built for 64-bit ARM and run under qemu-aarch64; the
# tree's CTest also compares its ratiowise-cli with the native one in $BUILD byte for byte.
aarch64_tests() {
    cmake --preset aarch64 -B "$BUILD-aarch64" -DRATIOWISE_NATIVE_CLI="$BUILD/bin/ratiowise-cli"
    cmake --build "$BUILD-aarch64" -j"$JOBS"
    ctest --test-dir "$BUILD-aarch64" --output-on-failure -j"$JOBS"
}

# The web page: the core compiled to WebAssembly by Debian's emscripten, whose JavaScript tools
# find Debian's node modules only through NODE_PATH. The tree's CTest runs the core's tests
# under Node.js and the page in headless Chromium against the native ratiowise-cli in $BUILD.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
web_site() {
    cmake --preset web -B "$BUILD-web" -DRATIOWISE_NATIVE_CLI="$BUILD/bin/ratiowise-cli"
    cmake --build "$BUILD-web" -j"$JOBS" "$@"
}
web_tests() {
    web_site
    ctest --test-dir "$BUILD-web" --output-on-failure -j"$JOBS"
}

# The Windows programs cross-built by mingw-w64 with their packages, the zip and the MSI
# (cmake/WindowsPackaging.cmake); the tree's tests run them under wine against the native
# ratiowise-cli in $BUILD.
windows_build() {
    cmake --preset windows -B "$BUILD-windows" -DRATIOWISE_NATIVE_CLI="$BUILD/bin/ratiowise-cli"
    cmake --build "$BUILD-windows" -j"$JOBS"
}

# The Windows programs' tests under wine (the core's, the CLI's, the window's, the packages'),
# with ratiowise-cli.exe compared byte for byte with the native one in $BUILD.
windows_tests() {
    windows_build
    ctest --test-dir "$BUILD-windows" --output-on-failure -j"$JOBS"
}

# libFuzzer targets, each for a bounded time from the corpus kept in fuzz/corpus (new inputs go
# to a scratch copy, so the tree stays as it is).
fuzz() {
    local seconds=${1:-${RATIOWISE_FUZZ_SECONDS:-60}}
    cmake --preset fuzz -B "$BUILD-fuzz"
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
    # The window alone: the command line, the tests and their packages are left out (the dev
    # preset turns them on again for `test`).
    install_missing run
    build -DRATIOWISE_BUILD_TESTS=OFF -DRATIOWISE_BUILD_CLI=OFF
    shift
    exec "$BUILD/bin/ratiowise" "$@"
    ;;
test)
    install_missing test
    test_setup
    check_format
    build
    ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS"
    soft_extended_tests
    aarch64_tests
    windows_tests
    web_tests
    package_test
    sanitizer_tests
    fuzz
    ;;
web)
    install_missing web
    web_site --target ratiowise_site ratiowise_onefile
    exec python3 "$ROOT/scripts/serve_web.py" --dir "$BUILD-web/site" --bind 127.0.0.1 \
        --port "${RATIOWISE_WEB_PORT:-8000}"
    ;;
fuzz)
    install_missing fuzz
    fuzz "${2:-}"
    ;;
package)
    install_missing package
    build -DRATIOWISE_BUILD_TESTS=OFF
    package_test
    ;;
windows)
    install_missing windows
    windows_build
    echo "dev.sh: $BUILD-windows/bin/ratiowise.exe, $BUILD-windows/bin/ratiowise-cli.exe,"
    echo "        $BUILD-windows/ratiowise-windows-x64.zip, $BUILD-windows/ratiowise-windows-x64.msi"
    ;;
bench)
    install_missing bench
    shift
    exec "$ROOT/scripts/bench.sh" "$@"
    ;;
packages)
    packages_for "${2:-}"
    ;;
*)
    echo "usage: scripts/dev.sh run|test|web|windows|package|bench|fuzz [SECONDS]|packages COMMAND" >&2
    exit 2
    ;;
esac
