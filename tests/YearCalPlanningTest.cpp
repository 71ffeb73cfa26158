// Named marks, the public hit test, and what the pointer tells over the days.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDate>
#include <QSignalSpy>
#include <QToolTip>
#include <QWindow>
#include <cmath>
#include <limits>
#include <string>

#include "CalendarTesting.h"

using Mark = TVkYearCal::TDayMark;

namespace {

// Formats a date as day/month/year without zero padding, so 12 March 1997 gives "12/3/1997". It is
// used in failure messages and hover logs.
std::string Text(TDateTime date) {
    std::uint16_t y, m, d;
    DecodeDate(date, y, m, d);
    return std::to_string(d) + "/" + std::to_string(m) + "/" + std::to_string(y);
}

// Collects the marks' names in list order, so a whole list can be compared with one vector. An
// unnamed mark gives an empty string.
std::vector<std::string> Names(const std::vector<Mark>& marks) {
    std::vector<std::string> names;
    for (const Mark& mark : marks) {
        names.push_back(mark.Name.toStdString());
    }
    return names;
}

// Where each day's number was drawn, month by month; week numbers follow a month's days.
std::vector<std::vector<TPoint>> DayCorners(const RecordedCalendar& recorded) {
    const TVkYearCal& calendar = recorded.calendar;
    const auto texts = recorded.Texts();
    // Thirteen entries let months index the vector directly as 1 to 12; entry 0 stays empty.
    std::vector<std::vector<TPoint>> corners(13);
    size_t at = 0;
    for (int month = 1; month <= 12; ++month) {
        const QDate first(calendar.Year(), month, 1);
        // Skips the texts recorded before a month's days: one more when DisplayYear is on, then
        // seven weekday headers. This depends on the calendar drawing them in exactly that order.
        at += (calendar.DisplayYear() ? 2 : 1) + 7;
        for (int day = 1; day <= first.daysInMonth(); ++day) {
            // The first point of a day's text call is where its number was drawn.
            corners[static_cast<size_t>(month)].push_back(texts[at++].Points.front());
        }
        if (calendar.WeekNumbers()) {
            // QDate counts Monday as 1 and Sunday as 7, and the modulo makes Sunday 0 before the
            // shift by FirstDayOfWeek. For March 2027, which starts on a Monday, FirstDayOfWeek 1
            // gives column 1 and FirstDayOfWeek 2 gives column 0.
            const int firstColumn =
                (first.dayOfWeek() % 7 - (calendar.FirstDayOfWeek() - 1) + 7) % 7;
            // Each week row has one week number text, and the row count is the ceiling of
            // (firstColumn + days) / 7. With column 1 and 31 days, (1 + 31 + 6) / 7 gives 5.
            at += static_cast<size_t>((firstColumn + first.daysInMonth() + 6) / 7);
        }
    }
    return corners;
}

}  // namespace

TEST(YearCalPlanning, NamedMarksOverlapAndListInTheirOrder) {
    RecordedCalendar recorded;
    TVkYearCal& calendar = recorded.calendar;
    ASSERT_TRUE(calendar.MarkDays(EncodeDate(1997, 3, 12), EncodeDate(1997, 3, 10), clYellow,
                                  "Conference", "Lisbon"));
    ASSERT_TRUE(
        calendar.MarkDays(EncodeDate(1997, 3, 11), EncodeDate(1997, 3, 11), clAqua, "Holiday"));
    // This mark has no name, so MarksOn lists it with an empty name.
    ASSERT_TRUE(calendar.MarkDays(EncodeDate(1997, 3, 12), EncodeDate(1997, 3, 20), clLime));
    EXPECT_EQ(calendar.Marks()[0].First, EncodeDate(1997, 3, 10));
    EXPECT_EQ(calendar.Marks()[0].Details, "Lisbon");
    // The half day adds a time of noon, and the time does not change which marks cover the day.
    // Marks come back in the order they were added.
    EXPECT_EQ(Names(calendar.MarksOn(EncodeDate(1997, 3, 11) + 0.5)),
              (std::vector<std::string>{"Conference", "Holiday"}));
    EXPECT_EQ(Names(calendar.MarksOn(EncodeDate(1997, 3, 12))),
              (std::vector<std::string>{"Conference", ""}));
    EXPECT_TRUE(calendar.MarksOn(EncodeDate(1997, 3, 9)).empty());
    // A NaN date finds no marks rather than failing.
    EXPECT_TRUE(calendar.MarksOn(std::nan("")).empty());
    // The last mark covering a day colours it, as marks without names always did.
    recorded.Paint();
    // 12 March is covered by both Conference and the lime mark. Lime was added last, so its colour
    // wins.
    EXPECT_EQ(recorded.DayText(3, 10).Background, clYellow);
    EXPECT_EQ(recorded.DayText(3, 11).Background, clAqua);
    EXPECT_EQ(recorded.DayText(3, 12).Background, clLime);
}

TEST(YearCalPlanning, SetMarksReplacesThemAllWithOneRepaintAndLeavesOutBadDates) {
    ShownCalendar shown;
    TVkYearCal& calendar = *shown.calendar;
    calendar.MarkDays(EncodeDate(1996, 1, 1), EncodeDate(1996, 1, 1), clRed, "old");
    // Takes a baseline so that only repaints caused by SetMarks are counted.
    const int paints = ControlPrivate(calendar).PaintCount();
    std::vector<Mark> marks;
    // Builds 1000 three-day marks named by their index, each starting one day after the one
    // before.
    for (int i = 0; i < 1000; ++i) {
        marks.push_back({EncodeDate(1996, 1, 1) + i,
                         EncodeDate(1996, 1, 1) + i + 2,
                         clLime,
                         QString::number(i),
                         {}});
    }
    // The NaN mark and the day-0 mark are dropped. The reversed mark is kept and swapped, which is
    // why SetMarks returns 1000 + 1 = 1001.
    marks.push_back({std::nan(""), 5, clRed, "not a number", {}});
    marks.push_back({0, 5, clRed, "day 0", {}});
    marks.push_back({EncodeDate(1996, 2, 3), EncodeDate(1996, 2, 1), clRed, "reversed", {}});
    EXPECT_EQ(calendar.SetMarks(marks), 1001);
    // Replacing every mark, however many, costs exactly one repaint.
    EXPECT_EQ(ControlPrivate(calendar).PaintCount(), paints + 1);
    ASSERT_EQ(calendar.Marks().size(), 1001u);
    EXPECT_EQ(calendar.Marks().back().First, EncodeDate(1996, 2, 1));
    // 3 January 1996 is the base day plus 2, which marks 0, 1 and 2 all cover.
    EXPECT_EQ(Names(calendar.MarksOn(EncodeDate(1996, 1, 3))),
              (std::vector<std::string>{"0", "1", "2"}));
    // The same marks again change nothing.
    EXPECT_EQ(calendar.SetMarks(calendar.Marks()), 1001);
    // An equal list causes no repaint.
    EXPECT_EQ(ControlPrivate(calendar).PaintCount(), paints + 1);

    // Handed over with std::move, the list is taken as it stands, bad marks closed up.
    std::vector<Mark> moved = {{std::nan(""), 5, clRed, "not a number", {}},
                               {EncodeDate(1996, 3, 2), EncodeDate(1996, 3, 1), clAqua, "a", {}},
                               {0, 5, clRed, "day 0", {}},
                               {EncodeDate(1996, 3, 1), EncodeDate(1996, 3, 1), clBlue, "b", {}}};
    // From the moved list, NaN and day 0 are dropped, and "a" has its dates swapped. That leaves 2
    // marks, in the order they were given.
    EXPECT_EQ(calendar.SetMarks(std::move(moved)), 2);
    EXPECT_EQ(ControlPrivate(calendar).PaintCount(), paints + 2);
    EXPECT_EQ(Names(calendar.Marks()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(calendar.Marks().front().First, EncodeDate(1996, 3, 1));
}

TEST(YearCalPlanning, DateAtNamesTheDayPaintedAtAPointAndNothingElse) {
    // Every combination of column count, first weekday, week numbers and locale is painted for
    // 2027, and every day is hit-tested.
    for (const int columns : {1, 4, 6}) {
        for (const int firstDay : {1, 2}) {
            for (const bool weekNumbers : {false, true}) {
                for (const char* locale : {"", "ar_EG"}) {
                    RecordedCalendar recorded(2027);
                    TVkYearCal& calendar = recorded.calendar;
                    calendar.SetNumColumns(static_cast<std::uint8_t>(columns));
                    calendar.SetFirstDayOfWeek(firstDay);
                    calendar.SetWeekNumbers(weekNumbers);
                    calendar.SetLocale(locale);
                    recorded.Paint();
                    // Digit width, row height and row pitch are read from the calendar's private
                    // state. The expected box is 2 × DigitWidth wide and RowHeight tall.
                    const int digit = Private(calendar).DigitWidth;
                    const int row = Private(calendar).RowHeight;
                    const int pitch = Private(calendar).Geometry().RowPitch();
                    const auto corners = DayCorners(recorded);
                    for (int month = 1; month <= 12; ++month) {
                        for (int day = 1; day <= DaysInMonth(2027, month); ++day) {
                            const TPoint corner =
                                corners[static_cast<size_t>(month)][static_cast<size_t>(day - 1)];
                            // The day's two-digit box: one-digit numbers end where two-digit
                            // ones do.
                            const int left = corner.X - (day <= 9 ? digit : 0);
                            const int top = corner.Y;
                            const TDateTime date = EncodeDate(2027, month, day);
                            // The box's top-left pixel must name the day. On failure the message
                            // lists the layout that broke.
                            ASSERT_EQ(calendar.DateAt({left, top}), date)
                                << columns << " " << firstDay << " " << weekNumbers << " " << locale
                                << " " << Text(date);
                            // The box's bottom-right pixel, one less than the width and height,
                            // still names the same day.
                            ASSERT_EQ(calendar.DateAt({left + 2 * digit - 1, top + row - 1}), date);
                            // Just outside: the gap beside it.
                            ASSERT_NE(calendar.DateAt({left - 1, top}), date);
                            ASSERT_NE(calendar.DateAt({left + 2 * digit, top}), date);
                            // DayRect must agree with DateAt at the box's corner.
                            ASSERT_TRUE(calendar.DayRect(date).contains(left, top));
                        }
                        // The rows of the title and the weekday headers hold no day.
                        const TPoint first = corners[static_cast<size_t>(month)][0];
                        // Sweeps 400 pixels in steps of 3 across the rows one and two pitches
                        // above the first day. Every point there must give 0.
                        for (int x = first.X - 200; x < first.X + 200; x += 3) {
                            ASSERT_EQ(calendar.DateAt({x, first.Y - pitch}), 0);
                            ASSERT_EQ(calendar.DateAt({x, first.Y - 2 * pitch}), 0);
                        }
                    }
                }
            }
        }
    }
    RecordedCalendar recorded;
    recorded.Paint();
    TVkYearCal& calendar = recorded.calendar;
    // Margins, lines, far away, and a year without days.
    const int limit = std::numeric_limits<int>::max();
    // Extreme coordinates, positive and negative, must still give 0 rather than a day.
    for (const QPoint point : {QPoint(0, 0), QPoint(-5, 40), QPoint(calendar.Width() + 3, 40),
                               QPoint(limit, limit), QPoint(-limit, 70)}) {
        EXPECT_EQ(calendar.DateAt(point), 0) << point.x() << "," << point.y();
    }
    // The empty cell before 1 January 1997 (a Wednesday): a press there picks the 1st.
    const RecordingDevice::Call& first = recorded.DayText(1, 1);
    // Twenty pixels left of the 1st falls in the empty cell, and DateAt gives 0 there.
    EXPECT_EQ(calendar.DateAt({first.Points.front().X - 20, first.Points.front().Y}), 0);
    // With year 10000, DateAt finds nothing where 1 January was drawn, and DayRect for 1997 is
    // empty.
    calendar.SetYear(10000);
    EXPECT_EQ(calendar.DateAt({first.Points.front().X, first.Points.front().Y}), 0);
    EXPECT_TRUE(calendar.DayRect(EncodeDate(1997, 1, 1)).isEmpty());
}

TEST(YearCalPlanning, TheHitTestChangesNothing) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    int events = 0;
    // Counts OnClick events, so the test can show that DateAt raises none.
    QObject::connect(&calendar, &TVkYearCal::OnClick, [&](TObject*, TDateTime) { ++events; });
    // Snapshots the surface to compare after the hit test; a copy is needed so later drawing
    // cannot change it.
    const QImage before = ControlPrivate(calendar).Surface().copy();
    const QRect cell = calendar.DayRect(EncodeDate(1997, 1, 15));
    // DateAt returns the day but leaves the selection, the events and the pixels untouched.
    EXPECT_EQ(Text(calendar.DateAt(cell.center())), "15/1/1997");
    EXPECT_EQ(calendar.SelectedDate(), 0);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(ControlPrivate(calendar).Surface(), before);
}

TEST(YearCalPlanning, DayHintsTellTheDateAndTheMarksOfTheDayUnderThePointer) {
    // Each case sets a locale, a day and marks, and gives the tooltip text expected. Named marks
    // follow the long date, one per line, with details joined by " – ". Unnamed marks add nothing.
    const struct {
        const char* locale;
        int month, day;
        std::vector<Mark> marks;
        const char* hint;
    } cases[] = {
        {"", 3, 12, {}, "Sexta-feira, 12 de Março de 2027"},
        {"",
         3,
         12,
         {{0, 0, clYellow, "Conference", {}}},
         "Sexta-feira, 12 de Março de 2027\nConference"},
        {"",
         3,
         12,
         {{0, 0, clYellow, "Conference", "Lisbon"},
          {0, 0, clAqua, {}, {}},
          {0, 0, clLime, "Holiday", {}}},
         "Sexta-feira, 12 de Março de 2027\nConference – Lisbon\nHoliday"},
        {"en_US", 3, 12, {{0, 0, clYellow, "Trip", {}}}, "Friday, March 12, 2027\nTrip"},
    };
    for (const auto& c : cases) {
        ShownCalendar shown;
        TVkYearCal& calendar = *shown.calendar;
        calendar.SetYear(2027);
        calendar.SetLocale(c.locale);
        const TDateTime date = EncodeDate(2027, c.month, c.day);
        std::vector<Mark> marks = c.marks;
        // The table leaves mark dates at 0, and this loop puts every mark on the tested day.
        for (Mark& mark : marks) {
            mark.First = mark.Last = date;
        }
        calendar.SetMarks(marks);
        calendar.SetDayHints(true);
        // Settling first lets the calendar lay out, so that DayRect and mapToGlobal give the
        // painted position.
        shown.Settle();
        const QPoint at = calendar.DayRect(date).center();
        // Sends the tooltip request straight to the calendar at the day's centre, without a real
        // pointer.
        QHelpEvent help(QEvent::ToolTip, at, calendar.mapToGlobal(at));
        QCoreApplication::sendEvent(&calendar, &help);
        EXPECT_EQ(QToolTip::text().toStdString(), c.hint) << c.locale;
        // Hides the tooltip so the next case starts with none showing.
        QToolTip::hideText();
    }
}

TEST(YearCalPlanning, OnDayHoverFollowsThePointerOnlyWhileSomeoneListens) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    // By default the mouse path is as it always was: no tracking.
    EXPECT_FALSE(calendar.hasMouseTracking());
    std::vector<std::string> hovered;
    const QMetaObject::Connection connection = QObject::connect(
        &calendar, &TVkYearCal::OnDayHover,
        [&](TObject*, TDateTime date) { hovered.push_back(date == 0 ? "none" : Text(date)); });
    // Connecting a receiver to OnDayHover turns mouse tracking on.
    EXPECT_TRUE(calendar.hasMouseTracking());
    QWindow* window = shown.window->windowHandle();
    // Each move is followed by settling, so the hover signal arrives before the next move.
    const auto to = [&](QPoint point) {
        QTest::mouseMove(window, calendar.mapTo(shown.window.get(), point));
        shown.Settle();
    };
    const QRect fifteenth = calendar.DayRect(EncodeDate(1997, 1, 15));
    to(fifteenth.center());
    to(fifteenth.center() + QPoint(1, 0));  // the same day
    to(calendar.DayRect(EncodeDate(1997, 1, 16)).center());
    to({1, 1});  // the margin
    to(calendar.DayRect(EncodeDate(1997, 12, 31)).center());
    to({calendar.Width() + 20, 5});  // out of the calendar
    // Only changes are reported: the second move inside the 15th adds nothing. The margin and the
    // outside each add one "none".
    EXPECT_EQ(hovered,
              (std::vector<std::string>{"15/1/1997", "16/1/1997", "none", "31/12/1997", "none"}));
    // Disabled or hidden under the pointer, the calendar has the pointer off its days.
    for (const bool hide : {false, true}) {
        // Moved, so that Qt tells the calendar of it.
        to(fifteenth.center() + QPoint(hide ? 1 : 0, 0));
        // Confirms that the pointer is registered on the 15th before the calendar is disabled or
        // hidden.
        ASSERT_EQ(hovered.back(), "15/1/1997");
        hovered.clear();
        if (hide) {
            calendar.SetVisible(false);
        } else {
            calendar.SetEnabled(false);
        }
        shown.Settle();
        // Either change reports the pointer leaving the days, exactly once.
        EXPECT_EQ(hovered, std::vector<std::string>{"none"}) << hide;
        // Restores the calendar so the next pass starts from the same state.
        calendar.SetVisible(true);
        calendar.SetEnabled(true);
        shown.Settle();
    }
    QObject::disconnect(connection);
    // With the only receiver gone, tracking turns off again. Day hints alone turn it back on.
    EXPECT_FALSE(calendar.hasMouseTracking());
    calendar.SetDayHints(true);
    EXPECT_TRUE(calendar.hasMouseTracking());
}

TEST(YearCalPlanning, ADaysAccessibleDescriptionNamesItsMarks) {
    ShownCalendar shown;
    TVkYearCal& calendar = *shown.calendar;
    calendar.SetYear(1997);
    calendar.MarkDays(EncodeDate(1997, 3, 10), EncodeDate(1997, 3, 12), clYellow, "Conference");
    calendar.MarkDays(EncodeDate(1997, 3, 11), EncodeDate(1997, 3, 11), clAqua, "Holiday");
    // The unnamed lime mark on 11 March adds nothing to the description.
    calendar.MarkDays(EncodeDate(1997, 3, 11), EncodeDate(1997, 3, 11), clLime);
    shown.Settle();
    // Child 2 is March, because January is child 0.
    QAccessibleInterface* march = QAccessible::queryAccessibleInterface(&calendar)->child(2);
    ASSERT_NE(march, nullptr);
    // A month's children are its seven column headers, then its days.
    EXPECT_EQ(march->child(6 + 11)->text(QAccessible::Description), "Conference; Holiday");
    EXPECT_EQ(march->child(6 + 12)->text(QAccessible::Description), "Conference");
    // 13 March has no marks, so its description is empty.
    EXPECT_EQ(march->child(6 + 13)->text(QAccessible::Description), "");
}
