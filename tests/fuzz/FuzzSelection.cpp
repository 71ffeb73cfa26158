// The selection: a model of the days selected by presses, drags and keys, the calls that
// set it, and the first month of the period.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>

#include "FuzzDrivers.h"

// Declared here so that Escape reaches the calendar through the window handle, as typed input
// would, rather than through a direct sendEvent.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers mods, const QString& text, bool autorep,
                                    ushort count);

namespace fuzz {

using TSelectionMode = TVkYearCal::TSelectionMode;

namespace {

// Each range-mode press gets a higher stamp from this counter, so EscapeTaker can pick the latest
// press.
int g_watches = 0;

// Truncates both TDateTime ends to whole day numbers.
DayRange RangeOf(const TVkYearCal::TDateRange& range) {
    return {static_cast<long>(range.First), static_cast<long>(range.Last)};
}

// The day a press at the calendar's point names, where the metrics place it and its
// month's year can be encoded.
std::optional<long> DayPressedAt(const TVkYearCal& c, std::int16_t x, std::int16_t y) {
    // Returns nullopt when the metrics cannot place the press or the pressed month's year cannot
    // be encoded. Otherwise the month and day come from PickByArithmetic, and the year from that
    // month.
    const PressState state = PressState::Of(c);
    if (!Placeable(state) || !Encodable(state.MonthYear(MonthByArithmetic(state, x, y)))) {
        return std::nullopt;
    }
    const Pick pick = PickByArithmetic(state, x, y);
    return DayNumber(state.MonthYear(pick.Month), pick.Month, pick.Day);
}

}  // namespace

// A day is named only while the left button is held, when the pointer really moves, while a drag
// is in progress, and when the recorded press went to this calendar's routing. The window point is
// shifted by the calendar's position.
std::optional<long> DayDraggedTo(const Subject& s, QPoint at) {
    const TVkYearCal& c = *s.Calendar;
    if (!(s.Held & Qt::LeftButton) || at == g_pointer || !s.Sel.BeforeDrag || !s.BeforeLeftPress ||
        s.BeforeLeftPress->Routing != s.Routing) {
        return std::nullopt;
    }
    return DayPressedAt(c, W16(at.x() - c.x()), W16(at.y() - c.y()));
}

// Model of a press. In None mode nothing happens. Single mode selects and anchors the day. Range
// mode stamps the watch and selects Between(anchor, day). BeforeDrag keeps the earlier selection,
// so a cancel can restore it.
void SelectionPressed(Subject& s, long day, bool shift) {
    SelectionModel& m = s.Sel;
    if (m.Mode == TSelectionMode::None) {
        return;
    }
    m.BeforeDrag = m.Days;
    if (m.Mode == TSelectionMode::Single) {
        m.Anchor = day;
        m.Days = {day, day};
        return;
    }
    m.WatchedSince = ++g_watches;
    // Shift extends from the first-pressed day of a selection there is.
    if (!shift || m.Anchor == 0 || m.Days.First == 0) {
        m.Anchor = day;
    }
    m.Days = Between(m.Anchor, day);
}

// Only a drag in progress in Range mode moves the selection, and the end is clamped to nonzero
// bounds. With Min at 20, a drag to day 15 gives Between(anchor, 20).
void SelectionDragged(Subject& s, long day) {
    SelectionModel& m = s.Sel;
    if (!m.BeforeDrag || m.Mode != TSelectionMode::Range) {
        return;
    }
    // The range stops at a bound.
    if (s.Range.Min != 0) {
        day = std::max(day, s.Range.Min);
    }
    if (s.Range.Max != 0) {
        day = std::min(day, s.Range.Max);
    }
    m.Days = Between(m.Anchor, day);
}

// Ends the drag and returns the range due in OnSelectRange, or nullopt when no drag was in
// progress or the selection is empty.
std::optional<DayRange> SelectionReleased(Subject& s) {
    SelectionModel& m = s.Sel;
    if (!m.BeforeDrag) {
        return std::nullopt;
    }
    m.BeforeDrag.reset();
    return m.Days.First != 0 ? std::optional(m.Days) : std::nullopt;
}

// Puts back the selection held before the press and ends the drag; a call with no drag in progress
// does nothing.
void SelectionCancelled(Subject& s) {
    SelectionModel& m = s.Sel;
    if (m.BeforeDrag) {
        m.Days = *m.BeforeDrag;
        m.BeforeDrag.reset();
    }
}

// Of the two subjects, the watching one with the later stamp takes Escape; it returns nullptr when
// neither is watching.
Subject* EscapeTaker(Subject& a, Subject& b) {
    Subject* taker = nullptr;
    for (Subject* s : {&a, &b}) {
        if (s->Sel.Watching() &&
            (taker == nullptr || s->Sel.WatchedSince > taker->Sel.WatchedSince)) {
            taker = s;
        }
    }
    return taker;
}

void CheckSelection(Subject& s) {
    const TVkYearCal& c = s.C();
    const DayRange held = RangeOf(c.SelectedRange());
    if (c.SelectionMode() != s.Sel.Mode || held != s.Sel.Days) {
        Fail("SelectionMode %d holds %ld..%ld, not mode %d with %ld..%ld (anchor %ld)",
             static_cast<int>(c.SelectionMode()), held.First, held.Last,
             static_cast<int>(s.Sel.Mode), s.Sel.Days.First, s.Sel.Days.Last, s.Sel.Anchor);
    }
}

// At most one OnSelectRange is due, carrying the given range.
void CheckSelectRange(const Subject& s, const std::optional<DayRange>& due, const char* when) {
    const Events& seen = s.Seen;
    if (seen.SelectRanges != (due ? 1 : 0) || (due && seen.SelectedRange != *due)) {
        Fail("%s gave %d OnSelectRange (%ld..%ld), not %d (%ld..%ld)", when, seen.SelectRanges,
             seen.SelectedRange.First, seen.SelectedRange.Last, due ? 1 : 0, due ? due->First : 0,
             due ? due->Last : 0);
    }
    // After the click it ends, before the release is reported.
    const size_t at = seen.Order.find('S');
    // An absent 'U' gives npos from find, which is never below at, so a missing release report
    // passes.
    if (at != std::string::npos &&
        (seen.Order.find('C', at) != std::string::npos || seen.Order.find('U') < at)) {
        Fail("%s reported its events in the order %s", when, seen.Order.c_str());
    }
}

// Copies the calendar's own selection state into the model. It is used where the model cannot
// predict the state, as when another calendar took the press.
void AdoptSelection(Subject& s) {
    const TVkYearCalPrivate& d = Private(s.C());
    s.Sel.Days = RangeOf(d.Selection);
    s.Sel.Anchor = static_cast<long>(d.Anchor);
    s.Sel.BeforeDrag.reset();
    if (d.BeforeDrag) {
        s.Sel.BeforeDrag = RangeOf(*d.BeforeDrag);
    }
    s.Sel.KeySelecting = d.KeySelecting;
}

// what % 5 picks the operation; higher bits or further input supply its argument.
void SelectionWrite(Subject& s, std::uint8_t what, Input& in) {
    FuzzedCalendar& c = s.C();
    SelectionModel& m = s.Sel;
    switch (what % 5) {
        case 0: {
            // 3 names no mode and is dropped.
            const auto mode = static_cast<TSelectionMode>((what >> 3) % 4);
            // Example: what 40 gives case 0 and (40 >> 3) % 4 = 1, taken only if the mode differs
            // from the current one.
            const bool takes = mode <= TSelectionMode::Range && mode != m.Mode;
            // A mode change during a drag cancels it, which allows one extra paint.
            const bool cancels = takes && m.BeforeDrag.has_value();
            const int paints = ControlPrivate(c).PaintCount();
            const int changes = s.Changes;
            if (s.Recording) {
                s.Recording->Clear();
            }
            c.SetSelectionMode(mode);
            if (takes) {
                SelectionCancelled(s);
                m.Mode = mode;
            }
            // A selection there is shows or goes at once; the drag it cancels may redraw first.
            const int painted = ControlPrivate(c).PaintCount() - paints;
            // One paint is due only when a selection exists to show or hide on a visible calendar
            // on the surface.
            const int due = takes && m.Days.First != 0 && s.OnSurface && c.isVisible() ? 1 : 0;
            if (s.Changes - changes != (takes ? 1 : 0) || painted < due ||
                painted > due + (cancels ? 1 : 0)) {
                Fail("SelectionMode %d gave %d change signals and %d paints",
                     static_cast<int>(mode), s.Changes - changes, painted);
            }
            break;
        }
        case 1: {
            // Raw input bits become the colour; a change is due only when it differs.
            const TColor color = in.Take<std::int32_t>();
            Property(s, color != c.SelectionColor(),
                     [&](TVkYearCal& t) { t.SetSelectionColor(color); });
            break;
        }
        case 2: {
            const TColor color = in.Take<std::int32_t>();
            Property(s, color != c.SelectionTextColor(),
                     [&](TVkYearCal& t) { t.SetSelectionTextColor(color); });
            break;
        }
        case 3:
        case 4: {
            // Case 3 sets a range from two drawn dates, and case 4 clears it.
            const bool clear = what % 5 == 4;
            std::optional<Mark> days;
            TDateTime first = 0;
            TDateTime last = 0;
            if (!clear) {
                first = MarkDate(in, c.Year());
                last = MarkDate(in, c.Year());
                // Taken as a mark's dates are: whole days, in order.
                days = Accepted(TVkYearCal::TDayMark(first, last, 0));
                if (!days) {
                    // Refused: nothing changes, nothing is cancelled.
                    const int paints = ControlPrivate(c).PaintCount();
                    c.SetSelectedRange(first, last);
                    if (ControlPrivate(c).PaintCount() != paints) {
                        Fail("SetSelectedRange(%g, %g), refused, painted", first, last);
                    }
                    break;
                }
            }
            // A range set by the program cancels any drag, anchors at its first day and ends key
            // selection. It must not tell a change, fire OnSelectRange or draw without a parent.
            const int changes = s.Changes;
            s.Seen = {};
            if (s.Recording) {
                s.Recording->Clear();
            }
            if (clear) {
                c.ClearSelection();
            } else {
                c.SetSelectedRange(first, last);
            }
            SelectionCancelled(s);
            m.Anchor = clear ? 0 : days->First;
            m.KeySelecting = false;
            m.Days = clear ? DayRange{} : DayRange{days->First, days->Last};
            if (s.Changes != changes || s.Seen.SelectRanges != 0 ||
                (s.Recording && !s.Recording->Calls().empty())) {
                Fail(
                    "a selection set by the program told a change, fired OnSelectRange or drew "
                    "on a calendar without a parent");
            }
            CheckAsPainted(s, "a selection set by the program");
            break;
        }
    }
    CheckSelection(s);
}

// how packs the options: bit 0 sends Escape, bit 1 releases, bit 7 leaves the point unclamped, and
// KeysOf reads the modifiers. On the surface, the move goes through the window; otherwise it goes
// straight to mouseMoveEvent.
void Drag(Subject& s, Subject& other, std::uint8_t how, std::int16_t x, std::int16_t y) {
    FuzzedCalendar& c = s.C();
    const Qt::KeyboardModifiers keys = KeysOf(how);
    const bool escape = (how & 1) != 0;
    const bool release = (how & 2) != 0;
    if (s.OnSurface) {
        if (!(s.Held & Qt::LeftButton)) {
            // The button is pressed at the last press point first, so the move is a drag.
            ShownPress(s, mbLeft, s.LastPress, keys, false);
        }
        const QPoint at = (how & 0x80) != 0 ? QPoint(x, y) : Within(x, y, g_window->size());
        // A calendar that took the press gets the moves while the button is held.
        const bool ours = s.BeforeLeftPress && s.BeforeLeftPress->Routing == s.Routing;
        const bool selecting = s.Sel.BeforeDrag.has_value();
        // Named as the move finds the days, before any repaint it brings. Qt drops a move to
        // where the pointer already is, though the days may have moved under it since.
        const std::optional<long> day =
            at != g_pointer ? DayPressedAt(c, W16(at.x() - c.x()), W16(at.y() - c.y()))
                            : std::nullopt;
        s.Seen = {};
        ++g_clock;
        SendMouse(QEvent::MouseMove, Qt::NoButton, s.Held, at, keys);
        // The model follows the drag only for the calendar that took the press. For another
        // calendar's drag, the state is read back instead.
        if (selecting && ours) {
            if (day) {
                SelectionDragged(s, *day);
            }
        } else if (selecting) {
            AdoptSelection(s);
        }
        // A move alone never fires OnSelectRange.
        CheckSelectRange(s, std::nullopt, "a drag");
        CheckSelection(s);
        if (escape) {
            if (Subject* taker = EscapeTaker(s, other)) {
                qt_handleKeyEvent(g_window->windowHandle(), QEvent::KeyPress, Qt::Key_Escape,
                                  Qt::NoModifier, QString(), false, 1);
                qt_handleKeyEvent(g_window->windowHandle(), QEvent::KeyRelease, Qt::Key_Escape,
                                  Qt::NoModifier, QString(), false, 1);
                // The model cancels only the taker's drag; the other subject must still match its
                // own model.
                SelectionCancelled(*taker);
                CheckSelection(other);
            }
        }
        if (release) {
            ShownRelease(s, mbLeft, at, keys);
        }
        return;
    }
    // Off the surface, the press is recorded directly, with Shift taken from the drag's keys.
    if (!s.LeftHeld) {
        RecordedPress(s, mbLeft, W16(s.LastPress.x()), W16(s.LastPress.y()), false,
                      keys.testFlag(Qt::ShiftModifier));
    }
    const QPoint at = (how & 0x80) != 0 ? QPoint(x, y) : Within(x, y, c.size());
    // Named before the move, from the same metrics the move finds days with.
    const std::optional<long> day = DayPressedAt(c, W16(at.x()), W16(at.y()));
    s.Seen = {};
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(at), Qt::NoButton, Qt::LeftButton,
                     keys);
    c.mouseMoveEvent(&move);
    if (day) {
        SelectionDragged(s, *day);
    }
    CheckSelectRange(s, std::nullopt, "a drag");
    CheckSelection(s);
    if (escape) {
        if (Subject* taker = EscapeTaker(s, other)) {
            // Whichever widget it is sent to, the watch sees it first.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(g_window, &press);
            SelectionCancelled(*taker);
            CheckSelection(other);
        }
    }
    if (release) {
        RecordedRelease(s, mbLeft, W16(at.x()), W16(at.y()));
    }
}

// Only a value from 1 to 12 that differs from the current one is a change; other writes must
// change nothing. An in-range write must then read back as written.
void SetFirstMonth(Subject& s, int value) {
    FuzzedCalendar& c = s.C();
    Property(s, value != c.FirstMonth() && value >= 1 && value <= 12,
             [&](TVkYearCal& t) { t.SetFirstMonth(value); });
    if (value >= 1 && value <= 12 && c.FirstMonth() != value) {
        Fail("FirstMonth reads %d after a write of %d", c.FirstMonth(), value);
    }
}

}  // namespace fuzz
