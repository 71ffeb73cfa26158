#!/usr/bin/env bash
# End-to-end check of the real program through a real screen-reader client: the program
# runs on a private X server with a private session bus and accessibility bus, and
# atspi_client.py (pyatspi) finds the calendar's twelve month tables and the day "25
# Dezembro 1997", moves in December by row, column and weekday header through the table
# interface, presses the day, reads the picked date from the label, then, inside its main
# loop as a screen reader runs, presses "Next Year" and waits until the names it holds are
# those of 1998. Every wait is bounded.
#
# Usage: e2e_accessibility.sh PATH/TO/yearcal-demo
#   (needs Xvfb, x11-utils, dbus, at-spi2-core and python3-pyatspi)
set -euo pipefail

program=$(realpath "$1")
[ -x "$program" ] || { echo "FAIL: no program at $1" >&2; exit 1; }
client="$(dirname "$(realpath "$0")")/atspi_client.py"

skip() {
    echo "SKIP: $* (scripts/install-deps.sh installs it)"
    exit 77
}
for tool in Xvfb xdpyinfo dbus-daemon dbus-send timeout ps; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
# at-spi2-core puts its daemons under libexec (older releases: under lib/at-spi2-core).
daemon() {
    local candidate
    for candidate in "/usr/libexec/$1" "/usr/lib/at-spi2-core/$1"; do
        [ -x "$candidate" ] && echo "$candidate" && return 0
    done
    skip "$1 is not installed"
}
launcher=$(daemon at-spi-bus-launcher)
registry=$(daemon at-spi2-registryd)
# pyatspi is a Debian package: Debian's own interpreter has it, another python3 earlier on
# PATH (a virtual environment, pyenv) usually has not.
python=""
for candidate in /usr/bin/python3 "$(command -v python3 || true)"; do
    if [ -x "$candidate" ] && "$candidate" -c 'import pyatspi' >/dev/null 2>&1; then
        python=$candidate
        break
    fi
done
[ -n "$python" ] || skip "no python3 can import pyatspi"

work=$(mktemp -d)
server_pid=""
# shellcheck source=e2e_x_server.sh
source "$(dirname "$(realpath "$0")")/e2e_x_server.sh"
bus_pid=""
launcher_pid=""
registry_pid=""
demo_pid=""

cleanup() {
    local pid
    stop "$demo_pid"
    stop "$registry_pid"
    # The accessibility bus first, while the launcher that started it is there to reap it.
    if [ -n "$launcher_pid" ]; then
        for pid in $(ps -o pid= --ppid "$launcher_pid" 2>/dev/null); do
            stop "$pid"
        done
    fi
    stop "$launcher_pid"
    stop "$bus_pid"
    stop "$server_pid"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; } >&2
    done
    exit 1
}

# A private X server, chosen as the other end-to-end test chooses it.
start_server || fail "no X server could be started"

# A private session bus on a socket in our own folder, and a private runtime folder, so
# that the accessibility bus socket and the settings the launcher looks for are ours too
# and a desktop session on this machine is never reached.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session-bus"
unset AT_SPI_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
    >"$work/session-bus.log" 2>&1 &
bus_pid=$!
bus_answers() {
    dbus-send --session --print-reply --reply-timeout=1000 --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.GetId
}
wait_while_running "$bus_pid" 10 bus_answers || fail "the session bus did not answer"

# The accessibility bus, started at once rather than on the first request, so that the
# program finds it when it starts. It answers once it owns its name and gives the address
# of that bus; asking before it owns the name would have the session bus start a second
# launcher of its own.
"$launcher" --launch-immediately --a11y=1 >"$work/at-spi-bus.log" 2>&1 &
launcher_pid=$!
a11y_bus=""
has_owner() {
    dbus-send "$1" --print-reply --reply-timeout=1000 --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "string:$2" |
        grep -q 'boolean true'
}
a11y_bus_answers() {
    has_owner --session org.a11y.Bus &&
        a11y_bus=$(dbus-send --session --print-reply --reply-timeout=1000 --dest=org.a11y.Bus \
            /org/a11y/bus org.a11y.Bus.GetAddress | sed -n 's/^ *string "\(unix:.*\)"$/\1/p') &&
        [ -n "$a11y_bus" ]
}
wait_while_running "$launcher_pid" 15 a11y_bus_answers || fail "the accessibility bus did not start"

# The registry, which tells the program which events a client listens for. Started here
# rather than by the bus on the first request, which would leave it to init: this way it is
# our child, and ends with the test. It answers once it owns its name on that bus.
"$registry" >"$work/registry.log" 2>&1 &
registry_pid=$!
wait_while_running "$registry_pid" 15 has_owner "--bus=$a11y_bus" org.a11y.atspi.Registry ||
    fail "the accessibility registry did not start"

# Qt talks to the accessibility bus only when asked to: a desktop would say so through
# the bus's screen-reader setting, this test says so directly.
unset QT_QPA_PLATFORM
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/demo.log" 2>&1 &
demo_pid=$!

# A bound on the whole client, should a call into the program hang.
status=0
timeout --kill-after=5 90 "$python" "$client" "$demo_pid" || status=$?
[ "$status" -eq 0 ] || fail "the screen-reader client failed (exit $status)"
kill -0 "$demo_pid" 2>/dev/null || fail "the program ended during the test"
echo "e2e_accessibility: 1 passed, 0 failed"
