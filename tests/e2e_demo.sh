#!/usr/bin/env bash
# End-to-end check of the real program on a private X server, driven by real X input:
# start-up, "Next Year" in the caption, a clicked day in the label, the calendar's silver
# block on screen, the restored window's outer size, and a clean exit when the window is
# closed. Every wait is bounded.
#
# Usage: e2e_demo.sh PATH/TO/yearcal-demo   (needs Xvfb, openbox, xdotool, ImageMagick)
set -euo pipefail

program=$(realpath "$1")
work=$(mktemp -d)
server_pid=""
# shellcheck source=e2e_x_server.sh
source "$(dirname "$(realpath "$0")")/e2e_x_server.sh"
need_x_tools
wm_pid=""
demo_pid=""

cleanup() {
    for pid in "$demo_pid" "$wm_pid" "$server_pid"; do
        stop "$pid"
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_server || fail "no X server could be started"

start_wm || fail "the window manager did not start"

unset QT_QPA_PLATFORM
"$program" >"$work/demo.log" 2>&1 &
demo_pid=$!

window=""
find_window() {
    window=$(xdotool search --onlyvisible --name '^1987$' | head -n 1)
    [ -n "$window" ]
}
wait_for 15 find_window || fail "no window titled 1987 appeared"

# Shown maximised: the window fills the screen's width.
maximised() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -ge 1000 ]
}
wait_for 10 maximised || fail "the window is not maximised (width $WIDTH)"
# Where the client area lies on the screen (xdotool counts a reparented window's frame
# twice, so ask xwininfo).
geometry=$(xwininfo -id "$window")
origin_x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
origin_y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
height=$(awk '/Height:/ {print $NF}' <<<"$geometry")

shot() {
    import -window root "$1"
}
# The colour of one screen pixel, as "r,g,b".
pixel() {
    "$convert" "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
# Clicks at a point of the window's client area.
click_at() {
    xdotool mousemove --sync $((origin_x + $1)) $((origin_y + $2)) click 1
}

# The calendar is painted: its top-left block is silver, the background of 1 January's
# cell row in the stored look, at a point between day numbers.
calendar_painted() {
    shot "$work/start.png"
    [ "$(pixel "$work/start.png" $((origin_x + 3)) $((origin_y + 30)))" = "192,192,192" ]
}
wait_for 10 calendar_painted ||
    fail "no silver calendar at the window's top left: $(pixel "$work/start.png" $((origin_x + 3)) $((origin_y + 30)))"

# The buttons sit on the panel along the bottom: the panel is 76 high, "Next Year" is at
# (298, 5) inside it, 77 by 33.
panel_top=$((height - 76))
click_at $((298 + 38)) $((panel_top + 5 + 16))
caption_is() {
    [ "$(xdotool getwindowname "$window")" = "$1" ]
}
wait_for 10 caption_is 1998 || fail "caption after Next Year: $(xdotool getwindowname "$window")"

# The label lies right of "Color", from (488, 46) in the panel. A click on a day changes
# its pixels; the region is wide enough for the longest date text.
label_region() {
    "$convert" "$1" -crop "260x24+$((origin_x + 486))+$((origin_y + panel_top + 42))" +repage "$2"
}
shot "$work/before.png"
label_region "$work/before.png" "$work/label-before.png"
# The 15th of January in the stored look: row 3 of the first block, Wednesday's column.
click_at 70 65
label_changed() {
    shot "$work/after.png"
    label_region "$work/after.png" "$work/label-after.png"
    ! cmp -s <("$convert" "$work/label-before.png" rgb:-) <("$convert" "$work/label-after.png" rgb:-)
}
wait_for 10 label_changed || fail "the label did not change after a click on a day"

# Restored, the window's outer size is the stored 640 by 480, centred on the 1024 by 768
# screen, and the client area is what the frame leaves. The frame is what the window
# manager reports: its extents around the client area.
frame=""
read_frame() {
    local extents left right top bottom x y w h geometry
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
    read -r left right top bottom <<<"$extents"
    [ -n "$bottom" ] || return 1
    geometry=$(xwininfo -id "$window")
    x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
    y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
    w=$(awk '/Width:/ {print $NF}' <<<"$geometry")
    h=$(awk '/Height:/ {print $NF}' <<<"$geometry")
    frame="$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top)) client ${w}x${h}"
    frame_top=$top
}
read_frame || fail "the window manager reports no frame extents"
# A double click on the title bar, as a user restores a window.
xdotool mousemove --sync $((origin_x + 300)) $((origin_y - frame_top / 2)) \
    click --repeat 2 --delay 80 1
restored_as_stored() {
    read_frame && [ "${frame%% *}" = "640x480+192+144" ]
}
wait_for 10 restored_as_stored || fail "restored frame: $frame, expected 640x480+192+144"

# Closing the window ends the program with exit code 0.
# Real key presses: the window manager takes Alt+F4 and asks the window to close.
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key alt+F4
exited() {
    ! kill -0 "$demo_pid" 2>/dev/null
}
wait_for 15 exited || fail "the program did not end after its window was closed"
status=0
wait "$demo_pid" || status=$?
demo_pid=""
[ "$status" -eq 0 ] || fail "exit code $status; log: $(cat "$work/demo.log")"
echo "e2e: 1 passed, 0 failed"
