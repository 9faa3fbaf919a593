#!/usr/bin/env bash
# The portable archive: it holds exactly the two programs as built, README.txt with Windows line
# ends and the licence where the project has one, and its programs run from wherever it is
# unpacked, here a folder whose name has a space and a letter beyond ASCII: the unpacked
# ratiowise-cli.exe under wine prints the same table as the native Linux ratiowise-cli.
#
# usage: zip_portable.sh WINE_RUN PREFIX ratiowise-windows-x64.zip ratiowise.exe
#                        ratiowise-cli.exe NATIVE_CLI SOURCE_DIR
set -euo pipefail

wine_run=$1
prefix=$2
zip=$3
window=$4
cli=$5
native=$6
source_dir=$7

fail() {
    echo "FAIL: $*"
    exit 1
}
for tool in wine python3; do
    command -v "$tool" >/dev/null || {
        echo "the archive test needs $tool"
        [[ -n "${CI:-}" ]] && exit 1
        exit 77
    }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The table's readout texts in both programs with a point.
export LC_ALL=C.UTF-8

expected="README.txt ratiowise-cli.exe ratiowise.exe"
for licence in LICENSE LICENSE.txt LICENSE.md COPYING; do
    if [[ -f "$source_dir/$licence" ]]; then
        expected="$licence.txt $expected"
        break
    fi
done
expected=$(echo "$expected" | tr ' ' '\n' | sort | tr '\n' ' ')

folder="$work/Übertakten tools"
mkdir -p "$folder"
python3 - "$zip" "$folder" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    archive.extractall(sys.argv[2])
EOF
found=$(cd "$folder" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
[[ "$found" == "$expected" ]] || fail "the archive holds '$found', not '$expected'"
cmp -s "$folder/ratiowise.exe" "$window" || fail "ratiowise.exe in the archive is not the built one"
cmp -s "$folder/ratiowise-cli.exe" "$cli" || fail "ratiowise-cli.exe in the archive is not the built one"
if grep -q $'[^\r]$' "$folder/README.txt" || ! grep -q $'\r$' "$folder/README.txt"; then
    fail "README.txt does not end every line with CR LF"
fi

# Run from the unpacked folder, by its Windows path (the host's root is wine's Z: drive).
windows_folder="Z:${folder//\//\\}"
"$wine_run" "$prefix" "$windows_folder\\ratiowise-cli.exe" --cpu-max=2600 table --width 97 \
    >"$work/unpacked.csv" || fail "the unpacked ratiowise-cli.exe ended with status $?"
"$native" --cpu-max=2600 table --width 97 >"$work/native.csv"
cmp "$work/unpacked.csv" "$work/native.csv" ||
    fail "the unpacked ratiowise-cli.exe's table differs from the native one"

echo "archive: $found; runs from '$windows_folder'"
