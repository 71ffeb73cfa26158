// The days that may be picked: MinDate, MaxDate and the days outside them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QWindow>
#include <cmath>
#include <string>

#include "CalendarTesting.h"

namespace {

// Every test here shows 1997; month and day are narrowed to the std::uint16_t that EncodeDate is
// given.
TDateTime Day(int month, int day) {
    return EncodeDate(1997, static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(day));
}

// The stored calendar, 1997, allowing 10 to 20 March, its events logged in order.
struct BoundedCalendar : ShownCalendar {
    // Each event as "down", "click" or "up" followed by the day's text, in the order the events
    // arrive.
    std::vector<std::string> log;

    // Today, 5 March, lies before the bounds, so both the focus start and today's colour must obey
    // MinDate. Settle runs after the bounds and logging are in place.
    BoundedCalendar() {
        SetTodaySource([] { return EncodeDate(1997, 3, 5); });
        UseStoredLook();
        calendar->SetMinDate(Day(3, 10));
        calendar->SetMaxDate(Day(3, 20));
        LogEvents(calendar, log);
        Settle();
    }
    // Resets the today source so the fixed date does not reach later tests.
    ~BoundedCalendar() { SetTodaySource(nullptr); }

    // Maps a day's centre from calendar to window coordinates, the ones QTest mouse events on the
    // window handle use.
    QPoint At(TDateTime date) const {
        return calendar->mapTo(window.get(), calendar->DayRect(date).center());
    }
};

}  // namespace

TEST(YearCalBounds, APressOutsideTheBoundsPicksNothingAndDrawsNoOutline) {
    // picks is true exactly for 10 to 20 March: both bound days may be picked, while 9 and 21
    // March and days of far months may not.
    const struct {
        int month, day;
        bool picks;
    } cases[] = {{3, 9, false},  {3, 10, true}, {3, 15, true},  {3, 20, true},
                 {3, 21, false}, {1, 1, false}, {12, 31, false}};
    for (const auto& c : cases) {
        BoundedCalendar shown;
        // The outline is drawn in exclusive-or with the line colour: black changes nothing.
        shown.calendar->SetLineColor(clFuchsia);
        QWindow* window = shown.window->windowHandle();
        // A day picked before, so an unpicked press shows it unchanged.
        QTest::mouseClick(window, Qt::LeftButton, {}, shown.At(Day(3, 12)));
        // Drops the events of the setup click so that only the press under test is compared.
        shown.log.clear();
        // copy() keeps the reference from changing as the calendar draws again.
        const QImage before = ControlPrivate(shown.calendar).Surface().copy();
        QTest::mousePress(window, Qt::LeftButton, {}, shown.At(Day(c.month, c.day)));
        // Compared while the button is still down, when a picking press shows its outline.
        const bool outlined = ControlPrivate(shown.calendar).Surface() != before;
        QTest::mouseRelease(window, Qt::LeftButton, {}, shown.At(Day(c.month, c.day)));
        const std::string day = DateText(Day(c.month, c.day));
        // An allowed day logs down, click and up on itself. A refused press logs only down and up,
        // reported on 12 March, the day still selected.
        const std::vector<std::string> expected =
            c.picks ? std::vector<std::string>{"down " + day, "click " + day, "up " + day}
                    : std::vector<std::string>{"down 12/3/1997", "up 12/3/1997"};
        EXPECT_EQ(shown.log, expected) << day;
        EXPECT_EQ(outlined, c.picks) << day;
        EXPECT_EQ(DateText(shown.calendar->SelectedDate()), c.picks ? day : "12/3/1997");
        // Nothing left behind.
        EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), before) << day;
    }
    // Nor does a double click there.
    BoundedCalendar shown;
    // 25 March is after MaxDate; no event logged for the double click may be a click.
    QTest::mouseDClick(shown.window->windowHandle(), Qt::LeftButton, {}, shown.At(Day(3, 25)));
    for (const std::string& event : shown.log) {
        EXPECT_EQ(event.find("click"), std::string::npos) << event;
    }
}

TEST(YearCalBounds, DaysOutsideTheBoundsArePaintedInDisabledColor) {
    RecordedCalendar recorded;
    TVkYearCal& calendar = recorded.calendar;
    SetTodaySource([] { return EncodeDate(1997, 3, 5); });
    // The 0.75 of a day is dropped, so MinDate reads back as 10 March exactly.
    calendar.SetMinDate(Day(3, 10) + 0.75);  // whole days
    calendar.SetMaxDate(Day(3, 20));
    recorded.Paint();
    SetTodaySource(nullptr);
    EXPECT_EQ(calendar.MinDate(), Day(3, 10));
    // Being today does not keep 5 March from the disabled colour.
    EXPECT_EQ(recorded.DayText(3, 5).Color, clGrayText);  // today, before the bounds
    // Sunday red (as on 16 March) gives way to grey outside the bounds.
    EXPECT_EQ(recorded.DayText(3, 9).Color, clGrayText);  // a Sunday
    EXPECT_EQ(recorded.DayText(3, 10).Color, clWindowText);
    EXPECT_EQ(recorded.DayText(3, 16).Color, clRed);  // a Sunday within
    EXPECT_EQ(recorded.DayText(3, 20).Color, clWindowText);
    EXPECT_EQ(recorded.DayText(3, 21).Color, clGrayText);
    EXPECT_EQ(recorded.DayText(12, 31).Color, clGrayText);
    calendar.SetDisabledColor(clSilver);
    // MinDate 0 lifts the lower bound, so 1 January becomes plain text while 21 March, still past
    // MaxDate, takes the new disabled colour.
    calendar.SetMinDate(0);
    recorded.Paint();
    EXPECT_EQ(recorded.DayText(1, 1).Color, clWindowText);
    EXPECT_EQ(recorded.DayText(3, 21).Color, clSilver);
}

TEST(YearCalBounds, TheDefaultDisabledColourIsAVisibleGreyOnTheStoredCalendar) {
    // Qt's grey text is half-transparent black, which unsmoothed digits would draw black.
    TVkYearCal calendar;
    ApplyStoredLook(calendar);
    calendar.SetMinDate(Day(1, 20));
    const QImage image = calendar.PaintToImage(1);
    // Starts from white and keeps the pixel of lowest lightness found anywhere in the cell, edges
    // included.
    const auto darkest = [&](int day) {
        const QRect cell = calendar.DayRect(1, day);
        QColor found(Qt::white);
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.lightness() < found.lightness()) {
                    found = pixel;
                }
            }
        }
        return found;
    };
    // Resolved through the calendar's palette, the way the painted text's colour is.
    const QColor grey = ToQColor(clGrayText, calendar.palette());
    EXPECT_EQ(darkest(15), grey);
    EXPECT_EQ(darkest(22), QColor(Qt::black));
    // On the 0 to 255 lightness scale this keeps the grey clear of both the black digits and the
    // silver background.
    EXPECT_GT(grey.lightness(), 60);
    EXPECT_LT(grey.lightness(), 160);  // well apart from the silver beneath
}

TEST(YearCalBounds, ABoundSetPastTheOtherMovesItAndBadBoundsAreDropped) {
    TVkYearCal calendar;
    // SetMaxDate(20 Mar) emits once. SetMinDate(1 Apr) emits and pushes MaxDate up to 1 April.
    // SetMaxDate(1 Feb) emits and pulls MinDate down. That gives 2 MinDate signals and 3 MaxDate
    // signals.
    QSignalSpy mins(&calendar, &TVkYearCal::MinDateChanged);
    QSignalSpy maxes(&calendar, &TVkYearCal::MaxDateChanged);
    calendar.SetMaxDate(Day(3, 20));
    calendar.SetMinDate(Day(4, 1));
    EXPECT_EQ(DateText(calendar.MinDate()), "1/4/1997");
    EXPECT_EQ(DateText(calendar.MaxDate()), "1/4/1997");
    calendar.SetMaxDate(Day(2, 1));
    EXPECT_EQ(DateText(calendar.MinDate()), "1/2/1997");
    EXPECT_EQ(DateText(calendar.MaxDate()), "1/2/1997");
    EXPECT_EQ(mins.count(), 2);
    EXPECT_EQ(maxes.count(), 3);
    // NaN, negatives, 0.5, any day past 31 December 9999 and infinity are all ignored by both
    // setters, so the bounds stay at 1 February.
    for (const double refused : {std::nan(""), -1.0, 0.5, EncodeDate(9999, 12, 31) + 1.0,
                                 std::numeric_limits<double>::infinity()}) {
        calendar.SetMinDate(refused);
        calendar.SetMaxDate(refused);
    }
    EXPECT_EQ(DateText(calendar.MinDate()), "1/2/1997");
    EXPECT_EQ(DateText(calendar.MaxDate()), "1/2/1997");
    // 0 lifts a bound and moves nothing.
    calendar.SetMinDate(0);
    EXPECT_EQ(calendar.MinDate(), 0);
    EXPECT_EQ(DateText(calendar.MaxDate()), "1/2/1997");
}

TEST(YearCalBounds, TheKeyboardStaysOnTheDaysThatMayBePicked) {
    BoundedCalendar shown;
    TVkYearCal& calendar = *shown.calendar;
    calendar.SetKeyboardNavigation(true);
    shown.window->activateWindow();
    calendar.setFocus();
    shown.Settle();
    // Today (5 March) is before the bounds: the keyboard starts at the first allowed day.
    EXPECT_EQ(DateText(calendar.FocusedDate()), "10/3/1997");
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* to;
    } moves[] = {{Qt::Key_Left, {}, "10/3/1997"},
                 {Qt::Key_Up, {}, "10/3/1997"},
                 {Qt::Key_Down, {}, "17/3/1997"},
                 {Qt::Key_Down, {}, "20/3/1997"},
                 {Qt::Key_PageUp, {}, "10/3/1997"},
                 {Qt::Key_End, Qt::ControlModifier, "20/3/1997"},
                 {Qt::Key_Home, Qt::ControlModifier, "10/3/1997"}};
    for (const auto& move : moves) {
        // The table keeps keys as int, so each is cast back to Qt::Key.
        QTest::keyClick(&calendar, static_cast<Qt::Key>(move.key), move.modifiers);
        EXPECT_EQ(DateText(calendar.FocusedDate()), move.to) << move.key;
    }
    QTest::keyClick(&calendar, Qt::Key_Space);
    EXPECT_EQ(shown.log,
              (std::vector<std::string>{"down 10/3/1997", "click 10/3/1997", "up 10/3/1997"}));
    // Bounds that leave the year no day: nothing to move to or pick.
    calendar.SetMinDate(EncodeDate(1998, 1, 1));
    EXPECT_EQ(calendar.FocusedDate(), 0);
    shown.log.clear();
    QTest::keyClick(&calendar, Qt::Key_Space);
    QTest::keyClick(&calendar, Qt::Key_Right);
    EXPECT_TRUE(shown.log.empty());
    // Unlike a year with no encodable days, bounds that exclude the year report no error.
    EXPECT_TRUE(shown.errors.empty());
}

TEST(YearCalBounds, ScreenReadersSeeTheDaysOutsideAsDisabledWithoutPress) {
    BoundedCalendar shown;
    // March's children are its seven weekday headers, then its days.
    QAccessibleInterface* march = QAccessible::queryAccessibleInterface(shown.calendar)->child(2);
    // Day d sits at index 6 + d because the headers take indices 0 to 6: 9 March is outside the
    // bounds and 10 March inside.
    QAccessibleInterface* outside = march->child(6 + 9);
    QAccessibleInterface* inside = march->child(6 + 10);
    EXPECT_TRUE(outside->state().disabled);
    EXPECT_FALSE(inside->state().disabled);
    EXPECT_TRUE(outside->actionInterface()->actionNames().isEmpty());
    EXPECT_EQ(inside->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()});
    // Even a direct press on a disabled day must log nothing.
    outside->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(shown.log.empty());
    inside->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(shown.log,
              (std::vector<std::string>{"down 10/3/1997", "click 10/3/1997", "up 10/3/1997"}));
}
