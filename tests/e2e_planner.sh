#!/usr/bin/env bash
# End-to-end check of the year planner on a private X server with a window manager, driven
# by real X input as a person would: it starts with a file and paints its events, a drag
# over days opens the event dialog and adds an event, Ctrl+S writes it into the file, undo
# and redo follow in the caption, closing with unsaved changes asks first, and a malformed
# file gets a message and opens nothing. Every wait is bounded.
#
# Usage: e2e_planner.sh PATH/TO/yearcal-planner   (needs Xvfb, openbox, xdotool, ImageMagick)
set -euo pipefail

program=$(realpath "$1")
work=$(mktemp -d)
server_pid=""
wm_pid=""
planner_pid=""
# shellcheck source=e2e_x_server.sh
source "$(dirname "$(realpath "$0")")/e2e_x_server.sh"
need_x_tools

cleanup() {
    for pid in "$planner_pid" "$wm_pid" "$server_pid"; do
        stop "$pid"
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/planner.log" ] && cat "$work/planner.log" >&2
    exit 1
}

start_server || fail "no X server could be started"
start_wm || fail "the window manager did not start"
unset QT_QPA_PLATFORM
# The planner's settings stay in the scratch folder.
export XDG_CONFIG_HOME="$work/config"

# The planner opens on this year. Two marks in one week row (weeks start on Monday): an
# orange one on its first Monday of February and a lime one on the Wednesday after, from
# which the test finds where the days are.
year=$(date +%Y)
for day in 1 2 3 4 5 6 7; do
    if [ "$(date -d "$year-02-0$day" +%u)" = 1 ]; then
        monday=$(date -d "$year-02-0$day" +%Y%m%d)
    fi
done
wednesday=$(date -d "$monday + 2 days" +%Y%m%d)
thursday=$(date -d "$monday + 3 days" +%Y%m%d)
sunday=$(date -d "$monday + 6 days" +%Y%m%d)
event() {  # UID DATE SUMMARY COLOR
    printf 'BEGIN:VEVENT\r\nUID:%s\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:%s\r\n' "$1" "$2"
    printf 'SUMMARY:%s\r\nCOLOR:%s\r\nX-KEPT:as written\r\nEND:VEVENT\r\n' "$3" "$4"
}
{
    printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//yearcal tests//EN\r\n'
    event first@tests "$monday" Dentist orange
    event second@tests "$wednesday" Concert lime
    printf 'BEGIN:VTODO\r\nUID:todo@tests\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Pack\r\nEND:VTODO\r\n'
    printf 'END:VCALENDAR\r\n'
} >"$work/plans.ics"

"$program" "$work/plans.ics" >"$work/planner.log" 2>&1 &
planner_pid=$!

window=""
find_window() {
    window=$(xdotool search --onlyvisible --name '^plans\.ics — yearcal-planner$' | head -n 1)
    [ -n "$window" ]
}
wait_while_running "$planner_pid" 15 find_window || fail "no planner window for plans.ics appeared"
caption_is() {
    [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]
}

# The bounding box of one colour on the screen, as "x y width height".
box_of() {
    import -window root "$work/shot.png"
    "$convert" "$work/shot.png" -fill black +opaque "$1" -fill white -opaque "$1" -trim \
        -format '%X %Y %w %h' info: | tr -d '+'
}
painted() {
    orange=$(box_of 'rgb(255,165,0)') && lime=$(box_of 'rgb(0,255,0)') &&
        [ "$(wc -w <<<"$orange")" = 4 ] && [ "$(wc -w <<<"$lime")" = 4 ] &&
        [ "$(cut -d' ' -f3 <<<"$orange")" -gt 5 ] && [ "$(cut -d' ' -f3 <<<"$lime")" -gt 5 ]
}
wait_for 10 painted || fail "the file's events are not painted (orange: $orange, lime: $lime)"
read -r ox oy ow oh <<<"$orange"
read -r lx _ _ _ <<<"$lime"
# Two days from the Monday's box to the Wednesday's: one column is half that.
pitch=$(((lx - ox) / 2))
[ "$pitch" -gt 5 ] || fail "the marks are not in one row (orange $orange, lime $lime)"
row_y=$((oy + oh / 2))
day_x() { echo $((ox + ow / 2 + $1 * pitch)); }

# A drag from the Thursday to the Sunday opens the dialog; typing a name and Return adds it.
xdotool mousemove --sync "$(day_x 3)" "$row_y" mousedown 1
xdotool mousemove --sync "$(day_x 5)" "$row_y"
xdotool mousemove --sync "$(day_x 6)" "$row_y" mouseup 1
dialog_open() {
    xdotool search --onlyvisible --name '^New Event$' >/dev/null
}
wait_for 10 dialog_open || fail "the drag opened no event dialog"
xdotool type --delay 20 "Holidays"
xdotool key Return
wait_for 10 caption_is "plans.ics* — yearcal-planner" ||
    fail "no unsaved change after the dialog: $(xdotool getwindowname "$window")"

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key ctrl+s
wait_for 10 caption_is "plans.ics — yearcal-planner" || fail "Ctrl+S did not save"
grep -q $'^SUMMARY:Holidays\r$' "$work/plans.ics" || fail "the new event is not in the file"
grep -q $'^DTSTART;VALUE=DATE:'"$thursday"$'\r$' "$work/plans.ics" || fail "the event's first day"
grep -q $'^DTEND;VALUE=DATE:'"$(date -d "$sunday + 1 day" +%Y%m%d)"$'\r$' "$work/plans.ics" ||
    fail "the event's DTEND"
[ "$(grep -c $'^X-KEPT:as written\r$' "$work/plans.ics")" = 2 ] || fail "X- properties were lost"
grep -q '^BEGIN:VTODO' "$work/plans.ics" || fail "the VTODO was lost"

# Undo leaves the file behind; redo comes back to it.
xdotool key ctrl+z
wait_for 10 caption_is "plans.ics* — yearcal-planner" || fail "undo changed nothing"
xdotool key ctrl+shift+z
wait_for 10 caption_is "plans.ics — yearcal-planner" || fail "redo did not return to the file"

# Closing with a change asks; Escape cancels and keeps the window, and the default button
# saves and ends the program.
xdotool key ctrl+z
wait_for 10 caption_is "plans.ics* — yearcal-planner" || fail "the second undo changed nothing"
prompt_open() {
    xdotool search --onlyvisible --name '^yearcal-planner$' >/dev/null
}
prompt_closed() { ! prompt_open; }
xdotool key ctrl+q
wait_for 10 prompt_open || fail "closing with unsaved changes did not ask"
xdotool key Escape
wait_for 10 prompt_closed || fail "the question stayed after Escape"
kill -0 "$planner_pid" 2>/dev/null || fail "Cancel closed the planner"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key ctrl+q
wait_for 10 prompt_open || fail "the second close did not ask"
xdotool key Return
ended() { ! kill -0 "$planner_pid" 2>/dev/null; }
wait_for 10 ended || fail "the planner did not end after saving"
wait "$planner_pid" || fail "the planner ended with $?"
planner_pid=""
! grep -q 'SUMMARY:Holidays' "$work/plans.ics" || fail "the save on closing kept the undone event"
grep -q 'SUMMARY:Dentist' "$work/plans.ics" || fail "the save on closing lost an event"

# A malformed file: a message over the window, which shows an empty calendar instead.
printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\n' >"$work/broken.ics"
"$program" "$work/broken.ics" >"$work/planner.log" 2>&1 &
planner_pid=$!
wait_while_running "$planner_pid" 15 prompt_open || fail "the malformed file gave no message"
find_untitled() {
    xdotool search --onlyvisible --name '^Untitled — yearcal-planner$' >/dev/null
}
wait_for 10 find_untitled || fail "the malformed file was opened"
echo "PASS"
