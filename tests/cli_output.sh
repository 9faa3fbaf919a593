#!/usr/bin/env bash
# ratiowise-cli when its output cannot be written: standard output to a full device, past a
# file-size limit, into a closed descriptor, a closed pipe and a full one; a chart into a
# read-only folder and past the limit, where a file that is there must stay byte for byte and
# no temporary file may be left. Status 1 and one line on standard error for a failure, quiet
# for a reader that has gone, and the same bytes as to a file when a pipe only fills up.
#
# usage: cli_output.sh PATH/TO/ratiowise-cli
set -uo pipefail

cli=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
export LC_ALL=C
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect WHAT STATUS WANTED_STATUS ERR WANTED_ERR
expect() {
    [[ "$2" == "$3" ]] || fail "$1: status $2, wanted $3 (stderr: $4)"
    [[ "$4" == "$5" ]] || fail "$1: stderr '$4', wanted '$5'"
}

# The folder holds only the names given, in this order (sorted).
only() {
    local folder=$1
    shift
    local listing wanted
    listing=$(cd "$folder" && ls -A | tr '\n' ' ')
    wanted=$(printf '%s ' "$@")
    [[ "$listing" == "$wanted" ]] || fail "$folder holds '$listing', wanted '$wanted'"
}

# A reference run to a plain file, for the byte-for-byte checks.
"$cli" table --width 32768 >"$work/table.csv" || fail "table to a file: status $?"
big=$(stat -c %s "$work/table.csv")

no_space="ratiowise-cli: cannot write standard output: No space left on device"

# ---- a full device: every command's output, small ones too (they fail at the final flush) ----
if [[ -w /dev/full ]]; then
    for arguments in "table --width 5000" "table --json --width 3" "point 250" "settings" \
        "spans --json" "spots" "--help" "--version"; do
        # shellcheck disable=SC2086 # the arguments are meant to split
        "$cli" $arguments >/dev/full 2>"$work/err"
        expect "$arguments >/dev/full" $? 1 "$(cat "$work/err")" "$no_space"
    done
    # A usage error writes nothing to standard output and keeps its status and message.
    "$cli" --cpu-min=x point 250 >/dev/full 2>"$work/err"
    expect "a bad number >/dev/full" $? 2 "$(cat "$work/err")" "Invalid CPU minimum"
else
    echo "SKIP: no /dev/full"
fi

# ---- a closed descriptor ----
"$cli" point 250 >&- 2>"$work/err"
expect "point >&-" $? 1 "$(cat "$work/err")" \
    "ratiowise-cli: cannot write standard output: Bad file descriptor"

# ---- a file-size limit: the write fails with EFBIG, not the program by SIGXFSZ ----
(
    ulimit -f 4 # blocks of 1024 bytes
    exec "$cli" table --width 32768 >"$work/limited.csv" 2>"$work/err"
)
expect "table past ulimit -f" $? 1 "$(cat "$work/err")" \
    "ratiowise-cli: cannot write standard output: File too large"
cmp -s <(head -c 4096 "$work/table.csv") "$work/limited.csv" ||
    fail "the output up to the limit is not the table's beginning"

mkdir "$work/charts"
printf 'an older chart that must survive\n' >"$work/charts/kept.png"
cp "$work/charts/kept.png" "$work/kept.orig"
for name in kept.png kept.ppm new.png; do
    (
        ulimit -f 4
        exec "$cli" chart --width 800 --height 600 --out "$work/charts/$name" 2>"$work/err"
    )
    expect "chart $name past ulimit -f" $? 1 "$(cat "$work/err")" \
        "ratiowise-cli: cannot write '$work/charts/$name': File too large"
done
cmp -s "$work/kept.orig" "$work/charts/kept.png" || fail "a failed chart changed the file there"
only "$work/charts" kept.png

# Without the limit the same chart replaces the file whole, and keeps its permissions.
chmod 640 "$work/charts/kept.png"
"$cli" chart --width 800 --height 600 --out "$work/charts/kept.png" 2>"$work/err"
expect "chart over a file" $? 0 "$(cat "$work/err")" ""
"$cli" chart --width 800 --height 600 --out "$work/fresh.png" || fail "chart: status $?"
cmp -s "$work/fresh.png" "$work/charts/kept.png" || fail "the replaced file is not the chart"
[[ $(stat -c %a "$work/charts/kept.png") == 640 ]] ||
    fail "the replaced file has mode $(stat -c %a "$work/charts/kept.png"), wanted 640"
only "$work/charts" kept.png
cp "$work/kept.orig" "$work/charts/kept.png"

# ---- a read-only folder ----
# chart_refused FOLDER REASON: a chart into FOLDER fails with REASON and leaves kept.png as it
# was and nothing else.
chart_refused() {
    for name in kept.png new.ppm; do
        "$cli" chart --width 50 --height 50 --out "$1/$name" 2>"$work/err"
        expect "chart into $1/$name" $? 1 "$(cat "$work/err")" \
            "ratiowise-cli: cannot write '$1/$name': $2"
    done
    cmp -s "$work/kept.orig" "$1/kept.png" || fail "a refused chart changed $1/kept.png"
    only "$1" kept.png
}

if [[ $(id -u) != 0 ]]; then
    chmod a-w "$work/charts"
    chart_refused "$work/charts" "Permission denied"
    chmod u+w "$work/charts"
    # A file that may not be written is not replaced through its folder either.
    chmod a-w "$work/charts/kept.png"
    "$cli" chart --width 50 --height 50 --out "$work/charts/kept.png" 2>"$work/err"
    expect "chart over a read-only file" $? 1 "$(cat "$work/err")" \
        "ratiowise-cli: cannot write '$work/charts/kept.png': Permission denied"
    cmp -s "$work/kept.orig" "$work/charts/kept.png" || fail "a read-only file was replaced"
    chmod u+w "$work/charts/kept.png"
else
    echo "SKIP: a folder and a file without write permission, as root writes into them all the same"
fi
# A read-only mount stops root too: the folder bound read-only onto itself in a mount namespace
# of the test's own (as root, or as a user through a user namespace where that is allowed).
namespace=(unshare -m)
[[ $(id -u) == 0 ]] || namespace=(unshare -rm)
if "${namespace[@]}" true 2>/dev/null; then
    export -f chart_refused expect fail only
    export cli work
    "${namespace[@]}" bash -c '
        failures=0
        mount --bind "$work/charts" "$work/charts" &&
            mount -o remount,bind,ro "$work/charts" || { echo "SKIP: no read-only mount"; exit 0; }
        chart_refused "$work/charts" "Read-only file system"
        exit $((failures > 0))' || fail "in the read-only mount"
else
    echo "SKIP: no mount namespace (unshare) for a read-only folder"
fi

# ---- a closed pipe: quiet, as the usual tools; by SIGPIPE, or status 1 where it is ignored ----
header=$("$cli" table --width 32768 2>"$work/err" | head -n 1)
statuses=("${PIPESTATUS[@]}")
# A shell that was started with SIGPIPE ignored cannot give it back its default (a CI runner
# may start it so): the program then sees the failed write, status 1, quietly.
pipe_status=141
sig_ignored=$(awk '/^SigIgn:/ {print $2}' /proc/$$/status 2>/dev/null || echo 0)
if (((16#${sig_ignored:-0} >> 12) & 1)); then
    pipe_status=1
fi
expect "table | head -1" "${statuses[0]}" "$pipe_status" "$(cat "$work/err")" ""
[[ "$header" == "$(head -n 1 "$work/table.csv")" ]] || fail "head read '$header'"
(
    trap '' PIPE
    "$cli" table --width 32768 2>"$work/err" | head -n 1 >/dev/null
    exit "${PIPESTATUS[0]}"
)
expect "table | head -1 with SIGPIPE ignored" $? 1 "$(cat "$work/err")" ""

# ---- a full pipe: a slow reader, and a reader whose descriptor is non-blocking ----
"$cli" table --width 32768 2>"$work/err" | (sleep 1 && cat) >"$work/slow.csv"
expect "table | a slow reader" "${PIPESTATUS[0]}" 0 "$(cat "$work/err")" ""
cmp -s "$work/table.csv" "$work/slow.csv" || fail "a slow reader got other bytes"
python3 - "$cli" "$work/table.csv" <<'PY' || fail "a non-blocking pipe"
import os, subprocess, sys, time
read_end, write_end = os.pipe()
os.set_blocking(write_end, False)  # the program inherits a descriptor that does not wait
proc = subprocess.Popen([sys.argv[1], "table", "--width", "32768"], stdout=write_end,
                        stderr=subprocess.PIPE)
os.close(write_end)
time.sleep(0.5)  # let the pipe fill up
chunks = []
while chunk := os.read(read_end, 65536):
    chunks.append(chunk)
err = proc.stderr.read()
status = proc.wait()
wanted = open(sys.argv[2], "rb").read()
if status != 0 or err or b"".join(chunks) != wanted:
    sys.exit(f"status {status}, stderr {err!r}, {len(b''.join(chunks))} of {len(wanted)} bytes")
PY

if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "all cases passed ($big bytes of table)"
