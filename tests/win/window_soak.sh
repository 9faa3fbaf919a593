#!/usr/bin/env bash
# A soak of ratiowise.exe under wine: random user actions for a time budget (the mouse over the
# chart, valid and invalid texts in random fields followed by Tab, Shift+Tab, Enter or Escape,
# error boxes answered, the options window toggled and its boxes clicked, the window resized,
# the chart's shortcuts), then: the program is alive, no error box is left open, and once the
# settings in force have been drawn (a resize) and written back into the fields (Escape), the
# chart area equals, pixel for pixel, `ratiowise-cli chart` for the texts the fields show and the
# ticks the options window shows; Enter on those texts opens no box and draws the same.
#
# usage: window_soak.sh WINE_RUN PREFIX PATH/TO/ratiowise.exe PATH/TO/native/ratiowise-cli
#                       PATH/TO/inspect_window.exe
# Environment: RATIOWISE_SOAK_SEED replays a run (each run prints its seed);
# RATIOWISE_SOAK_SECONDS is the time budget for the random actions (default 45).
set -euo pipefail

wine_run=$1
prefix=$2
app=$3
cli=$4
inspect_exe=$5

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../gui/xvfb_lib.sh"
require_tools "window soak under wine" "xvfb xdotool imagemagick wine" \
    Xvfb xdotool import compare wine

seconds=${RATIOWISE_SOAK_SECONDS:-45}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "RATIOWISE_SOAK_SECONDS must be a whole number"; exit 2; }
seed=${RATIOWISE_SOAK_SEED:-$(((RANDOM << 15) | RANDOM))}
[[ "$seed" =~ ^[0-9]+$ ]] || { echo "RATIOWISE_SOAK_SEED must be a whole number"; exit 2; }
echo "seed $seed, $seconds s"
RANDOM=$seed

begin_session
stop_wine() {
    "$wine_run" "$prefix" --stop >/dev/null 2>&1 || true
    end_session
}
trap stop_wine EXIT
actions=()
fail() {
    echo "FAIL: $*"
    echo "seed $seed (replay with RATIOWISE_SOAK_SEED=$seed); the last actions:"
    printf '  %s\n' "${actions[@]: -15}"
    if [[ -n "${RATIOWISE_TEST_ARTIFACTS:-}" && -n "${DISPLAY:-}" ]]; then
        mkdir -p "$RATIOWISE_TEST_ARTIFACTS"
        import -window root "$RATIOWISE_TEST_ARTIFACTS/window_soak.png" 2>/dev/null || true
    fi
    show_logs
    exit 1
}
act() {
    actions+=("$*")
}

export LC_ALL=C.UTF-8
start_xvfb 1600x1200
"$wine_run" "$prefix" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
win=$(wait_for_window 90 '^Ratiowise$') ||
    fail "no window captioned Ratiowise"
eval "$(xdotool getwindowgeometry --shell "$win")"
left=$X
top=$Y
width=$WIDTH
height=$HEIGHT

# The fields in the order of the settings pass: the top of each (at left 72), the command
# line's option and the text at start.
field_tops=(24 48 72 96 144 168 192 240 264 288 336 360)
options=(cpu-min cpu-max cpu-graph-min max-mult mem-min mem-max mem-graph-min ldt-min ldt-max
    ldt-graph-min htt-min htt-max)
centres=(2200 2400 2050 10 240 260 200 800 1000 600 200 300)
odd_numbers=("1e3" "+240" "-5" "." "  2200" "2.5e3" "0" "1e308" "1e-300" "99999999999" "10.25"
    "0.5" "1E2" "-0")
not_numbers=("abc" "" " " "2,5" "2200 " "1e" "--5" "1.2.3" "0x10" "e5" "+" "12a")

alive() {
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
}
error_boxes() {
    visible_windows '^Error$'
}
options_window() {
    visible_windows '^More options$' | head -n1
}
# Answers every open error box with Return, Space or Escape, each once: the key goes to the box,
# and the next key only once that box has gone (with no window manager, wine takes a second to
# unmap a closed window; a key sent meanwhile would reach the field, whose pass may open a new
# box).
answer_boxes() {
    local key=${1:-Return} box _ __
    for _ in $(seq 20); do
        box=$(error_boxes | head -n1)
        [[ -z "$box" ]] && return 0
        # The box takes the keyboard (a box that opens while another window is being activated
        # may find the X focus elsewhere); once more if the first key went astray.
        for attempt in 1 2; do
            act "answer the error box with $key"
            xdotool windowfocus "$box" 2>/dev/null || true
            xdotool key "$key"
            for __ in $(seq 30); do
                error_boxes | grep -qx "$box" || continue 3
                sleep 0.1
            done
        done
        fail "the error box does not close on $key"
    done
    fail "error boxes keep opening"
}

a_text() {
    local field=$1 kind=$((RANDOM % 100))
    if ((kind < 45)); then
        local value=$((centres[field] * (30 + RANDOM % 141) / 100))
        case $((RANDOM % 3)) in
        0) echo "$value" ;;
        1) echo "$value.$((RANDOM % 10))" ;;
        *) echo "$value.$((RANDOM % 100))" ;;
        esac
    elif ((kind < 65)); then
        echo "${odd_numbers[RANDOM % ${#odd_numbers[@]}]}"
    else
        echo "${not_numbers[RANDOM % ${#not_numbers[@]}]}"
    fi
}

click_field() {
    xdotool mousemove $((left + 96)) $((top + field_tops[$1] + 11)) click 1
}

edit_field() {
    local field=$((RANDOM % 12)) text end
    text=$(a_text "$field")
    local ends=(Tab Tab shift+Tab Return Return Escape)
    end=${ends[RANDOM % ${#ends[@]}]}
    act "field ${options[field]}: '$text' then $end"
    click_field "$field"
    sleep 0.1
    answer_boxes
    xdotool key ctrl+a BackSpace
    [[ -n "$text" ]] && xdotool type -- "$text"
    xdotool key "$end"
}

toggle_options() {
    act "click More options"
    xdotool mousemove $((left + 61)) $((top + 404)) click 1
}

click_box() {
    local options_id k column x y
    options_id=$(options_window)
    [[ -n "$options_id" ]] || return 0
    eval "$(xdotool getwindowgeometry --shell "$options_id")"
    local border=$(((WIDTH - 241) / 2))
    local caption=$((HEIGHT - 154 - border))
    if ((RANDOM % 2 == 0)); then
        column=ratios
        k=$((RANDOM % 8))
        x=16
    else
        column=ldt
        k=$((RANDOM % 7))
        x=128
    fi
    y=$((26 + 17 * k))
    act "tick box $k of the $column column"
    xdotool mousemove $((X + border + x)) $((Y + caption + y)) click 1
}

resize() {
    local w=$1 h=$2
    act "resize to ${w}x$h"
    xdotool windowsize "$win" "$w" "$h"
    width=$w
    height=$h
}

deadline=$((SECONDS + seconds))
count=0
while ((SECONDS < deadline)); do
    alive
    choice=$((RANDOM % 100))
    if ((choice < 25)); then
        chart_w=$((width > 130 ? width - 129 : 1))
        x=$((left + 129 + RANDOM % chart_w))
        y=$((top + RANDOM % (height > 23 ? height - 22 : 1)))
        act "mouse to $x,$y"
        xdotool mousemove "$x" "$y"
    elif ((choice < 60)); then
        edit_field
    elif ((choice < 70)); then
        keys=(Tab shift+Tab Return Escape space)
        key=${keys[RANDOM % ${#keys[@]}]}
        act "key $key"
        xdotool key "$key"
    elif ((choice < 78)); then
        toggle_options
    elif ((choice < 88)); then
        click_box
    elif ((choice < 94)); then
        resize $((300 + RANDOM % 900)) $((200 + RANDOM % 700))
    else
        shortcuts=(ctrl+shift+c ctrl+c)
        key=${shortcuts[RANDOM % 2]}
        act "key $key"
        xdotool key "$key"
    fi
    sleep 0.05
    answers=(Return space Escape)
    answer_boxes "${answers[RANDOM % 3]}"
    count=$((count + 1))
done
echo "$count actions"

# The end: the window at its layout size, then the ticks read from the options window, which
# is then hidden (the button keeps the focus, so the next click into a field runs no pass).
alive
resize 688 446
sleep 0.5
answer_boxes
inspect() {
    "$wine_run" "$prefix" "$inspect_exe" "$1" 2>"$work/inspect.log" | tr -d '\r' \
        >"$work/controls.txt" || fail "inspect_window.exe $1: $(cat "$work/inspect.log")"
}
# Whether the options window is shown, as the program has it (X lags behind by the second wine
# waits before it unmaps a hidden window).
options_state() {
    if "$wine_run" "$prefix" "$inspect_exe" TfrmMoreOptions >/dev/null 2>&1; then
        echo shown
    else
        echo hidden
    fi
}
for want in shown hidden; do
    # A click that leaves a field with a bad text opens an error box, which takes the click.
    for _ in $(seq 5); do
        [[ "$(options_state)" == "$want" ]] && break
        toggle_options
        for __ in $(seq 50); do
            [[ "$(options_state)" == "$want" || -n "$(error_boxes)" ]] && break
            sleep 0.1
        done
        answer_boxes
    done
    [[ "$(options_state)" == "$want" ]] || fail "the options window cannot be $want"
    if [[ "$want" == shown ]]; then
        inspect TfrmMoreOptions
        ticks=$(awk -F'\t' '$6 != "-" {printf "%s", $6}' "$work/controls.txt")
        [[ "$ticks" =~ ^[01]{15}$ ]] || fail "the options window shows the ticks '$ticks'"
    fi
done

for _ in $(seq 50); do
    [[ -z "$(options_window)" ]] && break
    sleep 0.1
done
[[ -z "$(options_window)" ]] || fail "the hidden options window is still on the screen"

# Into a field, a resize that draws the settings in force, then Escape, which writes them into
# the fields: the chart is the command line's for those texts and ticks.
click_field 0
sleep 0.3
[[ -z "$(error_boxes)" ]] || fail "a click into a field from the button opened an error box"
resize 700 460
resize 688 446
xdotool key Escape
sleep 0.5
# Compares the chart area with the command line's chart for the texts the fields show now.
chart_matches_fields() {
    local what=$1 texts args=() k differing="" _
    inspect TfrmMain
    mapfile -t texts < <(awk -F'\t' '$2 == "Edit" {print $5}' "$work/controls.txt")
    ((${#texts[@]} == 12)) || fail "$what: ${#texts[@]} fields"
    for k in $(seq 0 11); do
        args+=("--${options[k]}=${texts[k]}")
    done
    "$cli" "${args[@]}" --ratios="${ticks:0:8}" --ldt-mults="${ticks:8:7}" chart --width 559 \
        --height 424 --out "$work/expected.ppm" ||
        fail "$what: ratiowise-cli refuses the fields' texts ${texts[*]}"
    for _ in $(seq 50); do
        import -window "$win" "$work/shot.png"
        convert "$work/shot.png" -crop 559x424+129+0 +repage "$work/chart.png"
        differing=$(compare -metric AE "$work/chart.png" "$work/expected.ppm" null: 2>&1 || true)
        [[ "$differing" == 0 ]] && { fields_now="${texts[*]}"; return 0; }
        sleep 0.1
    done
    fail "$what: the chart differs in $differing pixels from ratiowise-cli ${args[*]} --ratios=${ticks:0:8} --ldt-mults=${ticks:8:7}"
}
chart_matches_fields "after a resize and Escape"
escaped=$fields_now

xdotool key Return
sleep 1
[[ -z "$(error_boxes)" ]] || fail "Enter on the written-back texts $escaped opened an error box"
chart_matches_fields "after Enter"
[[ "$fields_now" == "$escaped" ]] || fail "Enter changed the fields from $escaped to $fields_now"

alive
[[ -z "$(error_boxes)" ]] || fail "an error box is open at the end"
echo "soak under wine: $count actions, alive, the chart equals ratiowise-cli for the fields ($escaped) and ticks $ticks"
