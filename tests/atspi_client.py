#!/usr/bin/env python3
"""A screen-reader client of the demonstration program, through AT-SPI with pyatspi.

Usage: atspi_client.py PID   (the program's process, already started on the
accessibility bus). Finds the day "25 Dezembro 1997", presses it and reads the picked
date from the label; then presses "Next Year" and reads the days of 1998. Prints each
step; exits 1 with "FAIL: ..." on the first fault.
"""

import sys
import time

import pyatspi
from gi.repository import Atspi, GLib


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def poll(seconds, probe):
    """The first true value of probe(), tried every tenth of a second for at most the
    given seconds; None when it never came. A bus error counts as not yet."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = probe()
        except GLib.GError:
            value = None
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.1)


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def find(root, predicate):
    """The first object below root, breadth first, for which predicate holds."""
    queue = [root]
    while queue:
        node = queue.pop(0)
        for child in children(node):
            if child is not None and predicate(child):
                return child
            if child is not None:
                queue.append(child)
    return None


def named(role, name):
    return lambda a: a.getRole() == role and a.name == name


def press(accessible, what):
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if names.count("Press") != 1:
        fail(f"{what} has the actions {names}, expected one \"Press\"")
    if not action.doAction(names.index("Press")):
        fail(f"{what} refused its \"Press\" action")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    pid = int(sys.argv[1])
    # libatspi gives a call 0.8 s by default; on a loaded machine (a shared CI host, the
    # program under a sanitizer) the program can take longer, which is slow, not wrong.
    Atspi.set_timeout(10000, 30000)

    def application():
        desktop = pyatspi.Registry.getDesktop(0)
        return next((a for a in children(desktop) if a is not None and a.get_process_id() == pid),
                    None)

    app = poll(30, application)
    if app is None:
        fail(f"no application of process {pid} on the accessibility bus")
    print(f"application: {app.name!r}")

    calendar = poll(15, lambda: find(app, lambda a: a.getRole() == pyatspi.ROLE_TABLE))
    if calendar is None:
        fail("no calendar (a table) in the application")
    months = [m.name for m in children(calendar)]
    print(f"calendar: {calendar.name!r}, months {months}")

    day = find(calendar, named(pyatspi.ROLE_TABLE_CELL, "25 Dezembro 1997"))
    if day is None:
        december = find(calendar, lambda a: a.name == "Dezembro")
        fail("no day \"25 Dezembro 1997\"; December holds "
             f"{[d.name for d in children(december)] if december else 'nothing'}")
    if day.parent.name != "Dezembro":
        fail(f"\"25 Dezembro 1997\" lies in {day.parent.name!r}, not in \"Dezembro\"")
    # A screen reader shows the day where it is drawn, and finds it there under the mouse.
    box = day.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if box.width <= 0 or box.height <= 0:
        fail(f"the day's cell is empty: {box}")
    centre = (box.x + box.width // 2, box.y + box.height // 2)
    under = calendar.queryComponent().getAccessibleAtPoint(*centre, pyatspi.DESKTOP_COORDS)
    if under is None or under.name != day.name:
        fail(f"at the centre {centre} of the day's cell lies "
             f"{under.name if under is not None else 'nothing'!r}, not the day")
    print(f"day: {day.name!r} at {box.x},{box.y} {box.width}x{box.height}")

    label = find(app, named(pyatspi.ROLE_LABEL, "Date"))
    if label is None:
        fail("no label \"Date\"")
    press(day, "the day")
    picked = "25 / 12 / 1997"
    if not poll(10, lambda: label.name == picked):
        fail(f"the label says {label.name!r} after the press, expected {picked!r}")
    print(f"label after the press: {label.name!r}")

    next_year = find(app, named(pyatspi.ROLE_PUSH_BUTTON, "Next Year"))
    if next_year is None:
        fail("no button \"Next Year\"")
    press(next_year, "\"Next Year\"")

    # The button clicks a moment after its action returns. Each read is a fresh one: the
    # client's cache is dropped first, so the names are the ones the program gives now.
    december = []

    def december_of(year):
        calendar.clearCache()
        month = find(calendar, lambda a: a.name == "Dezembro")
        december[:] = [d.name for d in children(month)] if month else []
        return f"25 Dezembro {year}" in december

    if not poll(10, lambda: december_of(1998)) or len(december) != 31 or any(
            not name.endswith(" Dezembro 1998") for name in december):
        fail(f"after \"Next Year\" the calendar is {calendar.name!r} and December holds "
             f"{december}")
    print(f"December after \"Next Year\": {december[0]!r} .. {december[-1]!r}")

if __name__ == "__main__":
    try:
        main()
    except GLib.GError as error:
        fail(f"the accessibility bus: {error}")
