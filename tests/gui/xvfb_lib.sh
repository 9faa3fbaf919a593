# Shared by the test scripts that run the real program under an X server of their own.
# Source it after setting `work` (a scratch folder) and defining `fail MESSAGE`.

# require_tools WHAT "DEBIAN PACKAGES" TOOL...: exits 77 (skipped) when a tool is missing, or 1
# under CI, where a missing tool is a failure.
require_tools() {
    local what=$1 packages=$2 tool
    shift 2
    local missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if ((${#missing[@]} > 0)); then
        echo "$what needs: ${missing[*]} (Debian: $packages)"
        if [[ -n "${CI:-}" ]]; then
            exit 1
        fi
        exit 77
    fi
}

# start_xvfb WIDTHxHEIGHT: an X server on a free display number of its own choosing; sets
# xvfb_pid and DISPLAY.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    local _
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] && break
        sleep 0.1
    done
    [[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
}
