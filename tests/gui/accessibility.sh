#!/usr/bin/env bash
# The real program as a screen reader meets it: an X server, a session bus and the desktop's
# accessibility bus of their own, the program on a screen scaled to 200 %, and a pyatspi client
# (accessibility.py) that reads the window, the twelve fields, the readout, the chart, the
# options window and the sweet spots window through AT-SPI, follows the keyboard focus, and
# checks that the readout under the mouse is the chart's own column at device pixels. Before that, a screenshot shows the
# chart area filled, device pixel for device pixel, with the chart that the command line draws
# at the scaled size.
#
# usage: accessibility.sh PATH/TO/ratiowise PATH/TO/ratiowise-cli
# Exits 77 (skipped) where a tool is missing, except under CI, where that is a failure.
set -euo pipefail

app=$1
cli=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_lib.sh"
require_atspi_tools "accessibility test" \
    "xvfb xdotool imagemagick dbus at-spi2-core python3 python3-pyatspi" \
    Xvfb xdotool import compare dbus-run-session dbus-send
in_own_session_bus RATIOWISE_A11Y_SESSION 100 "$0" "$@"

begin_session

fail() {
    echo "FAIL: $*"
    show_logs
    exit 1
}

start_xvfb 1600x1000

start_accessibility_bus

export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_SCALE_FACTOR=2
unset QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI
"$app" >"$work/app.log" 2>&1 &
app_pid=$!

# The window is 688 x 446 layout pixels, 1376 x 892 on the screen; its chart area, 559 x 424
# at (129, 0), shows the chart rendered at 1118 x 848 device pixels.
win=$(wait_for_window 20 '^Ratiowise$') ||
    fail "no window captioned Ratiowise"
eval "$(xdotool getwindowgeometry --shell "$win")"
[[ "$WIDTH" == 1376 && "$HEIGHT" == 892 ]] || fail "window is ${WIDTH}x${HEIGHT} on the screen"
"$cli" chart --width 1118 --height 848 --out "$work/chart.ppm" || fail "ratiowise-cli chart"
differing=""
for _ in $(seq 50); do
    import -window "$win" -crop 1118x848+258+0 +repage "$work/shown.png"
    differing=$(compare -metric AE "$work/shown.png" "$work/chart.ppm" null: 2>&1 || true)
    [[ "$differing" == 0 ]] && break
    sleep 0.1
done
[[ "$differing" == 0 ]] || fail "the chart area differs from the chart in $differing pixels"

# The readout texts of every column of a chart as wide as the scaled chart area.
"$cli" table --width 1118 --json >"$work/columns.json" || fail "ratiowise-cli table"

# Every sweet spot of the settings, as the sweet spots window lists them.
"$cli" spots --count 0 >"$work/spots.csv" || fail "ratiowise-cli spots"

timeout 60 "$python" "$here/accessibility.py" --scale 2 --columns "$work/columns.json" \
    --spots "$work/spots.csv" ||
    fail "accessibility checks"
