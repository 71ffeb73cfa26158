/*
 * Tests keyboard navigation of the year calendar. Arrow, Home/End and Page keys move a focused day
 * that is clamped to the shown year, Space and Enter pick that day the way a click does, and a
 * dotted frame marks it while the calendar has focus. Each test builds a KeyboardCalendar, which
 * fixes today in 2020 so that 1997 starts its focus at 1 January, records each OnClick date as
 * d/m/yyyy text and requests focus. Its destructor resets the today source. Other cases cover
 * locales, hiding or disabling, a screen-reader press after a font change, and a year with no
 * valid days.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWindow>
#include <string>

#include "CalendarTesting.h"

namespace {

// Formats the date without zero padding, so 9 January 1997 gives "9/1/1997", the form every
// expected string here uses.
std::string Text(TDateTime date) {
    std::uint16_t y, m, d;
    DecodeDate(date, y, m, d);
    return std::to_string(d) + "/" + std::to_string(m) + "/" + std::to_string(y);
}

// The stored calendar with the keyboard on and focus in it, today fixed outside 1997.
struct KeyboardCalendar : ShownCalendar {
    std::vector<std::string> clicks;

    // With keyboard false, navigation stays off and no focus is requested, which the test of a
    // calendar that refuses focus needs.
    explicit KeyboardCalendar(bool keyboard = true) {
        SetTodaySource([] { return EncodeDate(2020, 5, 5); });
        UseStoredLook();
        calendar->SetKeyboardNavigation(keyboard);
        QObject::connect(calendar, &TVkYearCal::OnClick,
                         [this](TObject*, TDateTime date) { clicks.push_back(Text(date)); });
        window->activateWindow();
        if (keyboard) {
            calendar->setFocus();
        }
        Settle();
    }
    ~KeyboardCalendar() { SetTodaySource(nullptr); }

    // Sends straight to the calendar widget, whichever widget holds the window's focus.
    void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(calendar, static_cast<Qt::Key>(key), modifiers);
    }
};

}  // namespace

TEST(YearCalKeyboard, KeysMoveTheFocusedDayWithinTheYear) {
    // Up and Down move a week (15 to 8 March, 28 March to 4 April). Home and End go to the month's
    // edges. PageUp and PageDown move a month and cut the day to that month's length (31 March and
    // 31 January both give 28 February). Ctrl+Home and Ctrl+End go to the year's edges.
    const struct {
        int startMonth, startDay;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::string expected;
    } cases[] = {
        {3, 15, Qt::Key_Left, {}, "14/3/1997"},
        {3, 31, Qt::Key_Right, {}, "1/4/1997"},
        {3, 15, Qt::Key_Up, {}, "8/3/1997"},
        {3, 28, Qt::Key_Down, {}, "4/4/1997"},
        {3, 15, Qt::Key_Home, {}, "1/3/1997"},
        {2, 10, Qt::Key_End, {}, "28/2/1997"},
        {3, 31, Qt::Key_PageUp, {}, "28/2/1997"},
        {1, 31, Qt::Key_PageDown, {}, "28/2/1997"},
        {7, 4, Qt::Key_Home, Qt::ControlModifier, "1/1/1997"},
        {7, 4, Qt::Key_End, Qt::ControlModifier, "31/12/1997"},
        // The year's edges hold: nothing wraps and the year stays.
        {1, 1, Qt::Key_Left, {}, "1/1/1997"},
        {12, 31, Qt::Key_Right, {}, "31/12/1997"},
        {1, 3, Qt::Key_Up, {}, "1/1/1997"},
        {12, 28, Qt::Key_Down, {}, "31/12/1997"},
        {1, 20, Qt::Key_PageUp, {}, "20/1/1997"},
        {12, 20, Qt::Key_PageDown, {}, "20/12/1997"},
    };
    for (const auto& c : cases) {
        KeyboardCalendar shown;
        // The ASSERT checks that the pick moved the focus before the key is sent, so a failure
        // points at the pick rather than the key.
        Private(shown.calendar).PressDay(c.startMonth, c.startDay);  // the keyboard follows a pick
        ASSERT_EQ(Text(shown.calendar->FocusedDate()),
                  std::to_string(c.startDay) + "/" + std::to_string(c.startMonth) + "/1997");
        shown.Key(c.key, c.modifiers);
        EXPECT_EQ(Text(shown.calendar->FocusedDate()), c.expected)
            << c.startMonth << "/" << c.startDay << " key " << c.key;
        EXPECT_EQ(shown.calendar->Year(), 1997);
    }
}

TEST(YearCalKeyboard, TheFocusStartsAtTodayInTheYearElseAtTheFirstOfJanuary) {
    KeyboardCalendar shown;
    // Today, 5 May 2020, is outside 1997, so focus starts at 1 January; once the year is switched
    // to 2020, focus follows to today.
    EXPECT_EQ(Text(shown.calendar->FocusedDate()), "1/1/1997");
    shown.calendar->SetYear(2020);
    EXPECT_EQ(Text(shown.calendar->FocusedDate()), "5/5/2020");
}

TEST(YearCalKeyboard, SpaceAndEnterPickTheFocusedDayAsAClickDoes) {
    for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        KeyboardCalendar shown;
        // From 1 January, Right gives 2 January and Down gives 9 January, the day the pick must
        // report.
        shown.Key(Qt::Key_Right);
        shown.Key(Qt::Key_Down);
        // Snapshot taken before the pick key: equal surfaces afterwards show that the pick's
        // outline was drawn and then erased.
        const QImage painted = ControlPrivate(shown.calendar).Surface().copy();
        shown.Key(key);
        EXPECT_EQ(shown.clicks, std::vector<std::string>{"9/1/1997"}) << key;
        EXPECT_EQ(Text(shown.calendar->SelectedDate()), "9/1/1997");
        // The outline came and went.
        EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), painted);
    }
}

TEST(YearCalKeyboard, AScreenReaderPickRightAfterAFontChangeClicksTheDay) {
    // A font change only invalidates, and the pick's own repaint (for the keyboard's new
    // day) lays the days out anew, here far smaller: the release must still meet the day.
    KeyboardCalendar shown;
    shown.calendar->Font()->SetSize(4);
    // December's children are its seven weekday headers, then its days.
    QAccessibleInterface* day =
        QAccessible::queryAccessibleInterface(shown.calendar)->child(11)->child(6 + 31);
    day->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(shown.clicks, std::vector<std::string>{"31/12/1997"});
    EXPECT_EQ(Text(shown.calendar->FocusedDate()), "31/12/1997");
}

TEST(YearCalKeyboard, AFocusedCalendarFramesTheFocusedDayWithADottedRectangle) {
    KeyboardCalendar shown;
    ASSERT_TRUE(shown.calendar->hasFocus());
    const QRect cell = shown.calendar->DayRect(1, 1);
    // Every other pixel of the top edge is in LineColor, the ones between are background.
    EXPECT_EQ(shown.Pixel(cell.left(), cell.top()), QColor(Qt::black));
    EXPECT_EQ(shown.Pixel(cell.left() + 1, cell.top()), QColor(192, 192, 192));
    EXPECT_EQ(shown.Pixel(cell.left() + 2, cell.top()), QColor(Qt::black));
    EXPECT_EQ(shown.Pixel(cell.right(), cell.bottom()), QColor(Qt::black));

    // Moving right must erase the frame from 1 January and draw it on 2 January.
    shown.Key(Qt::Key_Right);
    EXPECT_EQ(shown.Pixel(cell.left() + 1, cell.top()), QColor(192, 192, 192));
    const QRect next = shown.calendar->DayRect(1, 2);
    EXPECT_EQ(shown.Pixel(next.left(), next.top()), QColor(Qt::black));

    shown.calendar->clearFocus();
    // Losing focus removes the frame, so the corner returns to background grey.
    EXPECT_EQ(shown.Pixel(next.left(), next.top()), QColor(192, 192, 192));

    // A click and Tab give it focus.
    QTest::mouseClick(shown.window->windowHandle(), Qt::LeftButton, {}, QPoint(70, 65));
    EXPECT_TRUE(shown.calendar->hasFocus());
    shown.calendar->clearFocus();
    QTest::keyClick(shown.window.get(), Qt::Key_Tab);
    EXPECT_TRUE(shown.calendar->hasFocus());
}

TEST(YearCalKeyboard, WithoutKeyboardNavigationTheCalendarTakesNoFocusAndNoKey) {
    KeyboardCalendar shown(false);
    EXPECT_EQ(shown.calendar->focusPolicy(), Qt::NoFocus);
    // Neither a click nor Tab gives it focus.
    QTest::mouseClick(shown.window->windowHandle(), Qt::LeftButton, {}, QPoint(70, 65));
    QTest::keyClick(shown.window.get(), Qt::Key_Tab);
    EXPECT_FALSE(shown.calendar->hasFocus());
    shown.clicks.clear();
    // Keys that reach it all the same do nothing.
    shown.calendar->setFocus();
    const QImage painted = ControlPrivate(shown.calendar).Surface().copy();
    for (int key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return}) {
        shown.Key(key);
    }
    EXPECT_TRUE(shown.clicks.empty());
    // Focus stays at its start, 1 January, and the surface is unchanged: the keys neither moved
    // nor drew anything.
    EXPECT_EQ(Text(shown.calendar->FocusedDate()), "1/1/1997");
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), painted);

    // A calendar built fresh has navigation off and refuses focus, so off is the default.
    TVkYearCal fresh;
    EXPECT_FALSE(fresh.KeyboardNavigation());
    EXPECT_EQ(fresh.focusPolicy(), Qt::NoFocus);
}

TEST(YearCalKeyboard, LeftAndRightGoToTheDayDrawnOnThatSide) {
    // The Hebrew and Arabic locales are written right to left, so Left must follow the drawn
    // position rather than move to the earlier date.
    for (const char* locale : {"", "en_US", "he_IL", "ar_EG"}) {
        KeyboardCalendar shown;
        shown.calendar->SetLocale(locale);
        // A Wednesday: a day of the same week row on either side.
        Private(shown.calendar).PressDay(3, 12);
        const QRect start = shown.calendar->DayRect(3, 12);
        shown.Key(Qt::Key_Left);
        std::uint16_t y, m, d;
        DecodeDate(shown.calendar->FocusedDate(), y, m, d);
        EXPECT_LT(shown.calendar->DayRect(m, d).center().x(), start.center().x()) << locale;
        // The first Right returns to 12 March and the second goes one day past it on the
        // right-hand side.
        shown.Key(Qt::Key_Right);
        shown.Key(Qt::Key_Right);
        DecodeDate(shown.calendar->FocusedDate(), y, m, d);
        EXPECT_GT(shown.calendar->DayRect(m, d).center().x(), start.center().x()) << locale;
    }
}

TEST(YearCalKeyboard, AHiddenOrDisabledCalendarGivesUpTheFocusAndTakesNoKey) {
    const struct {
        const char* how;
        void (*hide)(TVkYearCal&);
    } ways[] = {
        {"Visible false", [](TVkYearCal& c) { c.SetVisible(false); }},
        {"Qt's hide", [](TVkYearCal& c) { c.hide(); }},
        {"Enabled false", [](TVkYearCal& c) { c.SetEnabled(false); }},
    };
    for (const auto& way : ways) {
        // The calendar is the only widget of its window that takes focus.
        KeyboardCalendar shown;
        ASSERT_TRUE(shown.calendar->hasFocus());
        way.hide(*shown.calendar);
        shown.Settle();
        EXPECT_FALSE(shown.calendar->hasFocus()) << way.how;
        // Keys as the keyboard gives them, through the window to whatever has focus.
        for (int key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return}) {
            // These go through the window, so with the calendar unfocused they reach no widget
            // that picks.
            QTest::keyClick(shown.window->windowHandle(), static_cast<Qt::Key>(key));
        }
        // Even a key sent to the calendar itself does nothing.
        shown.Key(Qt::Key_Space);
        EXPECT_TRUE(shown.clicks.empty()) << way.how;
        EXPECT_EQ(Text(shown.calendar->FocusedDate()), "1/1/1997") << way.how;
    }
}

TEST(YearCalKeyboard, AYearWithoutDaysMovesNothingAndReportsTheErrorOnEnter) {
    KeyboardCalendar shown;
    // Year 10000 is past the last encodable date, so the year holds no day: FocusedDate is 0 and
    // Right has nowhere to go.
    shown.calendar->SetYear(10000);
    shown.Settle();
    // Errors from switching the year are dropped, so only the one from Return is compared.
    shown.errors.clear();
    shown.Key(Qt::Key_Right);
    shown.Key(Qt::Key_Return);
    shown.Settle();
    EXPECT_EQ(shown.calendar->FocusedDate(), 0);
    EXPECT_TRUE(shown.clicks.empty());
    EXPECT_EQ(shown.errors,
              std::vector<QString>{QString::fromUtf8(EConvertError::kInvalidDateMessage)});
}
