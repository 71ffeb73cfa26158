# Sourced by the end-to-end tests: a private X server, and the bounded waits they share.
# The test sets `work` (its scratch folder) and `server_pid=""` first, and stops the server
# with `stop "$server_pid"` when it ends.

# Skips the test (77) unless the X server, the window manager and the tools that drive and
# photograph the screen are installed; sets `convert` to ImageMagick's own converter, ahead
# of any other program of that name.
need_x_tools() {
    local tool
    for tool in Xvfb openbox xdotool xwininfo xdpyinfo xprop import; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
            rm -rf "$work"
            exit 77
        fi
    done
    convert=$(command -v convert-im6.q16 || command -v convert)
}

# Stops one process of ours, if it still runs, and waits up to two seconds until it has
# ended.
stop() {
    local tries=20 state
    [ -n "$1" ] && kill "$1" 2>/dev/null || return 0
    wait "$1" 2>/dev/null || true
    while [ "$tries" -gt 0 ]; do
        state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
        [ "$state" != Z ] || return 0
        tries=$((tries - 1))
        sleep 0.1
    done
}

# Polls a command every tenth of a second, for at most the given seconds.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# Polls like wait_for, but gives up at once when the process that should answer has died.
wait_while_running() {
    local pid=$1 seconds=$2
    shift 2
    local tries=$((seconds * 10))
    while ! "$@" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || return 1
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# X servers in other containers share the abstract socket names (@/tmp/.X11-unix/X<n>)
# with this one but not its /tmp, and usually sit on the low display numbers, so take a
# random number far above them that is free both here and in the abstract namespace, and
# make sure the socket clients reach first is our server's. -noreset: otherwise the server
# resets when its last client leaves, and a client that connects during the reset (the
# window manager, right after the readiness probe) is refused.
display_free() {
    [ ! -e "/tmp/.X11-unix/X$1" ] && [ ! -e "/tmp/.X$1-lock" ] &&
        ! grep -q "@/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}
# True when the abstract socket of display $1 is absent or one of the server's own.
server_owns_socket() {
    local inode
    inode=$(awk -v name="@/tmp/.X11-unix/X$1" '$8 == name {print $7}' /proc/net/unix 2>/dev/null)
    [ -z "$inode" ] || ls -l "/proc/$server_pid/fd" 2>/dev/null | grep -q "socket:\[$inode\]"
}
server_answers() {
    server_owns_socket "$1" && xdpyinfo
}
# Starts the server and exports DISPLAY; fails after eight tries.
start_server() {
    local attempt number
    for attempt in 1 2 3 4 5 6 7 8; do
        number=$((1000 + RANDOM % 29000))
        display_free "$number" || continue
        Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
        server_pid=$!
        export DISPLAY=":$number"
        wait_while_running "$server_pid" 10 server_answers "$number" && return 0
        echo "Xvfb on :$number did not answer (attempt $attempt): $(cat "$work/xvfb.log")" >&2
        stop "$server_pid"
        server_pid=""
    done
    return 1
}

# A window manager, so that maximising, closing and dialogs work as on a desktop; the
# test sets `wm_pid=""` and stops it with `stop "$wm_pid"`. It answers once
# the window it names on the root window carries its name.
wm_answers() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '/window id/ {print $NF}')
    [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME | grep -q '"Openbox"'
}
start_wm() {
    local attempt
    for attempt in 1 2 3; do
        openbox --config-file /dev/null >"$work/wm.log" 2>&1 &
        wm_pid=$!
        wait_while_running "$wm_pid" 10 wm_answers && return 0
        echo "openbox did not answer (attempt $attempt): $(cat "$work/wm.log")" >&2
        stop "$wm_pid"
        wm_pid=""
    done
    return 1
}
