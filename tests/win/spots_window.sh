#!/usr/bin/env bash
# The sweet spots window of ratiowise.exe under wine on an X server of its own, driven as a user
# drives it and checked against the native Linux ratiowise-cli:
#   - Ctrl+Shift+P opens it beside the main window, clear of the chart, at the layout's size,
#     with the list focused; its rows (read from the list view by inspect_window.exe, as a
#     screen reader reads them) are `ratiowise-cli spots --count 0` for the same settings, in
#     the user's decimal separator;
#   - Tab and Shift+Tab move between the step field and the list; a new step read by Enter
#     gives the spots of that grid (0: no grid); an invalid step shows "Invalid step" in the
#     status line and a step too fine for the range the command line's message, and neither
#     opens a box;
#   - a row selected by the keyboard or the mouse fills the main window's readout with the
#     texts `ratiowise-cli point` gives for its HTT, and marks it with a line over the chart:
#     the chart area equals the plain chart except in the one column whose HTT is nearest, which
#     is fuchsia; Copy chart still copies the plain chart; the mouse over the chart takes the
#     line away, and a click on the selected row brings it back;
#   - the list follows the main window: a settings pass, a tick in the options window and a
#     resize (the line moves with the chart's columns);
#   - Escape closes it and takes the line away; the chart's context menu opens it again.
#   - after forty random keys, rows, steps and mouse moves (RATIOWISE_SPOTS_SEED replays a run)
#     the program lives, no box is open and the list is the one of the last step it could read.
# The program runs in a German locale where the system has one. With SCALE 2 the prefix is set
# to 192 dpi and every length of the layout doubles.
#
# usage: spots_window.sh WINE_RUN PREFIX PATH/TO/ratiowise.exe PATH/TO/native/ratiowise-cli
#                        SCALE PATH/TO/inspect_window.exe
set -euo pipefail

wine_run=$1
prefix=$2
app=$3
cli=$4
scale=$5
inspect_exe=$6

px() {
    echo $(($1 * scale))
}

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../gui/xvfb_lib.sh"
require_tools "sweet spots window test under wine" \
    "xvfb xdotool x11-utils imagemagick xclip wine python3" \
    Xvfb xdotool import compare convert xclip wine python3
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

fail() {
    echo "FAIL: $*"
    if [[ -n "${RATIOWISE_TEST_ARTIFACTS:-}" && -n "${DISPLAY:-}" ]]; then
        mkdir -p "$RATIOWISE_TEST_ARTIFACTS"
        import -window root "$RATIOWISE_TEST_ARTIFACTS/spots_window.png" 2>/dev/null || true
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
echo "locale $LC_ALL: the rows' decimal separator is '$separator'"

"$wine_run" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d $((96 * scale)) /f >"$work/reg.log" 2>&1 || fail "cannot set the prefix's DPI"
"$wine_run" "$prefix" --stop >/dev/null 2>&1 || true
# Wide enough for the list window beside the main window.
start_xvfb "$(px 2000)x$(px 900)"
"$wine_run" "$prefix" "$app" >"$work/app.log" 2>&1 &
app_pid=$!

win=$(wait_for_window 90 '^Ratiowise$') || fail "no window captioned Ratiowise"
eval "$(xdotool getwindowgeometry --shell "$win")"
main_x=$X
main_y=$Y
chart_w=$(px 559)
chart_h=$(px 424)

no_error_box() {
    [[ -z "$(visible_windows '^Error$')" ]] || fail "error box $1"
}

spots_shown() {
    [[ -n "$(visible_windows '^Sweet spots$')" ]]
}

# The list as inspect_window.exe reads it: "focus", "columns", "row" and "selected" lines.
read_list() {
    "$wine_run" "$prefix" "$inspect_exe" --list TfrmSweetSpots 2>"$work/inspect.log" |
        tr -d '\r' >"$work/list.txt" || fail "inspect_window.exe --list: $(cat "$work/inspect.log")"
}
rows() {
    awk -F'\t' '$1 == "row" {print $3 "|" $4 "|" $5 "|" $6 "|" $7}' "$work/list.txt"
}
# The screen point in the middle of the first cell of row ROW (from 0) of the last read_list.
row_point() {
    awk -F'\t' -v row="$1" -v x="$spots_x" -v y="$spots_y" '$1 == "row" && n++ == row {
            split($2, r, " "); print x + r[1] + 10, y + r[2] + int(r[4] / 2)
        }' "$work/list.txt"
}
# Clicks row ROW of the list.
click_row() {
    local at
    read_list
    at=$(row_point "$1")
    [[ -n "$at" ]] || fail "no row $1 in the list"
    xdotool mousemove ${at% *} ${at#* } click 1
    sleep 0.5
}
selected_row() {
    awk -F'\t' '$1 == "selected" {print $2}' "$work/list.txt"
}
focused() {
    awk -F'\t' '$1 == "focus" {print $2}' "$work/list.txt"
}
status_text() {
    "$wine_run" "$prefix" "$inspect_exe" TfrmSweetSpots 2>"$work/inspect.log" | tr -d '\r' |
        awk -F'\t' '$1 == 1 && $2 == "Static" {last = $5} END {print last}'
}
# wait_for_status TEXT: waits up to 6 s for the status line to read TEXT; `status` holds what it
# read last, and the result says whether that is TEXT.
wait_for_status() {
    status=""
    for _ in $(seq 30); do
        status=$(status_text)
        [[ "$status" == "$1" ]] && return 0
        sleep 0.2
    done
    return 1
}

# The spots of `ratiowise-cli spots --count 0` for the settings given, as the list's rows
# (rank, HTT to set, CPU, memory, LDT), into $work/spots.csv and $work/expected.txt. With
# --changed first, the spots must differ from the last ones: a list that follows a change
# is only seen to follow when the change gives other spots.
expect_spots() {
    local changed=""
    if [[ "${1:-}" == --changed ]]; then
        changed=1
        shift
        cp "$work/expected.txt" "$work/before.txt"
    fi
    "$cli" spots --count 0 --decimal-separator="$separator" "$@" >"$work/spots.csv" ||
        fail "ratiowise-cli spots $*"
    python3 -c '
import csv, sys
for row in csv.DictReader(open(sys.argv[1], newline="")):
    print("|".join(row[k] for k in ("Rank", "HTT to set", "CPU (readout)", "Mem (readout)",
                                    "LDT (readout)")))
' "$work/spots.csv" >"$work/expected.txt"
    [[ -s "$work/expected.txt" ]] || fail "ratiowise-cli spots $* gives no spots to compare"
    if [[ -n "$changed" ]] && cmp -s "$work/before.txt" "$work/expected.txt"; then
        fail "ratiowise-cli spots $* gives the spots of before: the test proves nothing here"
    fi
}
# The exact HTT of rank `rank` in the last expect_spots.
spot_htt() {
    python3 -c '
import csv, sys
print(list(csv.DictReader(open(sys.argv[1], newline="")))[int(sys.argv[2]) - 1]["HTT"])
' "$work/spots.csv" "$1"
}

# Waits until the list shows the expected rows.
list_matches() {
    local _
    for _ in $(seq 30); do
        read_list
        rows >"$work/rows.txt"
        cmp -s "$work/rows.txt" "$work/expected.txt" && return 0
        sleep 0.2
    done
    diff "$work/expected.txt" "$work/rows.txt" | head -20
    return 1
}

reference() {
    local name=$1 w=$2 h=$3
    shift 3
    "$cli" chart --width "$w" --height "$h" "$@" --out "$work/$name.ppm"
    "$cli" table --width "$w" "$@" >"$work/$name.csv"
}

# Waits until the chart area shows the chart REFERENCE (W x H) with the cursor line of HTT, or
# with no line at all when HTT is "none".
chart_shows() {
    local name=$1 w=$2 h=$3 htt=$4 out="" _
    for _ in $(seq 50); do
        import -window "$win" "$work/shot.png"
        convert "$work/shot.png" -crop "${w}x${h}+$(px 129)+0" +repage "$work/chart.ppm"
        if [[ "$htt" == none ]]; then
            out=$(compare -metric AE "$work/chart.ppm" "$work/$name.ppm" null: 2>&1 || true)
            [[ "$out" == 0 ]] && return 0
            out="differs in $out pixels"
        elif out=$(python3 "$here/cursor_column.py" "$work/chart.ppm" "$work/$name.ppm" \
            "$work/$name.csv" "$htt"); then
            echo "cursor line at column $out for HTT $htt"
            return 0
        fi
        sleep 0.1
    done
    echo "chart area against $name with line at $htt: $out"
    return 1
}

# The main window's readout, and what `ratiowise-cli point` says for HTT.
readout_is_point() {
    local htt=$1 expected readout="" _
    expected=$("$cli" --decimal-separator="$separator" point "$htt" |
        python3 -c '
import sys
parts = dict(p.split(" = ", 1) for p in sys.stdin.read().strip().split("  ") if " = " in p)
print("|".join(k + " = " + parts[k] for k in ("HTT", "CPU", "Mem", "LDT")))')
    for _ in $(seq 30); do
        "$wine_run" "$prefix" "$inspect_exe" TfrmMain 2>"$work/inspect.log" | tr -d '\r' \
            >"$work/controls.txt" || fail "inspect_window.exe: $(cat "$work/inspect.log")"
        readout=$(awk -F'\t' '$5 ~ /^(HTT|CPU|Mem|LDT) = / {print $5}' "$work/controls.txt" |
            paste -sd'|')
        [[ "$readout" == "$expected" ]] && return 0
        sleep 0.1
    done
    echo "readout '$readout', not '$expected'"
    return 1
}

reference plain "$chart_w" "$chart_h"
chart_shows plain "$chart_w" "$chart_h" none || fail "default chart"

# Ctrl+Shift+P in the main window (a click on the chart area, which takes no focus, makes it
# the active window) opens the list.
xdotool mousemove $((main_x + $(px 400))) $((main_y + $(px 200))) click 1
sleep 0.3
xdotool key ctrl+shift+p
spots=$(wait_for_window 10 '^Sweet spots$') || fail "no sweet spots window after Ctrl+Shift+P"
eval "$(xdotool getwindowgeometry --shell "$spots")"
# With no window manager the X window of a window with a caption is its client area.
[[ "$WIDTH" == $(px 640) && "$HEIGHT" == $(px 300) ]] ||
    fail "sweet spots window ${WIDTH}x${HEIGHT}, not $(px 640)x$(px 300)"
# Beside the main window: nothing of the chart area is hidden.
((X >= main_x + $(px 688) || X + WIDTH <= main_x + $(px 129) || Y >= main_y + chart_h ||
    Y + HEIGHT <= main_y)) || fail "the sweet spots window at $X,$Y covers the chart"
spots_x=$X
spots_y=$Y
# Every control lies within the client area.
"$wine_run" "$prefix" "$inspect_exe" TfrmSweetSpots 2>"$work/inspect.log" | tr -d '\r' \
    >"$work/spots_controls.txt" || fail "inspect_window.exe: $(cat "$work/inspect.log")"
awk -F'\t' -v w="$WIDTH" -v h="$HEIGHT" '$1 > 0 {
        split($4, r, " ")
        if (r[1] < 0 || r[2] < 0 || r[1] + r[3] > w || r[2] + r[4] > h) { print; bad = 1 }
    } END { exit bad }' "$work/spots_controls.txt" ||
    fail "controls outside the client area: $(cat "$work/spots_controls.txt")"
grep -qP '^1\tSysListView32\t1\t' "$work/spots_controls.txt" ||
    fail "no list view that takes the focus: $(cat "$work/spots_controls.txt")"

expect_spots
list_matches || fail "the list after Ctrl+Shift+P is not ratiowise-cli spots --count 0"
grep -qxP 'columns\tRank\tHTT\tCPU\tMemory\tLDT' "$work/list.txt" ||
    fail "the list's columns: $(grep columns "$work/list.txt")"
[[ "$(focused)" == SysListView32 && "$(selected_row)" == -1 ]] ||
    fail "after opening: focus on $(focused), row $(selected_row) selected"
chart_shows plain "$chart_w" "$chart_h" none || fail "the chart changed when the list opened"

# Down in the list selects the best spot: the readout shows it, the line marks it, and Copy
# chart copies the chart without the line.
xdotool key Down
read_list
[[ "$(selected_row)" == 0 ]] || fail "Down selected row $(selected_row)"
best=$(spot_htt 1)
readout_is_point "$best" || fail "readout after selecting the best spot $best"
chart_shows plain "$chart_w" "$chart_h" "$best" || fail "cursor line of the best spot"
# Back in the main window (a click on the readout strip, away from the chart), Copy chart.
xdotool mousemove $((main_x + $(px 4))) $((main_y + $(px 440))) click 1
sleep 0.5
xdotool key ctrl+c
copied=""
for _ in $(seq 30); do
    if xclip -selection clipboard -t image/bmp -o >"$work/clipboard.bmp" 2>/dev/null &&
        [[ "$(compare -metric AE "$work/clipboard.bmp" "$work/plain.ppm" null: 2>&1 || true)" == 0 ]]; then
        copied=1
        break
    fi
    sleep 0.1
done
[[ -n "$copied" ]] || fail "Copy chart with a spot selected is not the plain chart"
chart_shows plain "$chart_w" "$chart_h" "$best" || fail "the line went with Copy chart"

# A click on the third row selects it.
count=$(wc -l <"$work/expected.txt")
((count >= 3)) || fail "only $count spots for the default settings"
click_row 2
read_list
[[ "$(selected_row)" == 2 ]] || fail "a click on the third row selected row $(selected_row)"
third=$(spot_htt 3)
readout_is_point "$third" || fail "readout after clicking the third spot $third"
chart_shows plain "$chart_w" "$chart_h" "$third" || fail "cursor line of the third spot"
# The mouse over the chart takes the readout and the line; the row stays selected, and a click
# on it brings both back.
xdotool mousemove $((main_x + $(px 400))) $((main_y + $(px 200)))
chart_shows plain "$chart_w" "$chart_h" none || fail "the line stayed under the mouse"
read_list
[[ "$(selected_row)" == 2 ]] || fail "the mouse over the chart changed the selection"
click_row 2
readout_is_point "$third" || fail "readout after clicking the selected row again"
chart_shows plain "$chart_w" "$chart_h" "$third" || fail "the line after clicking the row again"

# Shift+Tab goes to the step field, Tab back to the list.
xdotool key shift+Tab
sleep 0.3
read_list
[[ "$(focused)" == Edit ]] || fail "Shift+Tab from the list went to $(focused)"
xdotool key Tab
sleep 0.3
read_list
[[ "$(focused)" == SysListView32 ]] || fail "Tab from the step went to $(focused)"

# A step of 0.7 (a decimal grid), read by Enter.
xdotool key shift+Tab ctrl+a
xdotool type 0.7
xdotool key Return
expect_spots --changed --step 0.7
list_matches || fail "the list for step 0.7"
# An invalid step read by leaving the field: the status says so, and no box opens.
xdotool key ctrl+a
xdotool type abc
xdotool key Tab
wait_for_status "Invalid step" || fail "the status after step 'abc' is '$status'"
sleep 1
no_error_box "after an invalid step"
# Steps as a user may type them, each read by Enter: the list and the status line are what the
# command line gives for the same text (its rows; or, where it refuses, its message and no
# rows; or "Invalid step" where it cannot read the text, with the last good step's list kept),
# and no box opens. 0 is no grid; "0,5" is no number for a field, whatever the locale.
xdotool key shift+Tab
for step in 0 "+.5" "2.50" " 3" 0.3e1 . "0,5" -1 999999999999999999999999999999999999 \
    1e-9 1e-400 1e999999999; do
    want_status=""
    if "$cli" spots --count 0 --decimal-separator="$separator" "--step=$step" \
        >"$work/step.csv" 2>"$work/step.err"; then
        cp "$work/step.csv" "$work/spots.csv"
        python3 -c '
import csv, sys
for row in csv.DictReader(open(sys.argv[1], newline="")):
    print("|".join(row[k] for k in ("Rank", "HTT to set", "CPU (readout)", "Mem (readout)",
                                    "LDT (readout)")))
' "$work/spots.csv" >"$work/expected.txt"
        [[ -s "$work/expected.txt" ]] || want_status="No sweet spots"
    elif grep -q '^Invalid step for --step' "$work/step.err"; then
        want_status="Invalid step" # the list stays that of the last good step
    else
        want_status=$(cat "$work/step.err")
        : >"$work/expected.txt"
    fi
    xdotool key ctrl+a
    xdotool type -- "$step"
    xdotool key Return
    wait_for_status "$want_status" ||
        fail "the status after step '$step' is '$status', not '$want_status'"
    list_matches || fail "the list for step '$step'"
    no_error_box "after step '$step'"
done
sleep 1
no_error_box "after the steps"
kill -0 "$app_pid" 2>/dev/null || fail "a step ended the program"
# Back to a step of 1: the status line is empty again.
xdotool key ctrl+a
xdotool type 1
xdotool key Return
expect_spots --changed
list_matches || fail "the list for step 1 again"
[[ -z "$(status_text)" ]] || fail "the status after step 1 is '$(status_text)'"
xdotool key Tab Home
read_list
[[ "$(selected_row)" == 0 ]] || fail "Home selected row $(selected_row)"
chart_shows plain "$chart_w" "$chart_h" "$best" || fail "cursor line of the best spot again"

# A settings pass in the main window: HTT graph max 280 (the field at 72, 360) and Enter.
xdotool mousemove $((main_x + $(px 96))) $((main_y + $(px 371))) click 1
sleep 0.3
xdotool key ctrl+a
xdotool type 280
xdotool key Return
expect_spots --changed --htt-max=280
list_matches || fail "the list after HTT graph max 280"
reference htt280 "$chart_w" "$chart_h" --htt-max=280
read_list
selected=$(selected_row)
if [[ "$selected" -ge 0 ]]; then
    # The best spot's HTT is still in the list: it stays selected, its line moves with the
    # chart's new columns.
    [[ "$(spot_htt $((selected + 1)))" == "$best" ]] ||
        fail "row $selected selected after the pass, not the HTT $best"
    chart_shows htt280 "$chart_w" "$chart_h" "$best" || fail "cursor line after the pass"
else
    chart_shows htt280 "$chart_w" "$chart_h" none || fail "a line with no spot selected"
fi
no_error_box "after the settings pass"

# A tick in the options window: "11:12" (box 1 of the ratios, at 8, 18 + 17).
xdotool mousemove $((main_x + $(px 61))) $((main_y + $(px 404))) click 1
options=$(wait_for_window 10 '^More options$') || fail "no options window"
eval "$(xdotool getwindowgeometry --shell "$options")"
border=$(((WIDTH - $(px 241)) / 2))
caption=$((HEIGHT - $(px 154) - border))
xdotool mousemove $((X + border + $(px 16))) $((Y + caption + $(px 43))) click 1
expect_spots --changed --htt-max=280 --ratios=11100101
list_matches || fail "the list after ticking the 11:12 ratio"
xdotool mousemove $((main_x + $(px 61))) $((main_y + $(px 404))) click 1
for _ in $(seq 50); do
    [[ -z "$(visible_windows '^More options$')" ]] && break
    sleep 0.1
done

# Select the best spot of these settings, then resize: the list stays, the line follows.
click_row 0
read_list
[[ "$(selected_row)" == 0 ]] || fail "a click on the first row selected row $(selected_row)"
best=$(spot_htt 1)
readout_is_point "$best" || fail "readout after clicking the best spot $best"
reference ratio "$chart_w" "$chart_h" --htt-max=280 --ratios=11100101
chart_shows ratio "$chart_w" "$chart_h" "$best" || fail "cursor line before the resize"
# (Narrower: a wider window would reach under the list window.)
xdotool windowsize "$win" "$(px 640)" "$(px 500)"
wide_w=$(($(px 640) - $(px 129)))
wide_h=$(($(px 500) - $(px 22)))
reference wide "$wide_w" "$wide_h" --htt-max=280 --ratios=11100101
chart_shows wide "$wide_w" "$wide_h" "$best" || fail "cursor line after the resize"
list_matches || fail "the list after the resize"
read_list
[[ "$(selected_row)" == 0 ]] || fail "the resize changed the selection to $(selected_row)"

# The list window made larger: the list grows with it, the status line keeps to the bottom.
xdotool windowsize "$spots" "$(px 700)" "$(px 400)"
expected_list="$(px 8) $(px 38) $(px 684) $(px 332)"
expected_status="$(px 8) $(px 376) $(px 684) $(px 16)"
for _ in $(seq 30); do
    "$wine_run" "$prefix" "$inspect_exe" TfrmSweetSpots 2>"$work/inspect.log" | tr -d '\r' \
        >"$work/spots_controls.txt" || fail "inspect_window.exe: $(cat "$work/inspect.log")"
    list_rect=$(awk -F'\t' '$1 == 1 && $2 == "SysListView32" {print $4}' "$work/spots_controls.txt")
    status_rect=$(awk -F'\t' '$1 == 1 && $2 == "Static" {last = $4} END {print last}' \
        "$work/spots_controls.txt")
    [[ "$list_rect" == "$expected_list" && "$status_rect" == "$expected_status" ]] && break
    sleep 0.2
done
[[ "$list_rect" == "$expected_list" && "$status_rect" == "$expected_status" ]] ||
    fail "in a window of $(px 700)x$(px 400) the list is at $list_rect, the status at $status_rect"

# Escape closes the list window and takes the line away. (A click on the status line makes
# the list window active without touching the list.)
status_at=$(awk -F'\t' '$1 == 1 && $2 == "Static" {split($4, r, " "); at = (r[1] + 2) " " (r[2] + 2)}
                       END {print at}' "$work/spots_controls.txt")
xdotool mousemove $((spots_x + ${status_at% *})) $((spots_y + ${status_at#* })) click 1
sleep 0.3
xdotool key Escape
for _ in $(seq 50); do
    spots_shown || break
    sleep 0.1
done
spots_shown && fail "Escape did not close the sweet spots window"
chart_shows wide "$wide_w" "$wide_h" none || fail "the line stayed after the list closed"
kill -0 "$app_pid" 2>/dev/null || fail "closing the list ended the program"

# The chart's context menu: its last item opens the list again, for the settings now.
xdotool mousemove $((main_x + $(px 400))) $((main_y + $(px 200))) click 3
sleep 0.5
xdotool key Up Return
wait_for_window 10 '^Sweet spots$' >/dev/null ||
    fail "no sweet spots window from the chart's context menu"
list_matches || fail "the list opened from the menu"
read_list
[[ "$(selected_row)" == -1 ]] || fail "the reopened list has row $(selected_row) selected"

# Random keys, rows, steps and mouse moves (RATIOWISE_SPOTS_SEED replays a run): the program
# lives, opens no box, and the list is the command line's for the last step it could read.
seed=${RATIOWISE_SPOTS_SEED:-$RANDOM}
echo "random actions with seed $seed"
RANDOM=$seed
steps=(1 0.5 0.25 2 0 abc -3 1e-9 "" 7 0.1 1e999999999 "  5" 12345678901234567890123)
keys=(Down Up Home End Next Prior Tab shift+Tab space)
good_step=1
# The settings the window has now; the step field holds $good_step and the list has the focus.
now=(--htt-max=280 --ratios=11100101)
for _ in $(seq 40); do
    case $((RANDOM % 5)) in
    0 | 1)
        xdotool key "${keys[RANDOM % ${#keys[@]}]}"
        ;;
    2)
        step=${steps[RANDOM % ${#steps[@]}]}
        read_list
        if [[ "$(focused)" != Edit ]]; then
            xdotool key shift+Tab
        fi
        xdotool key ctrl+a BackSpace
        [[ -n "$step" ]] && xdotool type -- "$step"
        xdotool key Return
        if "$cli" spots --count 0 "${now[@]}" "--step=$step" >/dev/null 2>"$work/step.err" ||
            ! grep -q '^Invalid step for --step' "$work/step.err"; then
            good_step=$step
        fi
        ;;
    3)
        read_list
        rows_now=$(grep -c '^row' "$work/list.txt" || true)
        if ((rows_now > 0)); then
            at=$(row_point $((RANDOM % rows_now)))
            [[ -n "$at" ]] && xdotool mousemove ${at% *} ${at#* } click 1
        fi
        ;;
    4)
        xdotool mousemove $((main_x + $(px 129) + RANDOM % chart_w)) $((main_y + RANDOM % chart_h))
        ;;
    esac
    sleep 0.1
    no_error_box "during the random actions (seed $seed)"
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended during the random actions (seed $seed)"
done
sleep 0.5
# Whatever was typed last, Return reads it once more; the list is that of the last good step.
if "$cli" spots --count 0 "${now[@]}" --decimal-separator="$separator" "--step=$good_step" \
    >"$work/spots.csv" 2>/dev/null; then
    python3 -c '
import csv, sys
for row in csv.DictReader(open(sys.argv[1], newline="")):
    print("|".join(row[k] for k in ("Rank", "HTT to set", "CPU (readout)", "Mem (readout)",
                                    "LDT (readout)")))
' "$work/spots.csv" >"$work/expected.txt"
else
    : >"$work/expected.txt"
fi
list_matches || fail "after the random actions (seed $seed) the list is not that of step '$good_step'"
no_error_box "at the end"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "sweet spots window under wine at $((96 * scale)) dpi: rows, step, selection, cursor line, following the main window, keyboard and menu as expected"
