#pragma once
// The fuzz target's drivers: the calendar shown on a window, pressed and typed on through
// Qt's own input, and the calendar painted on the recording device, whose platform calls
// are made directly; each checked against the oracle as it goes.
#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FuzzInput.h"
#include "FuzzOracle.h"
#include "RecordingDevice.h"
#include "YearCal.h"
#include "YearCal_p.h"

namespace fuzz {

class FuzzedCalendar : public TVkYearCal {
public:
    using TVkYearCal::Click;
    using TVkYearCal::DblClick;
    using TVkYearCal::MouseDown;
    using TVkYearCal::mouseMoveEvent;
    using TVkYearCal::MouseUp;
    using TVkYearCal::TVkYearCal;
};

enum Assigned : std::uint8_t {
    kOnMouseDown = 1,
    kOnClick = 2,
    kOnDblClick = 4,
    kOnMouseUp = 8,
    // An OnClick handler that changes the layout between a press and its release.
    kClickSetsColumns = 16,
    // Listens to OnDayHover, which makes the calendar follow the pointer.
    kOnDayHover = 32,
};

// What the calendar's events reported since the last reset.
struct Events {
    int Downs = 0;
    TMouseButton DownButton = mbLeft;
    TShiftState DownShift = 0;
    std::int16_t DownX = 0;
    std::int16_t DownY = 0;
    TDateTime DownDate = 0;
    int Clicks = 0;
    TDateTime ClickDate = 0;
    int DblClicks = 0;
    TDateTime DblClickDate = 0;
    int Ups = 0;
    TMouseButton UpButton = mbLeft;
    std::int16_t UpX = 0;
    std::int16_t UpY = 0;
    TDateTime UpDate = 0;
    int SelectRanges = 0;
    DayRange SelectedRange;
    // The events in the order they came: D(own), C(lick), B (double click), S(elect
    // range), U(p).
    std::string Order;
};

// The selection as the calendar must keep it: the days, the day a range grows from, the
// days before the press that is selecting (while it lasts) and whether Escape is watched
// for it, and whether Shift and the keys are growing a range.
struct SelectionModel {
    TVkYearCal::TSelectionMode Mode = TVkYearCal::TSelectionMode::None;
    DayRange Days;
    long Anchor = 0;
    std::optional<DayRange> BeforeDrag;
    // When a range's press last began watching for Escape: the latest watch takes it.
    int WatchedSince = 0;
    bool KeySelecting = false;
    bool Watching() const { return BeforeDrag && Mode == TVkYearCal::TSelectionMode::Range; }
};

struct Subject {
    std::unique_ptr<FuzzedCalendar> Calendar;
    bool OnSurface = false;
    std::uint8_t Handlers = 0;
    Events Seen;
    int PaintsSeen = 0;
    bool HadInvalidYear = false;
    // What MarkDays accepted since the last ClearMarks.
    std::vector<Mark> Marks;
    // MinDate and MaxDate as written, and the change signals of the last write of one:
    // whether each was MinDate's, with its value.
    Bounds Range;
    std::vector<std::pair<bool, TDateTime>> BoundChanges;

    // The recorded calendar: its device, the last readable paint, and the platform's
    // press state, kept here because its presses are made by direct calls.
    std::unique_ptr<RecordingDevice> Recording;
    std::optional<Picture> LastPicture;
    bool LeftHeld = false;
    bool Captured = false;
    bool ClickMark = false;
    // The day SelectedDate holds, and whether a left press outlined it: its release draws
    // the outline of SelectedDate again, which a press of another button may have moved.
    struct Selection {
        int Year;
        Pick Day;
    };
    std::optional<Selection> Selected;
    bool OutlinePending = false;

    // The shown calendar: the buttons held, and the surface before the last left press.
    Qt::MouseButtons Held;
    // No routing count: a press whose moves and release go to no widget.
    static constexpr int kUnreached = -1;
    struct Snapshot {
        QImage Surface;
        QPoint Origin;
        int Paints;
        int Routing;  // kUnreached where the moves and the release do not reach the calendar
        TDateTime Selected;
        DayRange Days;  // the selection before the press
    };
    std::optional<Snapshot> BeforeLeftPress;
    // Counts changes of visibility, enabled state, place and size (see ForgetRouting).
    int Routing = 0;
    bool ClickDue = false;
    // A release after a paint during its press draws the outline onto a surface the paint
    // had cleared, and leaves it there until the next paint (the specified accessors
    // repaint without keeping the outline): the paint count of that release.
    std::optional<int> OutlineLeftAt;
    // Whether the last left press is known to have been the second press of a double click,
    // which leaves no click mark.
    bool SecondPress = false;

    // Where the last press was, for the second press of a double click, and whether it is
    // known to have named a day, which a double click then reports.
    QPoint LastPress;
    std::optional<bool> LastPlaced;

    // The day OnDayHover last reported, and how many reports came; how many change signals
    // of the published properties came.
    TDateTime Hovered = 0;
    int Hovers = 0;
    int Changes = 0;

    SelectionModel Sel;

    // A selection mode picks days as a handler does.
    bool PicksDates() const {
        return (Handlers & (kOnMouseDown | kOnClick | kOnDblClick)) != 0 ||
               Sel.Mode != TVkYearCal::TSelectionMode::None;
    }
    FuzzedCalendar& C() { return *Calendar; }
};

// The window the shown calendar stands on, the errors reported, and the time of the
// last mouse event given to Qt.
extern QWidget* g_window;
extern std::vector<QString>* g_errors;
extern int g_clock;
// Where the last mouse event given to Qt put the pointer, in the window; kept from one
// input to the next, as Qt keeps it.
extern QPoint g_pointer;

// Connects the handlers the input asks for: bits of Assigned.
void Connect(Subject& s, std::uint8_t handlers, std::uint8_t columns);
// After anything that may have painted: a paint sizes the control to its grid from the
// metrics it measured in the control's font, and leaves February's length for its year
// in the shared table.
void CheckPainted(Subject& s);

// An accessor write: a value it accepts repaints a shown calendar once before the write
// returns; anything else paints nothing. `cancels` more paints may come from what the write
// cancels (a drag's selection put back).
template <typename Write>
void Accessor(Subject& s, bool accepted, Write write, int cancels = 0) {
    TVkYearCal& c = s.C();
    const int before = ControlPrivate(c).PaintCount();
    const bool hadFocus = c.hasFocus();
    if (s.Recording) {
        s.Recording->Clear();
    }
    write(c);
    const int expected = accepted && s.OnSurface && c.isVisible() ? 1 : 0;
    // Taking or losing focus (setFocus, a hide, a disable, the end of keyboard use)
    // repaints for the focus frame, and may come on top of the write's own paint and of
    // what it cancels.
    const int painted = ControlPrivate(c).PaintCount() - before;
    const int focusPaints = hadFocus != c.hasFocus() ? 1 : 0;
    if (painted < expected || painted > expected + cancels + focusPaints) {
        Fail("a write painted %d times, not %d", painted, expected);
    }
    if (s.Recording && !s.Recording->Calls().empty()) {
        Fail("a calendar without a parent drew on its device");
    }
    if (PaintMustFail(c)) {
        s.HadInvalidYear = true;
    }
}

// Invalidation only: the next paint comes from the event loop.
template <typename Change>
void Invalidating(Subject& s, Change change) {
    Accessor(s, false, change);
}

// A write of a published property: a value it takes repaints as Accessor says and emits
// the change signals given (its property's once, and a bound's that it moves along); a
// value equal or refused emits none.
// A write that repaints may still store the value held (a two-digit year).
template <typename Write>
void Property(Subject& s, bool repaints, int changes, Write write) {
    const int before = s.Changes;
    Accessor(s, repaints, write);
    if (s.Changes - before != changes) {
        Fail("a write gave %d change signals, not %d", s.Changes - before, changes);
    }
}

template <typename Write>
void Property(Subject& s, bool takes, Write write) {
    Property(s, takes, takes ? 1 : 0, write);
}

// The year a write of Year stores over the year held: a value equal to it is dropped before
// two digits stand for the 1900s (a year of -148, stored by a write of -2048, stays).
inline int StoredYear(std::int16_t value, int held) {
    return value == held ? held : value < 100 ? value + 1900 : value;
}

// ---- Mouse input: the recorded calendar through direct calls, the shown one through the
// window ----

void RecordedPress(Subject& s, TMouseButton button, std::int16_t x, std::int16_t y, bool second,
                   bool shift = false);
void RecordedRelease(Subject& s, TMouseButton button, std::int16_t x, std::int16_t y);
void RecordedPaint(Subject& s, std::int16_t charWidth, std::int16_t charHeight);
// Mouse input through the window, as the window system gives it.
void SendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at,
               Qt::KeyboardModifiers keys);
// The point moved into the area by whole widths and heights, when the area has any.
QPoint Within(int x, int y, QSize area);
// A press through the window. A quick one follows the last press closely enough for Qt to
// make it the second press of a double click when it is near and of the same button.
void ShownPress(Subject& s, TMouseButton button, QPoint at, Qt::KeyboardModifiers keys, bool quick);
void ShownRelease(Subject& s, TMouseButton button, QPoint at, Qt::KeyboardModifiers keys);
// Days redrawn outside a paint (for a selection) look as a full paint draws them.
void CheckAsPainted(Subject& s, const char* after);
// Once the calendar is hidden, disabled, moved or resized, a later press or release may go
// elsewhere, and what was known of where the last one went no longer holds.
void ForgetRouting(Subject& s);
// Lets go of every mouse button held on the shown calendar.
void ReleaseAll(Subject& s);

// ---- The selection: its model and the calls that set it ----

// A left press placed on `day`, with Shift held or not.
void SelectionPressed(Subject& s, long day, bool shift);
// The pointer dragged to the day a press there names, for a placeable point.
void SelectionDragged(Subject& s, long day);
// Qt moves the pointer to where a press or release comes before it delivers the button:
// with the left button held on a calendar that is selecting, a drag to the day a press there
// would name. Worked out before the event, as the calendar meets the days.
std::optional<long> DayDraggedTo(const Subject& s, QPoint at);
// A left release that reached MouseUp: the range it ends, if it ends one.
std::optional<DayRange> SelectionReleased(Subject& s);
// Escape while a range is dragged, a mode change, a set range or ClearSelection.
void SelectionCancelled(Subject& s);
// Escape, which the calendar that last began watching for it during a drag takes from
// whichever widget has the focus; nullptr where neither watches.
Subject* EscapeTaker(Subject& a, Subject& b);
// The calendar's SelectedRange, SelectionMode and colours against the model.
void CheckSelection(Subject& s);
// The OnSelectRange a release gave: the range ended, or none.
void CheckSelectRange(const Subject& s, const std::optional<DayRange>& due, const char* when);
// Where the oracle cannot tell where input went (a grab of another widget, a calendar hidden
// under a held button), the model takes the calendar's state as it stands.
void AdoptSelection(Subject& s);
// SelectionMode, SelectionColor, SelectionTextColor, SetSelectedRange and ClearSelection.
void SelectionWrite(Subject& s, std::uint8_t what, Input& in);
// The left button held and moved over the shown calendar (or by direct calls on the
// recorded one), Escape pressed during it, and the release.
void Drag(Subject& s, Subject& other, std::uint8_t how, std::int16_t x, std::int16_t y);
// FirstMonth written: 1..12 taken, anything else dropped.
void SetFirstMonth(Subject& s, int value);

// ---- The features beyond the mouse: keyboard, focus, marks, accessibility, devices ----

// A key through the window or to the application's focus widget; bits of `how` choose
// the key, its modifiers and the route.
// `other` is the other calendar, which takes an Escape while it drags a range.
void Key(Subject& s, std::uint8_t how, Subject& other);
// Focus by setFocus, taken away, or held while the calendar is hidden or disabled.
void Focus(Subject& s, std::uint8_t what);
void CheckMarks(Subject& s);
void MarkDays(Subject& s, TDateTime first, TDateTime last, TColor color, const QString& name = {},
              const QString& details = {});
// SetMarks with any dates: the refused left out, one repaint when the marks change.
void SetMarks(Subject& s, const std::vector<TVkYearCal::TDayMark>& marks);
// MarksOn lists the model's marks covering the date, in order.
void MarksOn(Subject& s, TDateTime date);
// DateAt names the day whose number box holds the point, and changes nothing.
void DateAt(Subject& s, QPoint at);
// SetToday takes 0, NoToday and the days of 1..9999, and drops anything else.
void SetToday(Subject& s, TDateTime day);
// A write of MinDate (`min`) or MaxDate with any value: the whole day of 1..9999 or 0 is
// taken, and moves the other bound along where it passes it, after the change signal of
// its own; anything else is dropped.
void SetBound(Subject& s, bool min, TDateTime value);
// The pointer moved over the window: OnDayHover reports DateAt of the pointer when it
// changes, and 0 once the pointer leaves the days.
void Hover(Subject& s, QPoint at);
// The accessible tree, walked down by the input's choices.
void Accessibility(Subject& s, std::uint8_t what, std::uint8_t first, std::uint8_t second);
// Painting through a QPainter onto an image: the year decides alone whether it fails.
void PaintThroughPainter(Subject& s, std::uint8_t how);
// sizeHint, and PaintToImage at a device pixel ratio.
void PaintToImage(Subject& s, std::uint8_t how);

}  // namespace fuzz
