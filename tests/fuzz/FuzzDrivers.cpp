// The drivers of mouse input: the recorded calendar's platform calls made directly, the
// shown calendar's presses given to Qt as the window system would.
#include <QFontMetrics>
#include <QWindow>
#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "FuzzDrivers.h"
#include "ImageDevice.h"
#include "YearCalTables.h"

// Qt's entry for mouse input from the window system, exported by Qt GUI and declared the
// same way by QTest's mouse functions. Input given to it takes Qt's real path.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
// The widget that took the first press of the buttons held, which gets the moves and the
// releases: Qt's implicit grab, which ends when that widget is hidden.
extern Q_WIDGETS_EXPORT QWidget* qt_button_down;

namespace fuzz {

QWidget* g_window = nullptr;
std::vector<QString>* g_errors = nullptr;
int g_clock = 1;
QPoint g_pointer;

namespace {

// Counts every change signal of the published properties.
void CountChanges(Subject& s) {
    FuzzedCalendar* c = s.Calendar.get();
    int* changes = &s.Changes;
    const auto count = [changes] { ++*changes; };
    QObject::connect(c, &TVkYearCal::DisplayYearChanged, count);
    QObject::connect(c, &TVkYearCal::MonthColorChanged, count);
    QObject::connect(c, &TVkYearCal::SundayColorChanged, count);
    QObject::connect(c, &TVkYearCal::WeekColorChanged, count);
    QObject::connect(c, &TVkYearCal::CurDayColorChanged, count);
    QObject::connect(c, &TVkYearCal::LineColorChanged, count);
    QObject::connect(c, &TVkYearCal::NumColumnsChanged, count);
    QObject::connect(c, &TVkYearCal::YearChanged, count);
    QObject::connect(c, &TVkYearCal::VertDayGapChanged, count);
    QObject::connect(c, &TVkYearCal::HorzDayGapChanged, count);
    QObject::connect(c, &TVkYearCal::VertMonthGapChanged, count);
    QObject::connect(c, &TVkYearCal::HorzMonthGapChanged, count);
    QObject::connect(c, &TVkYearCal::LinesChanged, count);
    QObject::connect(c, &TVkYearCal::KeyboardNavigationChanged, count);
    QObject::connect(c, &TVkYearCal::LocaleChanged, count);
    QObject::connect(c, &TVkYearCal::FirstDayOfWeekChanged, count);
    QObject::connect(c, &TVkYearCal::WeekNumbersChanged, count);
    QObject::connect(c, &TVkYearCal::WeekNumberColorChanged, count);
    QObject::connect(c, &TVkYearCal::DayHintsChanged, count);
    QObject::connect(c, &TVkYearCal::MarkStyleChanged, count);
    QObject::connect(c, &TVkYearCal::DisabledColorChanged, count);
    QObject::connect(c, &TVkYearCal::SelectionModeChanged, count);
    QObject::connect(c, &TVkYearCal::SelectionColorChanged, count);
    QObject::connect(c, &TVkYearCal::SelectionTextColorChanged, count);
    QObject::connect(c, &TVkYearCal::FirstMonthChanged, count);
    // The bounds' signals, in the order they come.
    std::vector<std::pair<bool, TDateTime>>* bounds = &s.BoundChanges;
    QObject::connect(c, &TVkYearCal::MinDateChanged, [changes, bounds](double day) {
        ++*changes;
        bounds->emplace_back(true, day);
    });
    QObject::connect(c, &TVkYearCal::MaxDateChanged, [changes, bounds](double day) {
        ++*changes;
        bounds->emplace_back(false, day);
    });
}

}  // namespace

void Connect(Subject& s, std::uint8_t handlers, std::uint8_t columns) {
    s.Handlers = handlers;
    FuzzedCalendar* c = s.Calendar.get();
    Events* seen = &s.Seen;
    CountChanges(s);
    QObject::connect(c, &TVkYearCal::OnSelectRange,
                     [seen](TObject*, TDateTime first, TDateTime last) {
                         ++seen->SelectRanges;
                         seen->SelectedRange = {static_cast<long>(first), static_cast<long>(last)};
                         seen->Order += 'S';
                     });
    if (handlers & kOnDayHover) {
        Subject* subject = &s;
        QObject::connect(c, &TVkYearCal::OnDayHover, [subject](TObject*, TDateTime date) {
            subject->Hovered = date;
            ++subject->Hovers;
        });
    }
    if (handlers & kOnMouseDown) {
        QObject::connect(c, &TVkYearCal::OnMouseDown,
                         [seen](TObject*, TMouseButton button, TShiftState shift, std::int16_t x,
                                std::int16_t y, TDateTime date) {
                             ++seen->Downs;
                             seen->Order += 'D';
                             seen->DownButton = button;
                             seen->DownShift = shift;
                             seen->DownX = x;
                             seen->DownY = y;
                             seen->DownDate = date;
                         });
    }
    if (handlers & (kOnClick | kClickSetsColumns)) {
        const bool sets = (handlers & kClickSetsColumns) != 0;
        QObject::connect(c, &TVkYearCal::OnClick,
                         [seen, c, sets, columns](TObject*, TDateTime date) {
                             ++seen->Clicks;
                             seen->Order += 'C';
                             seen->ClickDate = date;
                             if (sets) {
                                 c->SetNumColumns(columns);
                             }
                         });
        s.Handlers |= kOnClick;
    }
    if (handlers & kOnDblClick) {
        QObject::connect(c, &TVkYearCal::OnDblClick, [seen](TObject*, TDateTime date) {
            ++seen->DblClicks;
            seen->Order += 'B';
            seen->DblClickDate = date;
        });
    }
    if (handlers & kOnMouseUp) {
        QObject::connect(c, &TVkYearCal::OnMouseUp,
                         [seen](TObject*, TMouseButton button, TShiftState, std::int16_t x,
                                std::int16_t y, TDateTime date) {
                             ++seen->Ups;
                             seen->Order += 'U';
                             seen->UpButton = button;
                             seen->UpX = x;
                             seen->UpY = y;
                             seen->UpDate = date;
                         });
    }
}

// After anything that may have painted: a paint sizes the control to its grid from the
// metrics it measured in the control's font, and leaves February's length for its year
// in the shared table.
void CheckPainted(Subject& s) {
    TVkYearCal& c = s.C();
    const int paints = ControlPrivate(c).PaintCount();
    if (paints == s.PaintsSeen) {
        return;
    }
    s.PaintsSeen = paints;
    if (s.OnSurface) {
        const QFontMetrics metrics(ImageDevice::QtFont(c.Font()->Description()));
        if (Private(c).RowHeight != W16(metrics.height()) ||
            Private(c).DigitWidth != W16(metrics.horizontalAdvance(QStringLiteral("8")))) {
            Fail("the paint measured %d by %d, not the \"8\" of the calendar's font",
                 Private(c).DigitWidth, Private(c).RowHeight);
        }
    }
    const PressState m = PressState::Of(c);
    if (m.MonthWidth !=
            W16((2 * m.DigitWidth + m.HorzDayGap) * (7 + m.WeekColumns) + m.HorzMonthGap) ||
        m.MonthHeight != W16((m.VertDayGap + m.RowHeight) * 8 + m.VertMonthGap)) {
        Fail("months of %d by %d from digits of %d by %d", m.MonthWidth, m.MonthHeight,
             m.DigitWidth, m.RowHeight);
    }
    const int rows = 12 / m.Columns;
    const std::int16_t height =
        W16(rows * m.MonthHeight + 2 * (m.VertMonthGap / 2) - m.VertMonthGap - m.VertDayGap);
    const std::int16_t width =
        W16(m.Columns * m.MonthWidth + 2 * (m.HorzMonthGap / 2) - m.HorzMonthGap - m.HorzDayGap);
    if (c.Width() != width || c.Height() != height) {
        Fail("painted at %d by %d, sized %d by %d", width, height, c.Width(), c.Height());
    }
    // February of its own year in the period.
    const int february = YearOfMonth(c.Year(), c.FirstMonth(), 2);
    if (DaysPerMonth[2] != (IsLeap(february) ? 29 : 28)) {
        Fail("after a paint of %d from month %d February has %d days", c.Year(), c.FirstMonth(),
             DaysPerMonth[2]);
    }
}

// What a press did once it is known to have reached MouseDown and its year can be encoded:
// the day it picked, none where nothing asks for one, the metrics cannot place it or the
// day named lies outside the bounds; and the outline a left press drew, only on a day
// picked.
struct Pressed {
    std::optional<Pick> Picked;
    std::optional<Outline> Drawn;
};

Pressed CheckReachedPress(Subject& s, const PressState& state, TDateTime before,
                          TMouseButton button, std::int16_t x, std::int16_t y) {
    TVkYearCal& c = s.C();
    if (!s.PicksDates() || !Placeable(state)) {
        if (c.SelectedDate() != before || s.Seen.Downs != 0) {
            Fail("a press at (%d, %d) was placed although nothing asks for it or it cannot be", x,
                 y);
        }
        return {};
    }
    const Pick pick = PickByArithmetic(state, x, y);
    const int year = state.MonthYear(pick.Month);
    const long named = DayNumber(year, pick.Month, pick.Day);
    const bool allowed = s.Range.Allows(named);
    // A day outside the bounds leaves SelectedDate as it was, and the events report that.
    const auto expected = static_cast<TDateTime>(allowed ? named : before);
    if (c.SelectedDate() != expected) {
        Fail(
            "a press at (%d, %d) on %d/%d/%d (bounds %ld..%ld) left SelectedDate at %.0f, not "
            "%.0f",
            x, y, pick.Day, pick.Month, year, s.Range.Min, s.Range.Max, c.SelectedDate(), expected);
    }
    if ((s.Handlers & kOnMouseDown) != 0 &&
        (s.Seen.Downs != 1 || s.Seen.DownDate != expected || s.Seen.DownButton != button ||
         s.Seen.DownX != x || s.Seen.DownY != y)) {
        Fail("OnMouseDown did not report the press at (%d, %d) with its date", x, y);
    }
    Pressed pressed;
    if (allowed) {
        pressed.Picked = pick;
    }
    if (allowed && button == mbLeft) {
        pressed.Drawn = OutlineByArithmetic(state, year, pick);
    }
    // Where the recording shows the days, the press names the day drawn there.
    const std::optional<Picture>& picture = s.LastPicture;
    if (picture && picture->Readable && picture->PaintedWith == state && x >= 0 &&
        x < picture->Width && y >= 0 && y < picture->Height) {
        const Pick drawn = PickFromPicture(*picture, x, y);
        if (drawn.Month != pick.Month || drawn.Day != pick.Day) {
            Fail("a press at (%d, %d) named %d/%d where %d/%d is drawn", x, y, pick.Day, pick.Month,
                 drawn.Day, drawn.Month);
        }
        if (pressed.Drawn && *pressed.Drawn != OutlineFromPicture(*picture, drawn)) {
            Fail("the outline of %d/%d does not frame the cell where it is drawn", drawn.Day,
                 drawn.Month);
        }
    }
    return pressed;
}

// A press on a month whose year cannot be encoded fails wherever the metrics can place it,
// and the platform cancels a failed left press at once.
bool PressMustFail(const Subject& s, const PressState& state, std::int16_t x, std::int16_t y) {
    return s.PicksDates() && Placeable(state) &&
           !Encodable(state.MonthYear(MonthByArithmetic(state, x, y)));
}

// The month's year can be encoded where the press did not fail.
bool PressNamesDay(const Subject& s, const PressState& state, std::int16_t x, std::int16_t y) {
    return !s.PicksDates() || !Placeable(state) ||
           Encodable(state.MonthYear(MonthByArithmetic(state, x, y)));
}

// The day a left press picked joins the selection.
void Selects(Subject& s, const PressState& state, const Pressed& pressed, TMouseButton button,
             bool shift) {
    if (button == mbLeft && pressed.Picked) {
        const Pick pick = *pressed.Picked;
        SelectionPressed(s, DayNumber(state.MonthYear(pick.Month), pick.Month, pick.Day), shift);
    }
}

// ---- The recorded calendar: the platform's calls made directly ----

void CheckRecordedOutline(Subject& s, const std::optional<Outline>& expected, const char* when) {
    const std::vector<RecordingDevice::Call> drawn =
        s.Recording->CallsOf(RecordingDevice::Kind::Polyline);
    if (!expected) {
        if (!drawn.empty()) {
            Fail("%s drew an outline", when);
        }
        return;
    }
    if (drawn.size() != 1 || drawn[0].Mode != pmXor ||
        !std::equal(drawn[0].Points.begin(), drawn[0].Points.end(), expected->begin(),
                    expected->end())) {
        Fail("%s did not draw the day's outline with exclusive-or", when);
    }
}

void RecordedPress(Subject& s, TMouseButton button, std::int16_t x, std::int16_t y, bool second,
                   bool shiftHeld) {
    FuzzedCalendar& c = s.C();
    if (button == mbLeft && s.LeftHeld) {
        RecordedRelease(s, mbLeft, x, y);
    }
    s.LastPress = QPoint(x, y);
    const PressState state = PressState::Of(c);
    const TDateTime before = c.SelectedDate();
    TShiftState shift = button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
    if (shiftHeld) {
        shift |= ssShift;
    }
    s.Recording->Clear();
    s.Seen = {};
    if (button == mbLeft) {
        s.LeftHeld = true;
        s.Captured = true;
        s.ClickMark = !second;
    }
    if (second) {
        shift |= ssDouble;
        c.DblClick();
        const int expected = (s.Handlers & kOnDblClick) != 0 && s.LastPlaced.value_or(false);
        if (s.Seen.DblClicks != expected || (expected && s.Seen.DblClickDate != before)) {
            Fail(
                "a double click gave %d OnDblClick for %d, or with another date than the first "
                "press's",
                s.Seen.DblClicks, expected);
        }
    }
    bool failed = false;
    try {
        c.MouseDown(button, shift, x, y);
    } catch (const EConvertError&) {
        failed = true;
    }
    if (failed != PressMustFail(s, state, x, y)) {
        Fail("a press at (%d, %d) in year %d from month %d %s", x, y, state.Year, state.FirstMonth,
             failed ? "failed" : "did not fail");
    }
    // A press that picks no day gives no click events either.
    s.LastPlaced = false;
    if (failed) {
        if (c.SelectedDate() != before || s.Seen.Downs != 0) {
            Fail("a failed press changed SelectedDate or reached OnMouseDown");
        }
        CheckRecordedOutline(s, std::nullopt, "a failed press");
        if (button == mbLeft) {
            s.Captured = false;
            s.ClickMark = false;
            s.OutlinePending = false;
            c.MouseUp(mbLeft, 0, -1, -1);
            CheckRecordedOutline(s, std::nullopt, "the cancel of a failed press");
        }
        return;
    }
    const Pressed pressed = PressNamesDay(s, state, x, y)
                                ? CheckReachedPress(s, state, before, button, x, y)
                                : Pressed{};
    CheckRecordedOutline(s, pressed.Drawn, "a press");
    s.LastPlaced = pressed.Picked.has_value();
    if (pressed.Picked) {
        s.Selected = Subject::Selection{state.MonthYear(pressed.Picked->Month), *pressed.Picked};
    }
    Selects(s, state, pressed, button, shiftHeld);
    if (button == mbLeft) {
        s.OutlinePending = pressed.Drawn.has_value();
    }
}

void RecordedRelease(Subject& s, TMouseButton button, std::int16_t x, std::int16_t y) {
    FuzzedCalendar& c = s.C();
    const bool inside = x >= 0 && x < c.Width() && y >= 0 && y < c.Height();
    if (!s.Captured && !inside) {
        return;  // it goes to whatever is under the mouse
    }
    s.Recording->Clear();
    s.Seen = {};
    const bool click = button == mbLeft && s.ClickMark && inside;
    if (button == mbLeft) {
        s.LeftHeld = false;
        s.Captured = false;
        s.ClickMark = false;
    }
    if (click) {
        c.Click();
    }
    const int clicks = click && (s.Handlers & kOnClick) != 0 && s.LastPlaced.value_or(false);
    if (s.Seen.Clicks != clicks || (clicks && s.Seen.ClickDate != c.SelectedDate())) {
        Fail("a release gave %d OnClick for %d, or with another date", s.Seen.Clicks, clicks);
    }
    c.MouseUp(button, 0, x, y);
    CheckSelectRange(s, button == mbLeft ? SelectionReleased(s) : std::nullopt, "a release");
    std::optional<Outline> expected;
    if (button == mbLeft && s.OutlinePending) {
        // Where the press drew it, unless the layout or SelectedDate changed in between.
        expected = OutlineByArithmetic(PressState::Of(c), s.Selected->Year, s.Selected->Day);
        s.OutlinePending = false;
    }
    CheckRecordedOutline(s, expected, "a release");
    // Every release that reaches MouseUp is reported, after a press that picked nothing too.
    const int ups = (s.Handlers & kOnMouseUp) != 0 ? 1 : 0;
    if (s.Seen.Ups != ups ||
        (ups != 0 && (s.Seen.UpDate != c.SelectedDate() || s.Seen.UpButton != button ||
                      s.Seen.UpX != x || s.Seen.UpY != y))) {
        Fail("OnMouseUp did not report the release as it came");
    }
}

void RecordedPaint(Subject& s, std::int16_t charWidth, std::int16_t charHeight) {
    FuzzedCalendar& c = s.C();
    s.Recording->Clear();
    bool failed = false;
    try {
        ControlPrivate(c).PaintTo(*s.Recording);
    } catch (const EConvertError&) {
        failed = true;
    }
    if (!PaintFailedRight(c, failed)) {
        Fail("a paint of %d %s", c.Year(), failed ? "failed" : "did not fail");
    }
    if (Private(c).DigitWidth != charWidth || Private(c).RowHeight != charHeight) {
        Fail("the paint measured %d by %d on a device whose \"8\" is %d by %d",
             Private(c).DigitWidth, Private(c).RowHeight, charWidth, charHeight);
    }
    CheckPainted(s);
    // A failed paint drew the months before the one it failed on.
    const Picture picture = ReadPicture(*s.Recording, c, s.Marks, s.Range, s.Sel.Days);
    s.LastPicture.reset();
    if (!failed) {
        s.LastPicture = picture;
    }
}

// ---- The shown calendar: input through the window ----

void SendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at,
               Qt::KeyboardModifiers keys) {
    QWindow* window = g_window->windowHandle();
    g_pointer = at;
    qt_handleMouseEvent(window, QPointF(at), window->mapToGlobal(QPointF(at)), held, button, type,
                        keys, g_clock);
}

// The point moved into the area by whole widths and heights, when the area has any.
QPoint Within(int x, int y, QSize area) {
    const auto wrap = [](int v, int size) { return size > 0 ? ((v % size) + size) % size : v; };
    return QPoint(wrap(x, area.width()), wrap(y, area.height()));
}

Qt::MouseButton QtButton(TMouseButton button) {
    switch (button) {
        case mbRight:
            return Qt::RightButton;
        case mbMiddle:
            return Qt::MiddleButton;
        default:
            return Qt::LeftButton;
    }
}

TShiftState ShiftOf(Qt::KeyboardModifiers keys, Qt::MouseButtons held) {
    const std::pair<bool, TShiftStateMember> members[] = {
        {keys.testFlag(Qt::ShiftModifier), ssShift},  {keys.testFlag(Qt::AltModifier), ssAlt},
        {keys.testFlag(Qt::ControlModifier), ssCtrl}, {held.testFlag(Qt::LeftButton), ssLeft},
        {held.testFlag(Qt::RightButton), ssRight},    {held.testFlag(Qt::MiddleButton), ssMiddle}};
    TShiftState shift = 0;
    for (const auto& [on, member] : members) {
        if (on) {
            shift |= member;
        }
    }
    return shift;
}

// What OnMouseDown reported of a press through the window: its keys and buttons, and
// whether it was the second press of a double click, which reports the first's date.
void CheckShownDown(const Subject& s, Qt::KeyboardModifiers keys, bool quick, TDateTime before) {
    const TShiftState expected = ShiftOf(keys, s.Held);
    const bool twice = (s.Seen.DownShift & ssDouble) != 0;
    if ((s.Seen.DownShift & ~ssDouble) != expected || (twice && !quick)) {
        Fail("OnMouseDown reported keys and buttons %#x for %#x", s.Seen.DownShift, expected);
    }
    const int dblClicks = (s.Handlers & kOnDblClick) != 0 && s.LastPlaced.value_or(false);
    if (twice && s.LastPlaced &&
        (s.Seen.DblClicks != dblClicks || (dblClicks && s.Seen.DblClickDate != before))) {
        Fail(
            "a double click gave %d OnDblClick for %d, or with another date than the first "
            "press's",
            s.Seen.DblClicks, dblClicks);
    }
}

// Qt moves the mouse to a press or release elsewhere before it. Sent on its own, so that
// whatever a drag repaints (which may resize the calendar) is done before the press or
// release is judged.
void MoveHeldTo(Subject& s, QPoint at, Qt::KeyboardModifiers keys) {
    if (s.Held == Qt::NoButton || at == g_pointer) {
        return;
    }
    const std::optional<long> dragged = DayDraggedTo(s, at);
    // A calendar moved, resized, hidden or disabled since its press may or may not get the
    // move: what it then holds is taken as it is.
    const bool unknown =
        s.Sel.BeforeDrag && s.BeforeLeftPress && s.BeforeLeftPress->Routing != s.Routing;
    SendMouse(QEvent::MouseMove, Qt::NoButton, s.Held, at, keys);
    if (dragged) {
        SelectionDragged(s, *dragged);
    } else if (unknown) {
        AdoptSelection(s);
    }
}

// A press through the window. A quick one follows the last press closely enough for Qt to
// make it the second press of a double click when it is near and of the same button.
void ShownPress(Subject& s, TMouseButton button, QPoint at, Qt::KeyboardModifiers keys,
                bool quick) {
    FuzzedCalendar& c = s.C();
    const Qt::MouseButton qtButton = QtButton(button);
    if (s.Held & qtButton) {
        ShownRelease(s, button, at, keys);
    }
    const bool initial = s.Held == Qt::NoButton;
    if (initial) {
        // Outside a grab the mouse is somewhere on the window.
        at = Within(at.x(), at.y(), g_window->size());
    }
    s.Seen = {};
    MoveHeldTo(s, at, keys);
    const std::int16_t x = W16(at.x() - c.x());
    const std::int16_t y = W16(at.y() - c.y());
    const bool takesInput = c.isVisible() && c.isEnabled();
    bool over = c.geometry().contains(at);
    PressState state = PressState::Of(c);
    const TDateTime before = c.SelectedDate();
    const DayRange selectedBefore = s.Sel.Days;
    const QImage surface = ControlPrivate(c).Surface();
    const QPoint origin = ControlPrivate(c).SurfaceOrigin();
    const int paints = ControlPrivate(c).PaintCount();
    const bool hadFocus = c.hasFocus();
    // A picture due for a paint may be painted anew for the outline to go on.
    const bool due = ControlPrivate(c).PaintDue();

    s.LastPress = at;
    s.Held |= qtButton;
    g_clock += quick ? 1 : 10000;
    SendMouse(QEvent::MouseButtonPress, qtButton, s.Held, at, keys);
    if (!hadFocus && c.hasFocus() && ControlPrivate(c).PaintCount() != paints) {
        // A press that gives a calendar for keys focus repaints it before the press is
        // handled: a font changed since the last paint then measures anew, and the press
        // names the day of that layout. That paint may also have sized the calendar away
        // from the point (to nothing, where its layout wraps), and a press outside the
        // control is not its own. A calendar that had the focus picks with the metrics of
        // its last paint, and only then repaints for the keyboard's new day.
        state = PressState::Of(c);
        over = over && c.geometry().contains(at);
    }

    // Outside a grab Qt gives the press to the widget under the mouse; within one, to the
    // widget that took the first press, which only OnMouseDown or a new date can tell.
    const bool mustReach = initial && takesInput && over;
    const bool mustMiss = initial && !mustReach;
    if (mustMiss && (s.Seen.Downs != 0 || s.Seen.Ups != 0 || c.SelectedDate() != before)) {
        Fail("a press at (%d, %d) reached a calendar that is hidden, disabled or elsewhere", at.x(),
             at.y());
    }
    const bool reached = mustReach || s.Seen.Downs > 0 || c.SelectedDate() != before;
    if (s.Seen.Downs > 0) {
        CheckShownDown(s, keys, quick, before);
    }
    std::optional<Outline> outline;
    bool picked = false;
    if (reached && PressMustFail(s, state, x, y)) {
        if (c.SelectedDate() != before || s.Seen.Downs != 0) {
            Fail("a press in year %d named a day", state.Year);
        }
        if (mustReach && button == mbLeft && (s.Handlers & kOnMouseUp) != 0 &&
            (s.Seen.Ups != 1 || s.Seen.UpX != -1 || s.Seen.UpY != -1 || s.Seen.UpDate != before)) {
            Fail("a failed left press was not cancelled with a release at (-1, -1)");
        }
        // A failed left press is released at once, and ends no selection.
        if (button == mbLeft) {
            SelectionReleased(s);
        }
    } else if (reached && PressNamesDay(s, state, x, y)) {
        const Pressed pressed = CheckReachedPress(s, state, before, button, x, y);
        picked = pressed.Picked.has_value();
        outline = pressed.Drawn;
        Selects(s, state, pressed, button, keys.testFlag(Qt::ShiftModifier));
    }
    if (!initial && button == mbLeft) {
        // Within another button's grab the press may have gone to another widget.
        AdoptSelection(s);
    }
    // A selection changed by the press redraws its days.
    const bool redrawn =
        s.Sel.Mode != TVkYearCal::TSelectionMode::None && s.Sel.Days != selectedBefore;
    s.LastPlaced.reset();
    if (reached) {
        s.LastPlaced = picked;
    }
    // The surface changes by the outline of a placed left press, and by nothing else.
    if (ControlPrivate(c).PaintCount() == paints && !due &&
        (mustReach || mustMiss || s.Seen.Downs > 0) && !redrawn &&
        !DiffersByOutline(surface, ControlPrivate(c).Surface(), origin, outline)) {
        Fail("a press at (%d, %d) changed the surface other than by its outline", at.x(), at.y());
    }
    if (button == mbLeft) {
        // A press within a hold whose grab has ended (its widget hidden) reaches the widget
        // under the mouse without making it the grabber: its moves and release go nowhere.
        const int routing = initial || qt_button_down == &c ? s.Routing : Subject::kUnreached;
        s.BeforeLeftPress =
            Subject::Snapshot{surface, origin, paints, routing, c.SelectedDate(), selectedBefore};
        s.ClickDue = mustReach && outline && (s.Handlers & kOnClick) != 0 && !quick;
        s.SecondPress = (s.Seen.DownShift & ssDouble) != 0 || s.Seen.DblClicks > 0;
    } else {
        // A later press decides whether the release clicks.
        s.ClickDue = false;
    }
}

void ShownRelease(Subject& s, TMouseButton button, QPoint at, Qt::KeyboardModifiers keys) {
    FuzzedCalendar& c = s.C();
    const Qt::MouseButton qtButton = QtButton(button);
    if (!(s.Held & qtButton)) {
        return;
    }
    const bool selecting = button == mbLeft && s.Sel.BeforeDrag.has_value();
    const bool ours = s.BeforeLeftPress && s.BeforeLeftPress->Routing == s.Routing;
    s.Seen = {};
    MoveHeldTo(s, at, keys);
    const std::int16_t x = W16(at.x() - c.x());
    const std::int16_t y = W16(at.y() - c.y());
    const bool inside = x >= 0 && x < c.Width() && y >= 0 && y < c.Height();
    const bool clickDue = button == mbLeft && s.ClickDue && inside && s.BeforeLeftPress &&
                          s.BeforeLeftPress->Routing == s.Routing;
    s.Held &= ~qtButton;
    ++g_clock;
    SendMouse(QEvent::MouseButtonRelease, qtButton, s.Held, at, keys);
    // The calendar that took the press takes its release, which ends the selection.
    if (selecting && ours) {
        CheckSelectRange(s, SelectionReleased(s), "a release");
    } else if (selecting) {
        AdoptSelection(s);
    } else if (s.Seen.SelectRanges != 0) {
        Fail("a release gave OnSelectRange with no selection begun");
    }
    // A click follows the last press: none where it picked no day (outside the bounds,
    // say).
    if (s.Seen.Clicks > 0 && (button != mbLeft || !inside || s.SecondPress ||
                              s.Seen.ClickDate != c.SelectedDate() || s.LastPlaced == false)) {
        Fail("OnClick fired for a release of button %d at (%d, %d)%s, or with another date", button,
             x, y,
             s.SecondPress           ? " after a double click"
             : s.LastPlaced == false ? " after a press that picked no day"
                                     : "");
    }
    if (clickDue && s.Seen.Clicks != 1) {
        Fail("a left press and its release inside the calendar gave %d OnClick", s.Seen.Clicks);
    }
    if (s.Seen.Ups > 0 && (s.Seen.UpDate != c.SelectedDate() || s.Seen.UpButton != button ||
                           s.Seen.UpX != x || s.Seen.UpY != y)) {
        Fail("OnMouseUp did not report the release as it came");
    }
    if (button == mbLeft && s.BeforeLeftPress) {
        const Subject::Snapshot& before = *s.BeforeLeftPress;
        // A surface due for a paint (a write invalidated it during the press) shows what
        // that paint draws, whatever was drawn on it since.
        const bool unpainted = before.Paints == ControlPrivate(c).PaintCount() &&
                               before.Routing == s.Routing && !ControlPrivate(c).SurfaceStale;
        // A calendar hidden meanwhile shows nothing to compare: where its paint went
        // straight to the window, the window now shows what lies behind it.
        if (unpainted && c.isVisible() && before.Selected == c.SelectedDate() &&
            before.Days == s.Sel.Days &&
            (before.Origin != ControlPrivate(c).SurfaceOrigin() ||
             before.Surface != ControlPrivate(c).Surface())) {
            Fail("a press and its release left the surface changed");
        }
        if (unpainted && before.Days != s.Sel.Days) {
            CheckAsPainted(s, "a press and its release");
        }
        if (!unpainted) {
            s.OutlineLeftAt = ControlPrivate(c).PaintCount();
        }
        s.BeforeLeftPress.reset();
        s.ClickDue = false;
        s.SecondPress = false;
    }
}

void CheckAsPainted(Subject& s, const char* after) {
    FuzzedCalendar& c = s.C();
    // Only while the surface is current, no press outline is on it, and the font measures as
    // at its last paint.
    if (!s.OnSurface || !c.isVisible() || ControlPrivate(c).SurfaceStale ||
        Private(c).PressOutlined || RelaidForPick(c, PressState::Of(c)) ||
        s.OutlineLeftAt == ControlPrivate(c).PaintCount()) {
        return;
    }
    const QImage drawn = ControlPrivate(c).Surface();
    const QPoint origin = ControlPrivate(c).SurfaceOrigin();
    c.Repaint();
    CheckPainted(s);
    // A surface of another size (the calendar resized by someone else since its last paint)
    // has nothing to compare with.
    if (origin == ControlPrivate(c).SurfaceOrigin() &&
        drawn.size() == ControlPrivate(c).Surface().size() &&
        drawn != ControlPrivate(c).Surface()) {
        Fail("after %s the surface (selection %ld..%ld) differs from a paint's", after,
             s.Sel.Days.First, s.Sel.Days.Last);
    }
}

// Once the calendar is hidden, disabled, moved or resized, a later press or release may go
// elsewhere, and what was known of where the last one went no longer holds.
void ForgetRouting(Subject& s) {
    ++s.Routing;
    if (s.OnSurface) {
        s.LastPlaced.reset();
    }
}

// Lets go of every mouse button held on the shown calendar.
void ReleaseAll(Subject& s) {
    for (const TMouseButton button : {mbLeft, mbRight, mbMiddle}) {
        ShownRelease(s, button, QPoint(0, 0), Qt::NoModifier);
    }
}

}  // namespace fuzz
