#!/usr/bin/env python3
"""A screen-reader client of the demonstration program, through AT-SPI with pyatspi.

Usage: atspi_client.py PID   (the program's process, already started on the
accessibility bus). Finds the calendar, a group of twelve month tables, and the day
"25 Dezembro 1997"; moves in December through its table interface by row, column and
weekday header; presses the day and reads the picked date from the label; then, inside its main loop as a screen reader, presses "Next Year"
and waits until the names it holds are those of 1998. Prints each step; exits 1 with
"FAIL: ..." on the first fault.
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


def in_main_loop(seconds, steps):
    """Runs the client's main loop, as a screen reader runs it, and in it each step in
    turn, tried every tenth of a second until it returns true. The index of the step still
    not done when the given seconds have passed, or None when all were done."""
    pending = list(steps)
    raised = []
    state = {"ticking": True, "limited": True}

    def attempt():
        try:
            while pending and pending[0]():
                pending.pop(0)
        except BaseException as error:  # a bus error or fail() in a step: raised after the loop
            raised.append(error)
        if pending and not raised:
            return True
        state["ticking"] = False
        pyatspi.Registry.stop()
        return False

    def give_up():
        state["limited"] = False
        pyatspi.Registry.stop()
        return False

    tick = GLib.timeout_add(100, attempt)
    limit = GLib.timeout_add_seconds(seconds, give_up)
    pyatspi.Registry.start()
    if state["ticking"]:
        GLib.source_remove(tick)
    if state["limited"]:
        GLib.source_remove(limit)
    if raised:
        raise raised[0]
    return len(steps) - len(pending) if pending else None


def check_table(december, day):
    """December 1997 as a screen reader moves in it: five week rows from Sunday, its 1st on
    Monday, its 25th on Thursday of the fourth row, the weekday as column header, nothing in
    the slot before the 1st."""
    table = december.queryTable()
    shape = (table.nRows, table.nColumns)
    if shape != (5, 7):
        fail(f"December 1997 has {shape[0]} rows and {shape[1]} columns, expected 5 and 7")
    at = table.getAccessibleAt(3, 4)
    if at is None or at.name != day.name:
        fail(f"at row 3, column 4 December holds {at.name if at else 'nothing'!r}, not the 25th")
    index = day.getIndexInParent()
    place = (table.getRowAtIndex(index), table.getColumnAtIndex(index))
    if place != (3, 4):
        fail(f"the 25th says it stands at row {place[0]}, column {place[1]}, not 3, 4")
    header = table.getColumnHeader(4)
    described = table.getColumnDescription(4)
    if header is None or header.name != "Quinta-feira" or described != "Quinta-feira":
        fail(f"column 4 is headed {header.name if header else None!r} and described "
             f"{described!r}, expected \"Quinta-feira\"")
    empty = table.getAccessibleAt(0, 0)
    if empty is not None and empty.name:
        fail(f"the empty slot before the 1st holds {empty.name!r}")
    print(f"December as a table: {shape[0]}x{shape[1]}, the 25th at row 3 under "
          f"{header.name!r}")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    pid = int(sys.argv[1])
    # libatspi gives a call 0.8 s by default; on a loaded machine (a shared CI host, the
    # program under a sanitizer) the program can take longer, which is slow, not wrong.
    Atspi.set_timeout(10000, 30000)

    # Listeners as a screen reader registers them before it reads anything: the program
    # sends only the events some client listens for. The names announced are kept.
    heard = set()

    def on_name(event):
        heard.add(event.source.name)

    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    # libatspi 2.46 warns that Qt 6.4's children-changed events have the wrong signature,
    # and drops them; the names do not depend on them.
    pyatspi.Registry.registerEventListener(lambda event: None, "object:children-changed",
                                           "object:state-changed")

    def application():
        desktop = pyatspi.Registry.getDesktop(0)
        return next((a for a in children(desktop) if a is not None and a.get_process_id() == pid),
                    None)

    app = poll(30, application)
    if app is None:
        fail(f"no application of process {pid} on the accessibility bus")
    print(f"application: {app.name!r}")

    january = poll(15, lambda: find(app, named(pyatspi.ROLE_TABLE, "Janeiro")))
    if january is None:
        fail("no month table \"Janeiro\" in the application")
    calendar = january.parent
    months = [(m.name, m.getRole()) for m in children(calendar)]
    if calendar.getRole() == pyatspi.ROLE_TABLE:
        fail("the calendar claims the role table, but its children are month tables")
    if len(months) != 12 or any(role != pyatspi.ROLE_TABLE for _, role in months):
        fail(f"the calendar holds {months}, expected twelve month tables")
    print(f"calendar: {calendar.name!r} ({calendar.getRoleName()}), "
          f"months {[name for name, _ in months]}")

    day = find(calendar, named(pyatspi.ROLE_TABLE_CELL, "25 Dezembro 1997"))
    if day is None:
        december = find(calendar, lambda a: a.name == "Dezembro")
        fail("no day \"25 Dezembro 1997\"; December holds "
             f"{[d.name for d in children(december)] if december else 'nothing'}")
    if day.parent.name != "Dezembro":
        fail(f"\"25 Dezembro 1997\" lies in {day.parent.name!r}, not in \"Dezembro\"")
    check_table(day.parent, day)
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
    december = find(calendar, lambda a: a.name == "Dezembro")
    if december is None:
        fail("no month \"Dezembro\"")

    # From here on the client runs as a screen reader does: inside its main loop, where
    # libatspi answers from the names it has read and changes them only on the program's
    # events. Nothing is dropped from its cache, so a name the program does not announce
    # stays the old one.
    seen = {}
    awaited = {"1998", "25 Dezembro 1998"}

    def shows(year):
        def probe():
            try:
                seen["calendar"] = calendar.name
                seen["December"] = [d.name for d in children(december)
                                    if d.getRole() == pyatspi.ROLE_TABLE_CELL]
            except GLib.GError:  # not yet, as in poll()
                return False
            return (seen["calendar"] == str(year) and
                    seen["December"] == [f"{day} Dezembro {year}" for day in range(1, 32)])
        return probe

    def press_next_year():
        press(next_year, "\"Next Year\"")
        return True

    def announced():
        return shows(1998)() and not awaited - heard

    steps = [("before \"Next Year\"", shows(1997)),
             ("pressing \"Next Year\"", press_next_year),
             ("after \"Next Year\"", announced)]
    stuck = in_main_loop(15, [probe for _, probe in steps])
    if stuck is not None:
        # Outside the loop libatspi asks the program afresh: tells a name never announced
        # from a year never changed.
        fail(f"in the main loop, {steps[stuck][0]}, the calendar is {seen.get('calendar')!r} "
             f"and December holds {seen.get('December')}; not announced: "
             f"{sorted(awaited - heard)}; asked afresh, the calendar is {calendar.name!r}")
    print(f"in the main loop after \"Next Year\": the calendar {seen['calendar']!r}, December "
          f"{seen['December'][0]!r} .. {seen['December'][-1]!r}, {len(heard)} names announced")


if __name__ == "__main__":
    try:
        main()
    except GLib.GError as error:
        fail(f"the accessibility bus: {error}")
