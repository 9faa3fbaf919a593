# Shared by the test scripts that run the real program under an X server of their own.
# Source it, define `fail MESSAGE`, and call begin_session once the script runs in the process
# it stays in (after any exec; in_own_session_bus is one).

# begin_session: a scratch folder `work` for the logs, and the processes that the script starts
# (app_pid, bus_pid, xvfb_pid), all ended and removed when the script exits.
begin_session() {
    work=$(mktemp -d)
    app_pid=""
    bus_pid=""
    xvfb_pid=""
    trap end_session EXIT
}

end_session() {
    local pid
    for pid in "$app_pid" "$bus_pid" "$xvfb_pid"; do
        if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}

# show_logs: the last lines of every log in the scratch folder, for a failure message.
show_logs() {
    local log
    for log in "$work"/*.log; do
        [[ -s "$log" ]] && { echo "--- $(basename "$log")"; tail -20 "$log"; }
    done
    return 0
}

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

# The tests that read the program through the desktop's accessibility bus: Debian's Python, whose
# modules (pyatspi) are not visible to another interpreter on the PATH, and the bus's launcher.
python=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher

# require_atspi_tools WHAT "DEBIAN PACKAGES" TOOL...: require_tools, with that Python, the
# launcher and pyatspi as well.
require_atspi_tools() {
    local what=$1 packages=$2
    shift 2
    require_tools "$what" "$packages" "$@" "$python" "$launcher"
    if ! "$python" -c 'import pyatspi' >/dev/null 2>&1; then
        require_tools "$what" python3-pyatspi pyatspi
    fi
}

# in_own_session_bus MARKER SECONDS SCRIPT ARG...: runs the script again inside a session bus of
# its own, which ends with it, for at most SECONDS; the environment variable MARKER tells the
# second run that it is the one inside.
in_own_session_bus() {
    local marker=$1 seconds=$2
    shift 2
    if [[ -z "${!marker:-}" ]]; then
        export "$marker=1"
        exec timeout "$seconds" dbus-run-session -- bash "$@"
    fi
}

# start_xvfb WIDTHxHEIGHT: an X server of its own on a display number that no other X server on
# the machine holds; sets xvfb_pid and DISPLAY.
#
# The number is taken the way X servers agree on one: a display whose lock file
# (/tmp/.X<n>-lock) or socket (/tmp/.X11-unix/X<n>) exists belongs to someone else and is passed
# over, and the server started on a free one takes its lock file atomically, failing when another
# live server got there first, in which case the next number is tried. Xvfb's own choice
# (-displayfd) is not used: it takes no lock file, so programs that go by lock files pick the same
# number, and it ignores the lock files of others, so it replaces the socket of a server that
# listens on its socket file only (started with -nolisten local, or in another network
# namespace): that server's new clients then land on the test's server and vanish with it.
start_xvfb() {
    local size=$1 display _
    local ready=""
    # Xvfb signals its parent with SIGUSR1 once it accepts clients, when it finds the signal
    # ignored at its start (and again at every server reset, which -noreset rules out; the
    # shell keeps catching it all the same, as the default action would end the test).
    trap 'ready=1' USR1
    display=$((100 + $$ % 800))
    for _ in $(seq 30); do
        if [[ ! -e "/tmp/.X$display-lock" && ! -e "/tmp/.X11-unix/X$display" ]]; then
            ready=""
            (
                trap '' USR1
                exec Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp -noreset
            ) 2>"$work/xvfb.log" &
            xvfb_pid=$!
            for _ in $(seq 300); do
                [[ -n "$ready" ]] && break
                kill -0 "$xvfb_pid" 2>/dev/null || break
                sleep 0.1
            done
            if [[ -n "$ready" ]]; then
                trap : USR1
                export DISPLAY=":$display"
                return 0
            fi
            # Another server holds this number (or this one hung): on to the next.
            kill "$xvfb_pid" 2>/dev/null || true
            wait "$xvfb_pid" 2>/dev/null || true
        fi
        display=$((display + 1))
    done
    trap : USR1
    xvfb_pid=""
    fail "Xvfb did not start on any of 30 display numbers: $(cat "$work/xvfb.log")"
}

# wait_for_window SECONDS NAME: prints the first visible window whose name matches the pattern
# NAME as soon as there is one; fails after SECONDS. While xdotool walks the window tree a window
# may vanish (a program starting up makes and drops windows), and xdotool then ends on an X
# error (BadWindow), which `search --sync` does not survive: here each search is one try, and a
# try that fails is made again.
wait_for_window() {
    local seconds=$1 name=$2 found deadline
    deadline=$((SECONDS + seconds))
    while ((SECONDS < deadline)); do
        found=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1 || true)
        if [[ -n "$found" ]]; then
            echo "$found"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# visible_windows NAME: prints the visible windows whose names match the pattern NAME, one per
# line, and nothing when there is none. A search that ends on an X error (a window vanished
# during the walk, as above) is made again.
visible_windows() {
    local out _
    for _ in 1 2 3 4 5; do
        if out=$(xdotool search --onlyvisible --name "$1" 2>"$work/xdotool.err"); then
            printf '%s\n' "$out"
            return 0
        fi
        # Without an X error, the search found no window.
        grep -q 'X Error' "$work/xdotool.err" || return 0
        sleep 0.1
    done
    echo "xdotool kept failing: $(cat "$work/xdotool.err")" >&2
    return 1
}

# start_accessibility_bus: the desktop's accessibility bus (AT-SPI) of this session, announced
# on the session bus as org.a11y.Bus; sets bus_pid. Needs a session bus of its own
# (dbus-run-session) and `launcher`, the path of at-spi-bus-launcher.
start_accessibility_bus() {
    "$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
    bus_pid=$!
    local _
    for _ in $(seq 100); do
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true; then
            return 0
        fi
        sleep 0.1
    done
    fail "the accessibility bus did not start"
}
