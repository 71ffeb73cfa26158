// The drivers of the calendar's newer API: named marks set all at once and asked for by
// day, the public hit test and day rectangles, the day painted as today, the bounds of the
// days that may be picked, and the pointer followed over the window.
#include <cmath>
#include <utility>
#include <vector>

#include "FuzzDrivers.h"

namespace fuzz {

namespace {

// Nothing a query may do: no paint, no drawing, no event, no new SelectedDate.
struct Untouched {
    // Snapshots the paint count, SelectedDate and hover count, and empties the event tally and the
    // recording device, so that Check sees only what happens between construction and the call. It
    // must therefore be built before the query runs.
    explicit Untouched(Subject& s)
        : s_(s),
          paints_(ControlPrivate(s.C()).PaintCount()),
          selected_(s.C().SelectedDate()),
          hovers_(s.Hovers) {
        // Starting Seen from zero lets Check demand zero downs, ups, clicks and double clicks,
        // with no earlier counts to subtract.
        s.Seen = {};
        if (s.Recording) {
            s.Recording->Clear();
        }
    }
    // Fails if any snapshot value moved, if any press, release or click was counted, or if the
    // recording device took a call since construction.
    void Check(const char* what) const {
        const Events& seen = s_.Seen;
        if (ControlPrivate(s_.C()).PaintCount() != paints_ || s_.C().SelectedDate() != selected_ ||
            seen.Downs != 0 || seen.Ups != 0 || seen.Clicks != 0 || seen.DblClicks != 0 ||
            s_.Hovers != hovers_ || (s_.Recording && !s_.Recording->Calls().empty())) {
            Fail("%s painted, picked a day or reported an event", what);
        }
    }
    Subject& s_;
    int paints_;
    TDateTime selected_;
    int hovers_;
};

}  // namespace

// The expected list is each input mark passed through Accepted, kept in input order. The
// calendar's SetMarks must return exactly that many, and the model's Marks is replaced wholesale
// before CheckMarks compares the two.
void SetMarks(Subject& s, const std::vector<TVkYearCal::TDayMark>& marks) {
    FuzzedCalendar& c = s.C();
    std::vector<Mark> taken;
    for (const TVkYearCal::TDayMark& mark : marks) {
        if (const std::optional<Mark> accepted = Accepted(mark)) {
            taken.push_back(*accepted);
        }
    }
    // Kept so that a paint is due only when the stored list really changes; setting the same marks
    // again must not paint.
    const std::vector<TVkYearCal::TDayMark> before = c.Marks();
    const int paints = ControlPrivate(c).PaintCount();
    if (s.Recording) {
        s.Recording->Clear();
    }
    const int count = c.SetMarks(marks);
    if (count != static_cast<int>(taken.size())) {
        Fail("SetMarks took %d of %zu marks, not %zu", count, marks.size(), taken.size());
    }
    s.Marks = taken;
    CheckMarks(s);
    // Exactly one paint when the list changed and the calendar is visible on the surface,
    // otherwise none. For example, a changed list on a calendar off the surface gives 0.
    const int expected = c.Marks() != before && s.OnSurface && c.isVisible() ? 1 : 0;
    if (ControlPrivate(c).PaintCount() - paints != expected) {
        Fail("SetMarks painted %d times, not %d", ControlPrivate(c).PaintCount() - paints,
             expected);
    }
    // The device was cleared at the start, so any call now is drawing done by SetMarks itself.
    if (s.Recording && !s.Recording->Calls().empty()) {
        Fail("a calendar without a parent drew on its device");
    }
}

// The calendar's answer is compared field by field, and in order, with MarksCovering over the
// model. The same marks listed in another order also fail.
void MarksOn(Subject& s, TDateTime date) {
    const Untouched untouched(s);
    const std::vector<TVkYearCal::TDayMark> found = s.C().MarksOn(date);
    const std::vector<Mark> expected = MarksCovering(s.Marks, date);
    bool same = found.size() == expected.size();
    for (size_t i = 0; same && i < found.size(); ++i) {
        same = found[i].First == expected[i].First && found[i].Last == expected[i].Last &&
               found[i].Color == expected[i].Color && found[i].Name == expected[i].Name &&
               found[i].Details == expected[i].Details;
    }
    if (!same) {
        Fail("MarksOn(%g) listed %zu marks, not the %zu covering it in order", date, found.size(),
             expected.size());
    }
    untouched.Check("MarksOn");
}

void DateAt(Subject& s, QPoint at) {
    FuzzedCalendar& c = s.C();
    const Untouched untouched(s);
    const PressState state = PressState::Of(c);
    const TDateTime found = c.DateAt(at);
    untouched.Check("DateAt");
    const auto [first, last] = ShownDays(c.Year(), c.FirstMonth());
    if (found != 0 && (found < first || found > last)) {
        Fail("DateAt(%d, %d) named %.0f, not a day shown from month %d of %d", at.x(), at.y(),
             found, c.FirstMonth(), c.Year());
    }
    // The period spans two years: a day found in Year() is tried again in the next year, and a day
    // in the following year is tried in the previous one. That other day must have an empty
    // DayRect.
    if (found != 0) {
        // The same day in the other year of the period is not shown, and has no place.
        const Date d = DateOf(static_cast<long>(found));
        const int otherYear = d.Year == c.Year() ? d.Year + 1 : d.Year - 1;
        // Skips other years that cannot be encoded, and days such as the 29th of February when the
        // other year has no such day.
        if (Encodable(otherYear) && d.Day <= MonthLength(otherYear, d.Month) &&
            !c.DayRect(static_cast<TDateTime>(DayNumber(otherYear, d.Month, d.Day))).isEmpty()) {
            Fail("DayRect gives %d/%d/%d a place where %.0f is shown", d.Day, d.Month, otherYear,
                 found);
        }
    }
    // Without a layout the metrics can be trusted for, only the range and rectangle checks above
    // apply; the exact day is not predicted.
    if (!LaidOut(c, state)) {
        return;
    }
    // Coordinates go through W16 as the arithmetic takes them. Any point off the control must give
    // 0, whatever the arithmetic says.
    const long expected = DateByArithmetic(state, W16(at.x()), W16(at.y()));
    const bool onControl = at.x() >= 0 && at.x() < c.Width() && at.y() >= 0 && at.y() < c.Height();
    if (found != static_cast<TDateTime>(onControl ? expected : 0)) {
        Fail("DateAt(%d, %d) named %.0f, not %ld", at.x(), at.y(), found, onControl ? expected : 0);
    }
    // DateAt and DayRect must agree: the rectangle of the day named must hold the point that named
    // it.
    if (found != 0 && !c.DayRect(found).contains(at)) {
        Fail("DayRect(%.0f) does not hold the point (%d, %d) DateAt names it at", found, at.x(),
             at.y());
    }
}

// A whole day in range, or NoToday, must be taken exactly. A fraction of a day in range may be
// floored or ignored. Any other value must leave Today alone, except 0, which is not checked. For
// example, 45000.7 must give 45000 or the old Today.
void SetToday(Subject& s, TDateTime day) {
    FuzzedCalendar& c = s.C();
    const TDateTime before = c.Today();
    const int paints = ControlPrivate(c).PaintCount();
    c.SetToday(day);
    const TDateTime after = c.Today();
    // The exclusive bound kLastDay + 1 lets fractions of the last day count as a day.
    const bool aDay = std::isfinite(day) && day >= 1 && day < kLastDay + 1;
    if (day == TVkYearCal::NoToday || (aDay && day == std::floor(day))) {
        if (after != day) {
            Fail("SetToday(%.0f) left Today at %.0f", day, after);
        }
    } else if (aDay) {
        // A moment of a day stands for that day, or is dropped.
        if (after != before && after != std::floor(day)) {
            Fail("SetToday(%g) set Today to %g", day, after);
        }
    } else if (day != 0 && after != before) {
        Fail("SetToday(%g) was taken: Today is %g", day, after);
    }
    // Allows one paint on a visible calendar on the surface and none elsewhere; zero is always
    // allowed, as when the value is unchanged.
    if (ControlPrivate(c).PaintCount() - paints > (s.OnSurface && c.isVisible() ? 1 : 0)) {
        Fail("SetToday painted %d times", ControlPrivate(c).PaintCount() - paints);
    }
    // Emptied so that later checks do not blame this write's drawing on their own step.
    if (s.Recording) {
        s.Recording->Clear();
    }
}

// BoundDay turns the written value into a day, or nullopt when it is refused. Property is told
// whether a change is due and how many change notices to expect. Example: with Max at 100, writing
// Min 120 sets both bounds to 120 and expects two notices.
void SetBound(Subject& s, bool min, TDateTime value) {
    FuzzedCalendar& c = s.C();
    long& bound = min ? s.Range.Min : s.Range.Max;
    long& other = min ? s.Range.Max : s.Range.Min;
    const std::optional<long> day = BoundDay(value);
    const bool changes = day && *day != bound;
    // Past the other bound: MinDate never stands after MaxDate.
    const bool moves = changes && *day != 0 && other != 0 && (min ? other < *day : other > *day);
    // Cleared so that the comparison below sees only notices from this write, in the order they
    // were given.
    s.BoundChanges.clear();
    Property(s, changes, (changes ? 1 : 0) + (moves ? 1 : 0), [&](TVkYearCal& t) {
        if (min) {
            t.SetMinDate(value);
        } else {
            t.SetMaxDate(value);
        }
    });
    // Built in the order the calendar must tell them: the written bound first, then the one it
    // moved.
    std::vector<std::pair<bool, TDateTime>> due;
    if (changes) {
        bound = *day;
        due.emplace_back(min, static_cast<TDateTime>(*day));
    }
    if (moves) {
        other = *day;
        due.emplace_back(!min, static_cast<TDateTime>(*day));
    }
    if (c.MinDate() != static_cast<TDateTime>(s.Range.Min) ||
        c.MaxDate() != static_cast<TDateTime>(s.Range.Max) || s.BoundChanges != due) {
        // Formats a list of notices for the failure message, with 17 significant digits so that
        // fractional days show.
        const auto told = [](const std::vector<std::pair<bool, TDateTime>>& changes) {
            QString text;
            for (const auto& [isMin, day] : changes) {
                text += QStringLiteral(" %1Changed(%2)")
                            .arg(isMin ? "MinDate" : "MaxDate")
                            .arg(QString::number(day, 'g', 17));
            }
            return text;
        };
        Fail("%s %.17g left the bounds at %.17g..%.17g, telling%s, not %ld..%ld, telling%s",
             min ? "MinDate" : "MaxDate", value, c.MinDate(), c.MaxDate(),
             qPrintable(told(s.BoundChanges)), s.Range.Min, s.Range.Max, qPrintable(told(due)));
    }
}

// Releases every button first, so the move is a plain hover, and clamps the point into the window.
// Checks are made only when an OnDayHover handler is installed and the pointer really moves.
void Hover(Subject& s, QPoint at) {
    FuzzedCalendar& c = s.C();
    ReleaseAll(s);
    at = Within(at.x(), at.y(), g_window->size());
    const TDateTime before = s.Hovered;
    const int hovers = s.Hovers;
    // Qt drops a move to where the pointer already is; the calendar then hears of none.
    const bool moves = at != g_pointer;
    ++g_clock;
    SendMouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at, Qt::NoModifier);
    if ((s.Handlers & kOnDayHover) == 0 || !moves) {
        return;
    }
    // Off the calendar, or on a calendar that takes no mouse input, the pointer is off
    // the days.
    const bool over = c.isVisible() && c.isEnabled() && c.geometry().contains(at);
    // DateAt takes calendar coordinates, so the calendar's position is subtracted from the window
    // point.
    const TDateTime expected = over ? c.DateAt(at - c.pos()) : 0;
    const int reports = s.Hovers - hovers;
    // A change of hovered day needs exactly one report, naming the new day; no change needs none.
    // For example, a move within one day's cell must give zero reports.
    if (expected != before ? reports != 1 || s.Hovered != expected : reports != 0) {
        Fail(
            "a move to (%d, %d) gave %d OnDayHover reporting %.0f, after %.0f, where DateAt "
            "names %.0f",
            at.x(), at.y(), reports, s.Hovered, before, expected);
    }
}

}  // namespace fuzz
