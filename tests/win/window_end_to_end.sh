#!/usr/bin/env bash
# ratiowise.exe under wine on an X server of its own, driven as a user drives it and checked
# against the native Linux ratiowise-cli:
#   - the window's client area has the layout's size and sits centred on the screen, and its
#     chart area equals, pixel for pixel, `ratiowise-cli chart` at the same size;
#   - a bad CPU minimum followed by Tab shows exactly one "Error" box, which Return closes, and
#     nothing is stored or redrawn;
#   - Escape writes the applied settings back into the fields (the next pass finds no bad
#     field, and a text typed over an applied one is replaced by it);
#   - a valid change followed by Enter redraws the chart for the new settings;
#   - Tab runs through the fields to "More options", Enter on it opens the options window, and a
#     tick there redraws the chart for the new ratios and LDT multipliers at once;
#   - Copy table (Ctrl+Shift+C) and Copy chart (Ctrl+C) put the `table` CSV and the chart's
#     picture on the clipboard, as wine hands them to X; Save chart as (Ctrl+S) writes the
#     chart's picture where the file dialog says; Ctrl+C in a field with selected text copies
#     the text instead;
#   - Space on the focused button presses it; closing the options window only hides it; the
#     chart's context menu holds the actions;
#   - a resize draws the chart for the new size, and a chart area too narrow for a chart is
#     plain silver.
# The program runs in a German locale where the system has one, so the table's readout texts
# must carry the decimal comma that the user's regional settings give. With SCALE 2 the prefix
# is set to 192 dpi: the layout must come out twice as large and the chart must be drawn at the
# device pixels of its twice as large area.
#
# The controls' texts and places are read from the running window by inspect_window.exe, as
# another program of the desktop sees them: the layout, the tab order with each field after its
# caption, the readout's texts for the column under the mouse, and the texts Escape writes.
#
# usage: window_end_to_end.sh WINE_RUN PREFIX PATH/TO/ratiowise.exe PATH/TO/native/ratiowise-cli
#                             SCALE PATH/TO/inspect_window.exe
set -euo pipefail

wine_run=$1
prefix=$2
app=$3
cli=$4
scale=$5
inspect_exe=$6

# A length of the layout (pixels at 96 dpi) on this test's screen.
px() {
    echo $(($1 * scale))
}

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../gui/xvfb_lib.sh"
require_tools "window test under wine" "xvfb xdotool x11-utils imagemagick xclip wine" \
    Xvfb xdotool import compare convert xclip wine
[[ -x "$cli" ]] || {
    echo "no native ratiowise-cli at $cli (build the dev preset first)"
    [[ -n "${CI:-}" ]] && exit 1
    exit 77
}

begin_session
stop_wine() {
    "$wine_run" "$prefix" --stop >/dev/null 2>&1 || true
    end_session
}
trap stop_wine EXIT

# On a failure the screen is kept as a picture in RATIOWISE_TEST_ARTIFACTS, where that is set.
fail() {
    echo "FAIL: $*"
    if [[ -n "${RATIOWISE_TEST_ARTIFACTS:-}" && -n "${DISPLAY:-}" ]]; then
        mkdir -p "$RATIOWISE_TEST_ARTIFACTS"
        import -window root "$RATIOWISE_TEST_ARTIFACTS/window_end_to_end.png" 2>/dev/null || true
    fi
    show_logs
    exit 1
}

if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    export LC_ALL=de_DE.UTF-8
    separator=,
else
    export LC_ALL=C.UTF-8
    separator=.
fi
echo "locale $LC_ALL: the readout's decimal separator is '$separator'"

# The screen's DPI is the prefix's (wine takes it from the registry).
"$wine_run" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d $((96 * scale)) /f >"$work/reg.log" 2>&1 || fail "cannot set the prefix's DPI"
"$wine_run" "$prefix" --stop >/dev/null 2>&1 || true # the server may have ended already
screen_w=$(px 1024)
screen_h=$(px 768)
start_xvfb "${screen_w}x${screen_h}"
"$wine_run" "$prefix" "$app" >"$work/app.log" 2>&1 &
app_pid=$!

# The first start of a prefix makes it, which takes a while.
win=$(wait_for_window 90 '^Ratiowise$') ||
    fail "no window captioned Ratiowise"
eval "$(xdotool getwindowgeometry --shell "$win")"
# With no window manager, wine's X window of a top-level window with a caption is its client
# area: the frame is left to a window manager.
[[ "$WIDTH" == $(px 688) && "$HEIGHT" == $(px 446) ]] ||
    fail "client size ${WIDTH}x${HEIGHT}, not $(px 688)x$(px 446)"
# Centred on the screen: the frame is, so the client area is within a frame's width.
dx=$((X + WIDTH / 2 - screen_w / 2))
dy=$((Y + HEIGHT / 2 - screen_h / 2))
((dx >= -8 * scale && dx <= 8 * scale && dy >= -8 * scale && dy <= 24 * scale)) ||
    fail "window at $X,$Y, not centred"
main_x=$X
main_y=$Y

# Waits until the chart area of the window equals the reference image (the window may still be
# mapping or repainting), then reports the pixel difference of the last try.
# The chart area is W x H device pixels (the layout's 559 x 424 unless given).
chart_matches() {
    local reference=$1 w=${2:-$(px 559)} h=${3:-$(px 424)} differing="" _
    for _ in $(seq 50); do
        import -window "$win" "$work/shot.png"
        convert "$work/shot.png" -crop "${w}x${h}+$(px 129)+0" +repage "$work/chart.png"
        differing=$(compare -metric AE "$work/chart.png" "$reference" null: 2>&1 || true)
        [[ "$differing" == 0 ]] && return 0
        sleep 0.1
    done
    echo "chart area differs from $reference in $differing pixels"
    return 1
}

reference() {
    local name=$1
    shift
    "$cli" chart --width "$(px 559)" --height "$(px 424)" "$@" --out "$work/$name.ppm"
    echo "$work/$name.ppm"
}

no_error_box() {
    [[ -z "$(visible_windows '^Error$')" ]] || fail "error box $1"
}

# Expects exactly one error box to open, then answers it with Return (its OK button).
one_error_box() {
    local boxes _
    wait_for_window 10 '^Error$' >/dev/null ||
        fail "no error box after $1"
    sleep 0.5
    boxes=$(visible_windows '^Error$' | wc -l)
    [[ "$boxes" == 1 ]] || fail "$boxes error boxes after $1"
    xdotool key Return
    for _ in $(seq 50); do
        if [[ -z "$(visible_windows '^Error$')" ]]; then
            # No second box follows the first: one pass, one box.
            sleep 1
            no_error_box "after the one for $1 was closed"
            return 0
        fi
        sleep 0.1
    done
    fail "the error box did not close"
}

default=$(reference default)
chart_matches "$default" || fail "default chart"
no_error_box "at start"

# The window's controls as another program sees them (inspect_window.exe): one line each,
# DEPTH, CLASS, TABSTOP, "LEFT TOP WIDTH HEIGHT", TEXT and TICK, separated by tabs. (The
# window's own line, depth 0, shows its maximise box where its children show a tab stop.)
inspect() {
    "$wine_run" "$prefix" "$inspect_exe" TfrmMain 2>"$work/inspect.log" | tr -d '\r' \
        >"$work/controls.txt" || fail "inspect_window.exe: $(cat "$work/inspect.log")"
}
# The texts of the fields (Edit controls), in the order Tab takes.
field_texts() {
    awk -F'\t' '$2 == "Edit" {print $5}' "$work/controls.txt" | paste -sd'|'
}
rect() {
    echo "$(px "$1") $(px "$2") $(px "$3") $(px "$4")"
}

# The layout at this DPI: the chart area, and the twelve fields then the button, in this order
# of the tab stops, each field 49 x 22 at left 72 and right after the label of its caption.
inspect
grep -qxF "$(printf '1\tRatiowiseChartArea\t0\t%s\tChart\t-' "$(rect 129 0 559 424)")" \
    "$work/controls.txt" || fail "no chart area named Chart at $(rect 129 0 559 424)"
expected_stops=""
for row in "Min|24|2200" "Max/Ideal|48|2400" "Graph min|72|2050" "Maximum multiplier|96|10.0" \
    "Min|144|240" "Max/Ideal|168|260" "Graph min|192|200" "Min|240|800" "Max/Ideal|264|1000" \
    "Graph min|288|600" "Graph min|336|200" "Graph max|360|300"; do
    IFS='|' read -r caption top text <<<"$row"
    expected_stops+="Static:$caption>Edit:$(rect 72 "$top" 49 22):$text;"
done
expected_stops+="Button:$(rect 24 392 75 25):More options;"
stops=$(awk -F'\t' '$1 > 0 && $3 == 1 {printf "%s%s:%s:%s;", (prev != "" ? prev ">" : ""), $2, $4, $5}
                    {prev = ($2 == "Static") ? "Static:" $5 : ""}' "$work/controls.txt")
[[ "$stops" == "$expected_stops" ]] ||
    fail "tab stops $(tr ';' '\n' <<<"$stops") differ from $(tr ';' '\n' <<<"$expected_stops")"

# The readout for the column under the mouse: the four texts of that column of
# `ratiowise-cli table`, in the user's decimal separator.
column=$(px 279)
xdotool mousemove $((main_x + $(px 129) + column)) $((main_y + $(px 200)))
"$cli" table --width "$(px 559)" --decimal-separator="$separator" >"$work/default.csv"
expected_readout=$(python3 -c '
import csv, sys
row = list(csv.DictReader(open(sys.argv[1], newline="")))[int(sys.argv[2])]
print("|".join(row[k] for k in ("lblHTT", "lblCPU", "lblMem", "lblLDT")))
' "$work/default.csv" "$column")
readout=""
for _ in $(seq 30); do
    inspect
    readout=$(awk -F'\t' '$5 ~ /^(HTT|CPU|Mem|LDT) = / {print $5}' "$work/controls.txt" |
        paste -sd'|')
    [[ "$readout" == "$expected_readout" ]] && break
    sleep 0.1
done
[[ "$readout" == "$expected_readout" ]] ||
    fail "readout at column $column is '$readout', not '$expected_readout'"

# 'abc' in the CPU minimum (the field at left 72, top 24), then Tab: one box; nothing is stored
# or redrawn.
xdotool mousemove $((main_x + $(px 96))) $((main_y + $(px 35))) click 1
sleep 0.3
xdotool key ctrl+a
xdotool type abc
xdotool key Tab
one_error_box "Tab from a bad CPU minimum"
chart_matches "$default" || fail "chart changed after a failed pass"

# The focus is back in the CPU maximum (where Tab took it). Escape there writes the applied
# settings back, the CPU minimum's 2200 included: Shift+Tab then runs a pass that finds no bad
# field, and the chart stays the default one.
sleep 0.3
xdotool key Escape
sleep 0.3
inspect
[[ "$(field_texts)" == "2200|2400|2050|10.0|240|260|200|800|1000|600|200|300" ]] ||
    fail "the fields after Escape read $(field_texts)"
xdotool key shift+Tab
sleep 1
no_error_box "after Escape and Shift+Tab"
chart_matches "$default" || fail "chart after Escape"

# A valid change, applied with Enter, redraws.
xdotool key Tab
xdotool key ctrl+a
xdotool type 2600
xdotool key Return
cpumax=$(reference cpumax --cpu-max=2600)
chart_matches "$cpumax" || fail "chart after CPU maximum 2600 and Enter"
no_error_box "after Enter"

# Escape brings back the applied 2600, not the text typed over it nor the initial 2400: the pass
# that Tab runs afterwards leaves the chart as it is.
xdotool key ctrl+a
xdotool type 9999
xdotool key Escape
xdotool key Tab
sleep 0.5
chart_matches "$cpumax" || fail "chart after Escape over a typed 9999 and Tab"

# Tab runs on through the remaining ten fields to "More options"; Enter there opens the options
# window.
for _ in $(seq 10); do
    xdotool key Tab
done
sleep 0.5
xdotool key Return
options=$(wait_for_window 10 '^More options$') ||
    fail "no options window after Enter on More options"
eval "$(xdotool getwindowgeometry --shell "$options")"
# A tool window keeps its frame in the X window: a border around the 241 x 154 client area and
# a caption bar above it.
border=$(((WIDTH - $(px 241)) / 2))
caption=$((HEIGHT - $(px 154) - border))
((border >= 0 && caption >= 0)) ||
    fail "options window ${WIDTH}x${HEIGHT} is smaller than $(px 241)x$(px 154)"
options_x=$((X + border))
options_y=$((Y + caption))

# The options window lies over the chart: the button hides it for each look at the chart,
# and shows it again where it was.
options_shown() {
    [[ -n "$(visible_windows '^More options$')" ]]
}
# Clicks "More options" and waits until the options window has changed from shown to hidden or
# back. (With no window manager, wine waits a second for one before it unmaps a window.)
toggle_options() {
    local before=0 _
    options_shown && before=1
    xdotool mousemove $((main_x + $(px 61))) $((main_y + $(px 404))) click 1
    for _ in $(seq 50); do
        if options_shown; then
            [[ $before == 0 ]] && return 0
        else
            [[ $before == 1 ]] && return 0
        fi
        sleep 0.1
    done
    fail "a click on More options left the options window as it was"
}

# Clearing "1:1 or 200MHz" (box 0 of the ratios, at 8, 18) redraws at once.
xdotool mousemove $((options_x + $(px 16))) $((options_y + $(px 26))) click 1
toggle_options
ratio=$(reference ratio --cpu-max=2600 --ratios=00100101)
chart_matches "$ratio" || fail "chart after clearing the 1:1 ratio"
# So does ticking "1.0x" (box 0 of the LDT multipliers, at 120, 18).
toggle_options
xdotool mousemove $((options_x + $(px 128))) $((options_y + $(px 26))) click 1
toggle_options
ldt=$(reference ldt --cpu-max=2600 --ratios=00100101 --ldt-mults=1011111)
chart_matches "$ldt" || fail "chart after ticking the 1.0x LDT multiplier"
no_error_box "after the ticks"

# Space on the focused button presses it too (the last click left the focus on it).
xdotool key space
for _ in $(seq 50); do
    options_shown && break
    sleep 0.1
done
options_shown || fail "Space on More options did not show the options window"
# Closing the options window (Alt+F4, as its close box does) only hides it; the main window
# stays, and the next click on the button shows the options window again.
sleep 0.5
xdotool key alt+F4
for _ in $(seq 50); do
    options_shown || break
    sleep 0.1
done
options_shown && fail "Alt+F4 in the options window did not close it"
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "closing the options window ended the program"
toggle_options
toggle_options

# Back in the main window (a click on the chart area, which takes no focus), Ctrl+Shift+C copies
# the table and Ctrl+C, with no text selected in the field, the chart. wine hands text to X
# with plain line feeds.
xdotool mousemove $((main_x + $(px 400))) $((main_y + $(px 200))) click 1
sleep 0.5
"$cli" table --width "$(px 559)" --cpu-max=2600 --ratios=00100101 --ldt-mults=1011111 \
    --decimal-separator="$separator" >"$work/table.csv"
xdotool key ctrl+shift+c
for _ in $(seq 30); do
    xclip -selection clipboard -o >"$work/clipboard.csv" 2>/dev/null || true
    cmp -s "$work/clipboard.csv" "$work/table.csv" && break
    sleep 0.1
done
cmp "$work/clipboard.csv" "$work/table.csv" ||
    fail "the clipboard after Copy table is not ratiowise-cli table: $(head -c 300 "$work/clipboard.csv")"

xdotool key ctrl+c
copied=""
for _ in $(seq 30); do
    if xclip -selection clipboard -t image/bmp -o >"$work/clipboard.bmp" 2>/dev/null &&
        [[ "$(compare -metric AE "$work/clipboard.bmp" "$ldt" null: 2>&1 || true)" == 0 ]]; then
        copied=1
        break
    fi
    sleep 0.1
done
[[ -n "$copied" ]] || fail "the clipboard after Copy chart is not the chart"

# Save chart as (Ctrl+S): a path typed into the common file dialog and Return; the file holds
# the chart pixel for pixel, and nothing else is left in its folder.
saved="$work/saved charts"
mkdir -p "$saved"
xdotool key ctrl+s
wait_for_window 10 '^Save chart as$' >/dev/null ||
    fail "no save dialog after Ctrl+S"
sleep 0.5
xdotool type "Z:${saved//\//\\}\\chart.png"
xdotool key Return
for _ in $(seq 100); do
    [[ -s "$saved/chart.png" ]] &&
        [[ "$(compare -metric AE "$saved/chart.png" "$ldt" null: 2>&1 || true)" == 0 ]] && break
    sleep 0.1
done
[[ "$(compare -metric AE "$saved/chart.png" "$ldt" null: 2>&1 || true)" == 0 ]] ||
    fail "the saved chart is not the chart: $(ls -la "$saved")"
[[ "$(ls -A "$saved")" == chart.png ]] || fail "the save left more than chart.png: $(ls -A "$saved")"
no_error_box "after saving the chart"

# Ctrl+C in a field with its text selected copies the text, not the chart.
xdotool mousemove $((main_x + $(px 96))) $((main_y + $(px 35))) click 1
sleep 0.3
xdotool key ctrl+a ctrl+c
for _ in $(seq 30); do
    [[ "$(xclip -selection clipboard -o 2>/dev/null || true)" == 2200 ]] && break
    sleep 0.1
done
[[ "$(xclip -selection clipboard -o 2>/dev/null || true)" == 2200 ]] ||
    fail "Ctrl+C in the CPU minimum with its text selected did not copy '2200'"

# The chart's context menu: a right click on the chart, then the last item but one (Up from
# none selected goes to the last, "Sweet spots…", below a separator that Up passes over) and
# Return: Copy table.
xdotool mousemove $((main_x + $(px 400))) $((main_y + $(px 200))) click 3
sleep 0.5
xdotool key Up Up Return
for _ in $(seq 30); do
    xclip -selection clipboard -o >"$work/clipboard.csv" 2>/dev/null || true
    cmp -s "$work/clipboard.csv" "$work/table.csv" && break
    sleep 0.1
done
cmp -s "$work/clipboard.csv" "$work/table.csv" ||
    fail "Copy table from the chart's context menu did not copy the table: $(head -c 200 "$work/clipboard.csv")"

# A resize draws the chart again for the new chart area (the window is resized through X, as a
# window manager would); an area one column wide shows plain silver.
options_now="--cpu-max=2600 --ratios=00100101 --ldt-mults=1011111"
xdotool windowsize "$win" "$(px 800)" "$(px 500)"
wide_w=$(($(px 800) - $(px 129)))
wide_h=$(($(px 500) - $(px 22)))
"$cli" chart --width "$wide_w" --height "$wide_h" $options_now --out "$work/wide.ppm"
chart_matches "$work/wide.ppm" "$wide_w" "$wide_h" || fail "chart after resizing to $(px 800)x$(px 500)"
xdotool windowsize "$win" "$(px 129)" "$(px 446)"
xdotool windowsize "$win" "$((1 + $(px 129)))" "$(px 446)"
silver=""
for _ in $(seq 50); do
    import -window "$win" "$work/shot.png"
    colours=$(convert "$work/shot.png" -crop "1x$(px 424)+$(px 129)+0" +repage -unique-colors \
        -depth 8 txt:- | tail -n +2 | awk '{print $3}')
    [[ "$colours" == "#C0C0C0" ]] && silver=1 && break
    sleep 0.1
done
[[ -n "$silver" ]] || fail "a chart area one column wide is not plain silver: $colours"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "window under wine at $((96 * scale)) dpi: layout, chart pixels, error box, Escape, Enter, options, clipboard as expected"
