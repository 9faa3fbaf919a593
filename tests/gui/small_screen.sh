#!/usr/bin/env bash
# The real program on a screen smaller than its window: 1024x768 at 200 %, where the layout's
# 688x446 would be 1376x892 device pixels. With no window manager the window has no frame, so
# its client rectangle is all of it: it must lie within the screen, filling it, the settings
# panel and the readout strip keep their extents and the chart area takes what is left; the
# chart drawn there equals, pixel for pixel, the command line's chart at the chart area's size
# in device pixels. Read through the desktop's accessibility bus (small_screen.py), every
# control of the settings panel, reached by Tab, lies inside the panel's frame and on the
# screen, and the readout labels inside their strip, none covering another. The sweet spots
# window and the options window, opened from the keyboard, lie within the screen too.
#
# usage: small_screen.sh PATH/TO/ratiowise PATH/TO/ratiowise-cli
set -euo pipefail

app=$1
cli=$2

here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb_lib.sh"
require_atspi_tools "small screen test" \
    "xvfb xdotool x11-utils imagemagick dbus at-spi2-core python3 python3-pyatspi" \
    Xvfb xdotool xprop import compare convert dbus-run-session dbus-send
in_own_session_bus RATIOWISE_SMALL_SCREEN_SESSION 100 "$0" "$@"

begin_session

fail() {
    echo "FAIL: $*"
    show_logs
    exit 1
}

screen_w=1024
screen_h=768
start_xvfb "${screen_w}x${screen_h}"
start_accessibility_bus
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI
export QT_SCALE_FACTOR=2

"$app" >"$work/app.log" 2>&1 &
app_pid=$!

# within NAME X Y WIDTH HEIGHT: fails unless the rectangle lies on the screen.
within() {
    local name=$1 x=$2 y=$3 w=$4 h=$5
    ((x >= 0 && y >= 0 && x + w <= screen_w && y + h <= screen_h)) ||
        fail "$name at ${w}x${h}+$x+$y is not within the ${screen_w}x${screen_h} screen"
}

win=$(wait_for_window 20 '^Ratiowise$') || fail "no window captioned Ratiowise"
# No window manager, hence no frame around the client area to count.
xprop -id "$win" _NET_FRAME_EXTENTS | grep -q 'not found' ||
    fail "a frame where no window manager runs: $(xprop -id "$win" _NET_FRAME_EXTENTS)"
eval "$(xdotool getwindowgeometry --shell "$win")"
within "the main window" "$X" "$Y" "$WIDTH" "$HEIGHT"
# Nothing else takes room on this screen: the window has all of it.
[[ "$WIDTH" == "$screen_w" && "$HEIGHT" == "$screen_h" ]] ||
    fail "main window ${WIDTH}x${HEIGHT}, not the whole ${screen_w}x${screen_h} screen"

# The settings panel stays 129 layout pixels wide and the readout strip 22 high, at two device
# pixels each; the chart area takes the rest.
chart_left=$((129 * 2))
chart_w=$((WIDTH - chart_left))
chart_h=$((HEIGHT - 22 * 2))
"$cli" chart --width "$chart_w" --height "$chart_h" --out "$work/reference.ppm"
differing=""
for _ in $(seq 50); do
    import -window "$win" "$work/shot.png"
    convert "$work/shot.png" -crop "${chart_w}x${chart_h}+${chart_left}+0" +repage "$work/chart.png"
    differing=$(compare -metric AE "$work/chart.png" "$work/reference.ppm" null: 2>&1 || true)
    [[ "$differing" == 0 ]] && break
    sleep 0.1
done
[[ "$differing" == 0 ]] ||
    fail "the ${chart_w}x${chart_h} chart area differs from the command line's chart in $differing pixels"

# Every settings control within reach of the eye and the mouse once the focus is on it, and the
# whole readout in its strip; the route ends with the focus back in the first field.
timeout 60 "$python" "$here/small_screen.py" --scale 2 --screen-width "$screen_w" \
    --screen-height "$screen_h" || fail "the settings or the readout do not fit the screen"
# The field of the HTT graph minimum (layout left 72, top 336), then Tab past the HTT maximum
# to the "More options" button; Space opens the options window.
xdotool mousemove $((X + (72 + 24) * 2)) $((Y + (336 + 11) * 2)) click 1
sleep 0.3
xdotool key Tab Tab space
options=$(wait_for_window 10 '^More options$') || fail "no window captioned More options"
eval "$(xdotool getwindowgeometry --shell --prefix OPT_ "$options")"
within "the options window" "$OPT_X" "$OPT_Y" "$OPT_WIDTH" "$OPT_HEIGHT"

# Ctrl+Shift+P from the main window opens the sweet spots list.
xdotool mousemove $((X + (72 + 24) * 2)) $((Y + (336 + 11) * 2)) click 1
sleep 0.3
xdotool key ctrl+shift+p
spots=$(wait_for_window 10 '^Sweet spots$') || fail "no window captioned Sweet spots"
sleep 0.3
eval "$(xdotool getwindowgeometry --shell --prefix SPOTS_ "$spots")"
within "the sweet spots window" "$SPOTS_X" "$SPOTS_Y" "$SPOTS_WIDTH" "$SPOTS_HEIGHT"
import -window root "$work/screen.png"
[[ -n "${RATIOWISE_SHOT:-}" ]] && cp "$work/screen.png" "$RATIOWISE_SHOT"

[[ -z "$(visible_windows '^Error$')" ]] || fail "an error box opened"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"

echo "small screen: main window ${WIDTH}x${HEIGHT}+$X+$Y, chart area ${chart_w}x${chart_h}" \
    "as the command line's; options ${OPT_WIDTH}x${OPT_HEIGHT}+$OPT_X+$OPT_Y," \
    "sweet spots ${SPOTS_WIDTH}x${SPOTS_HEIGHT}+$SPOTS_X+$SPOTS_Y, all within the screen"
