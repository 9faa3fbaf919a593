#!/usr/bin/env bash
# A soak of the real program under an X server and an accessibility bus of its own: soak.py
# sends it thousands of random user actions for a time budget (mouse over the chart, valid and
# invalid texts in random fields followed by Tab, Enter or Escape, error boxes answered, the
# options window toggled and its boxes clicked, the window resized), then checks that the
# program is alive, that no error box is left open, and that the chart on screen equals, pixel
# for pixel, the command line's chart for the texts the fields show and the ticks the options
# window shows.
#
# usage: soak.sh PATH/TO/ratiowise PATH/TO/ratiowise-cli
# Environment: RATIOWISE_SOAK_SEED replays a run (each run prints its seed);
# RATIOWISE_SOAK_SECONDS is the time budget for the random actions (default 60).
# Exits 77 (skipped) where a tool is missing, except under CI, where that is a failure.
set -euo pipefail

app=$1
cli=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_lib.sh"
require_atspi_tools "soak test" \
    "xvfb xdotool imagemagick dbus at-spi2-core python3 python3-pyatspi" \
    Xvfb xdotool import dbus-run-session dbus-send

seconds=${RATIOWISE_SOAK_SECONDS:-60}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "RATIOWISE_SOAK_SECONDS must be a whole number"; exit 2; }

# Everything below runs inside a session bus of its own, which ends with this script. The
# bound leaves room for the start and the final checks on a loaded machine.
in_own_session_bus RATIOWISE_SOAK_SESSION $((seconds + 150)) "$0" "$@"

seed=${RATIOWISE_SOAK_SEED:-$(((RANDOM << 15) | RANDOM))}
[[ "$seed" =~ ^[0-9]+$ ]] || { echo "RATIOWISE_SOAK_SEED must be a whole number"; exit 2; }

begin_session

fail() {
    echo "FAIL: $*"
    echo "seed $seed (replay with RATIOWISE_SOAK_SEED=$seed)"
    show_logs
    exit 1
}

# Room for the window to grow, and for the options window beside it.
start_xvfb 1800x1300
start_accessibility_bus

export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI
"$app" >"$work/app.log" 2>&1 &
app_pid=$!

echo "soak: seed $seed, $seconds s of random actions (replay with RATIOWISE_SOAK_SEED=$seed)"
"$python" "$here/soak.py" --seed "$seed" --seconds "$seconds" --app-pid "$app_pid" \
    --cli "$cli" --work "$work" || fail "soak"
