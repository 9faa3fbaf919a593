#!/usr/bin/env bash
# The desktop program's command line, run as a user runs it from a text console: no display and
# no platform chosen. --help and --version answer on standard output with status 0; any other
# argument is refused with status 2 and one line on standard error; the toolkit's own options
# are accepted and reach the toolkit.
#
# usage: command_line.sh PATH/TO/ratiowise
set -euo pipefail

app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# run ARGUMENT...: sets status, out and err.
run() {
    status=0
    timeout 10 "$app" "$@" >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

version=$(sed -n 's/^project(Ratiowise VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
for arguments in "--version" "-v" "-platform offscreen --version" "-style=fusion -v"; do
    # shellcheck disable=SC2086 # the arguments are meant to split
    run $arguments
    [[ "$status" == 0 ]] || fail "$arguments: status $status, stderr: $err"
    [[ "$out" == "ratiowise $version" ]] || fail "$arguments printed '$out'"
    [[ -z "$err" ]] || fail "$arguments wrote to stderr: $err"
done

for arguments in "--help" "-h"; do
    run "$arguments"
    [[ "$status" == 0 ]] || fail "$arguments: status $status, stderr: $err"
    [[ -z "$err" ]] || fail "$arguments wrote to stderr: $err"
    head -n1 "$work/out" | grep -qx 'Usage: ratiowise \[options\]' || fail "$arguments: $out"
    for expected in "--version" "Ctrl+S" "Ctrl+Shift+C" "-platform"; do
        grep -qF -- "$expected" "$work/out" || fail "$arguments does not mention $expected"
    done
done

for arguments in "--bogus" "foo" "-platform" "--version=3" "-x"; do
    run $arguments
    [[ "$status" == 2 ]] || fail "$arguments: status $status instead of 2"
    [[ -z "$out" ]] || fail "$arguments wrote to stdout: $out"
    [[ $(wc -l <"$work/err") == 1 ]] || fail "$arguments: not one line on stderr: $err"
    [[ "$err" == "ratiowise: "*"Try 'ratiowise --help'." ]] || fail "$arguments: $err"
done

# A toolkit option is handed on to the toolkit: the program starts on the platform it names,
# and runs until it is stopped.
status=0
timeout 3 "$app" -platform offscreen >"$work/out" 2>&1 || status=$?
[[ "$status" == 124 ]] || fail "-platform offscreen ended with status $status: $(cat "$work/out")"

echo "command line: --help, --version, refused arguments and toolkit options as expected"
