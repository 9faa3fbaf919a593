#!/usr/bin/env bash
# The real program under an X server of its own: its window is found by its exact caption, has
# the client size of the layout and sits centred on the screen; the chart area of a screenshot
# equals, pixel for pixel, the chart that the command line renders at the same size; a bad CPU
# minimum followed by Tab shows exactly one "Error" box, after which the focus is in the next
# field; a good pass redraws the chart for the new settings; and a spot chosen in the sweet spots
# window is marked by a line over the chart on the screen, which goes when the mouse comes.
#
# usage: end_to_end.sh PATH/TO/ratiowise PATH/TO/ratiowise-cli
set -euo pipefail

app=$1
cli=$2

here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_lib.sh"
require_tools "end-to-end test" "xvfb xdotool x11-utils imagemagick python3" \
    Xvfb xdotool xprop import compare convert python3

begin_session

fail() {
    echo "FAIL: $*"
    exit 1
}

start_xvfb 1024x768
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI

"$app" >"$work/app.log" 2>&1 &
app_pid=$!

win=$(wait_for_window 20 '^Ratiowise$') ||
    fail "no window captioned Ratiowise: $(cat "$work/app.log")"
name=$(xprop -id "$win" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[[ "$name" == "Ratiowise" ]] || fail "window title is '$name'"

eval "$(xdotool getwindowgeometry --shell "$win")"
[[ "$WIDTH" == 688 && "$HEIGHT" == 446 ]] || fail "client size ${WIDTH}x${HEIGHT}, not 688x446"
# No window manager: the window sits where the program put it, centred on the 1024x768 screen.
[[ "$X" == 168 && "$Y" == 161 ]] || fail "window at $X,$Y, not centred (168,161)"

# Waits until the chart area of the window equals the reference image (the window may still be
# mapping or repainting), then reports the pixel difference of the last try.
chart_matches() {
    local reference=$1 differing="" _
    for _ in $(seq 50); do
        import -window "$win" "$work/shot.png"
        convert "$work/shot.png" -crop 559x424+129+0 +repage "$work/chart.png"
        differing=$(compare -metric AE "$work/chart.png" "$reference" null: 2>&1 || true)
        [[ "$differing" == 0 ]] && return 0
        sleep 0.1
    done
    echo "chart area differs from $reference in $differing pixels"
    return 1
}

"$cli" chart --width 559 --height 424 --out "$work/default.ppm"
chart_matches "$work/default.ppm" || fail "default chart"
[[ -z "$(visible_windows '^Error$')" ]] || fail "error box at start"

# Types into the field at the given top of the settings panel (fields are at left 72).
click_field() {
    xdotool mousemove $((X + 72 + 24)) $((Y + $1 + 11)) click 1
    sleep 0.2
}

# Expects exactly one error box to open, then answers it with Enter (its OK button).
one_error_box() {
    local boxes
    wait_for_window 10 '^Error$' >/dev/null ||
        fail "no error box after $1"
    sleep 0.3
    boxes=$(visible_windows '^Error$' | wc -l)
    [[ "$boxes" == 1 ]] || fail "$boxes error boxes after $1"
    xdotool key Return
    for _ in $(seq 50); do
        [[ -z "$(visible_windows '^Error$')" ]] && return 0
        sleep 0.1
    done
    fail "the error box did not close"
}

# 'abc' in the CPU minimum, then Tab: one box; nothing is stored or redrawn.
click_field 24
xdotool key ctrl+a
xdotool type abc
xdotool key Tab
one_error_box "Tab from a bad CPU minimum"
chart_matches "$work/default.ppm" || fail "chart changed after a failed pass"

# The focus is back in the CPU maximum (where Tab took it): what is typed now lands there.
sleep 0.3
xdotool key ctrl+a
xdotool type 2600
# Back to the CPU minimum: the pass stops at it again, with one more box.
xdotool key shift+Tab
one_error_box "Shift+Tab with a bad CPU minimum"
sleep 0.3
xdotool key ctrl+a
xdotool type 2200
xdotool key Return
"$cli" chart --width 559 --height 424 --cpu-max=2600 --out "$work/cpumax.ppm"
chart_matches "$work/cpumax.ppm" || fail "chart after CPU maximum 2600"
[[ -z "$(visible_windows '^Error$')" ]] || fail "error box after Enter"

# The sweet spots window: Ctrl+Shift+P (the focus is still in a field) opens it, and a click on
# its first row marks that spot with a line one pixel wide over the chart, in the column nearest
# the spot's HTT; every other pixel stays the chart's. Moved off the main window first: without
# a window manager it opens wherever the screen has room, here over the chart.
xdotool key ctrl+shift+p
spots=$(wait_for_window 10 '^Sweet spots$') || fail "no window captioned Sweet spots"
xdotool windowmove "$spots" 0 620
sleep 0.3
eval "$(xdotool getwindowgeometry --shell --prefix SPOTS_ "$spots")"
xdotool mousemove $((SPOTS_X + 60)) $((SPOTS_Y + 62)) click 1
spot=$("$cli" spots --count 1 --cpu-max=2600 --json)
column=$(python3 -c 'import json, math, sys
htt = json.loads(sys.argv[1])["HTT"]
print(int(math.floor((htt - 200) * 558 / 100 + 0.5)))' "$spot")
convert "$work/cpumax.ppm" +antialias -fill '#FF00FF' -draw "rectangle $column,0 $column,423" \
    "$work/marked.png"
chart_matches "$work/marked.png" || fail "the chart with the line at column $column ($spot)"
# The mouse over the chart takes the readout back, and the line goes.
xdotool mousemove $((X + 129 + 50)) $((Y + 100))
chart_matches "$work/cpumax.ppm" || fail "the chart after the mouse moved over it"
[[ -z "$(visible_windows '^Error$')" ]] || fail "error box with the sweet spots window"

echo "end-to-end: window, chart pixels, error box, settings pass and sweet spots line as expected"
