// Twelve months from any first month: places, titles, weeks, presses and everything that
// follows the shown days, against Qt's own calendar.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDate>
#include <string>

#include "CalendarTesting.h"

namespace {

TPoint At(const RecordingDevice::Call& call) {
    return call.Points.front();
}

TDateTime DateOf(const QDate& date) {
    return EncodeDate(static_cast<std::uint16_t>(date.year()),
                      static_cast<std::uint16_t>(date.month()),
                      static_cast<std::uint16_t>(date.day()));
}

// The day column of a month's first day, counted from the first weekday.
int FirstColumn(const QDate& first, int firstDayOfWeek) {
    return (first.dayOfWeek() % 7 - (firstDayOfWeek - 1) + 7) % 7;
}

// Expects the blocks of the period from `firstMonth` of `year` in the recorded paint: each
// block's year and title, its days where Qt places them, its rows' ISO weeks, and the
// hit test on every day.
void ExpectPeriod(RecordedCalendar& recorded, int year, int firstMonth, int firstDay) {
    TVkYearCal& calendar = recorded.calendar;
    // Below 100 the year is reached through the two-digit mapping's 1900 offset.
    calendar.SetYear(static_cast<std::int16_t>(year < 100 ? year - 1900 : year));
    calendar.SetFirstMonth(firstMonth);
    calendar.SetFirstDayOfWeek(firstDay);
    ASSERT_NO_THROW(recorded.Paint());
    const YearCalGeometry geometry = Private(calendar).Geometry();
    const auto texts = recorded.Texts();
    const std::string where = std::to_string(year) + " from month " + std::to_string(firstMonth) +
                              " first weekday " + std::to_string(firstDay);
    size_t at = 0;
    for (int block = 0; block < 12; ++block) {
        const QDate first = QDate(year, firstMonth, 1).addMonths(block);
        const TPoint origin{5 + block % 4 * geometry.MonthWidth,
                            4 + block / 4 * geometry.MonthHeight};
        // The title: its own year, then the month's name; a week number column first.
        ASSERT_LT(at + 9, texts.size()) << where;
        EXPECT_EQ(texts[at].Text, QString::number(first.year())) << where << " block " << block;
        EXPECT_EQ(texts[at + 1].Text, calendar.MonthTitle(first.month())) << where;
        EXPECT_EQ(At(texts[at + 1]), (TPoint{origin.X + 20, origin.Y})) << where;
        at += 2 + 7;
        const int firstColumn = FirstColumn(first, firstDay);
        for (int day = 1; day <= first.daysInMonth(); ++day, ++at) {
            const int slot = firstColumn + day - 1;
            ASSERT_EQ(texts[at].Text, QString::number(day)) << where << " block " << block;
            ASSERT_EQ(At(texts[at]), (TPoint{origin.X + 20 + slot % 7 * 20 + (day <= 9 ? 6 : 0),
                                             origin.Y + (slot / 7 + 2) * 14}))
                << where << " " << first.month() << "/" << day;
            const QRect rect = calendar.DayRect(first.month(), day);
            ASSERT_EQ(calendar.DateAt(rect.center()), DateOf(first.addDays(day - 1)))
                << where << " " << first.month() << "/" << day;
        }
        const int rows = (firstColumn + first.daysInMonth() + 6) / 7;
        for (int row = 0; row < rows; ++row, ++at) {
            QDate monday = first.addDays(7 * row - firstColumn);
            while (monday.dayOfWeek() != 1) {
                monday = monday.addDays(1);
            }
            ASSERT_EQ(texts[at].Text, QString::number(monday.weekNumber())) << where;
        }
    }
    EXPECT_EQ(at, texts.size()) << where;
}

}  // namespace

TEST(YearCalPeriod, EveryFirstMonthShowsTwelveMonthsInTheirOwnYears) {
    RecordedCalendar recorded;
    recorded.calendar.SetDisplayYear(true);
    recorded.calendar.SetWeekNumbers(true);
    // 2023 and 2027 from March on hold the 29 February of the next year; 1 and 9998 are
    // the ends that can be shown whole.
    for (int year : {1, 1999, 2023, 2027, 9998}) {
        for (int firstMonth = 1; firstMonth <= 12; ++firstMonth) {
            for (int firstDay : {1, 2, 7}) {
                ExpectPeriod(recorded, year, firstMonth, firstDay);
            }
        }
    }
}

TEST(YearCalPeriod, APeriodFromAMonthOf9999EndsWithItsDecember) {
    ShownCalendar shown;
    shown.UseStoredLook();
    shown.calendar->SetKeyboardNavigation(true);
    shown.calendar->SetYear(9999);
    shown.Settle();
    EXPECT_TRUE(shown.errors.empty());

    // January of 10000 cannot be drawn: the paint fails there, as for a year past 9999.
    shown.calendar->SetFirstMonth(9);
    shown.Settle();
    ASSERT_FALSE(shown.errors.empty());
    EXPECT_EQ(shown.errors.front(), QString::fromUtf8(EConvertError::kInvalidDateMessage));
    TVkYearCal& calendar = *shown.calendar;
    const QRect last = calendar.DayRect(12, 31);
    ASSERT_FALSE(last.isEmpty());
    EXPECT_EQ(calendar.DateAt(last.center()), EncodeDate(9999, 12, 31));
    EXPECT_TRUE(calendar.DayRect(1, 1).isEmpty());
    EXPECT_TRUE(calendar.DayRect(EncodeDate(9999, 1, 1)).isEmpty());

    // The keyboard's bounds are the days shown.
    calendar.setFocus();
    QTest::keyClick(&calendar, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(calendar.FocusedDate(), EncodeDate(9999, 9, 1));
    QTest::keyClick(&calendar, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(calendar.FocusedDate(), EncodeDate(9999, 12, 31));
    QTest::keyClick(&calendar, Qt::Key_PageDown);
    QTest::keyClick(&calendar, Qt::Key_Right);
    EXPECT_EQ(calendar.FocusedDate(), EncodeDate(9999, 12, 31));
}

TEST(YearCalPeriod, TodayMarksSelectionKeysAndScreenReadersFollowThePeriod) {
    SetTodaySource([] { return EncodeDate(2028, 1, 10); });
    RecordedCalendar recorded(2027);
    TVkYearCal& calendar = recorded.calendar;
    calendar.SetFirstMonth(9);
    calendar.MarkDays(EncodeDate(2027, 12, 30), EncodeDate(2028, 1, 2), clLime, "Holidays");
    calendar.SetSelectionMode(TVkYearCal::TSelectionMode::Range);
    calendar.SetSelectedRange(EncodeDate(2028, 8, 30), EncodeDate(2028, 9, 2));
    recorded.Paint();
    // The number drawn in a day's cell.
    const auto textOn = [&](TDateTime date) {
        const QRect rect = calendar.DayRect(date);
        for (const auto& call : recorded.Texts()) {
            if (rect.contains(At(call).X, At(call).Y)) {
                return call;
            }
        }
        ADD_FAILURE() << DateText(date) << " not drawn";
        return RecordingDevice::Call{};
    };
    EXPECT_EQ(textOn(EncodeDate(2028, 1, 10)).Color, clBlue);
    EXPECT_TRUE(calendar.DayRect(EncodeDate(2027, 1, 10)).isEmpty());
    for (TDateTime day = EncodeDate(2027, 12, 29); day <= EncodeDate(2028, 1, 3); ++day) {
        const bool marked = day >= EncodeDate(2027, 12, 30) && day <= EncodeDate(2028, 1, 2);
        EXPECT_EQ(textOn(day).Background, marked ? clLime : calendar.Color()) << DateText(day);
    }
    // The selection is drawn where it is shown: 30 and 31 August 2028, not September.
    EXPECT_EQ(textOn(EncodeDate(2028, 8, 31)).Color, clHighlightText);
    EXPECT_TRUE(calendar.DayRect(EncodeDate(2028, 9, 1)).isEmpty());
    SetTodaySource(nullptr);

    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& keyed = *shown.calendar;
    keyed.SetYear(2027);
    keyed.SetFirstMonth(9);
    keyed.SetDisplayYear(true);
    keyed.SetKeyboardNavigation(true);
    shown.Settle();
    keyed.setFocus();
    QTest::keyClick(&keyed, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(DateText(keyed.FocusedDate()), "1/9/2027");
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&keyed, Qt::Key_PageDown);
    }
    EXPECT_EQ(DateText(keyed.FocusedDate()), "1/12/2027");
    QTest::keyClick(&keyed, Qt::Key_PageDown);
    EXPECT_EQ(DateText(keyed.FocusedDate()), "1/1/2028");
    QTest::keyClick(&keyed, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(DateText(keyed.FocusedDate()), "31/8/2028");

    // Screen readers meet the months in the order drawn, each named in its own year.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&keyed);
    EXPECT_EQ(tree->text(QAccessible::Name), QString::fromUtf8("2027–2028"));
    EXPECT_EQ(tree->child(0)->text(QAccessible::Name), keyed.MonthTitle(9) + " 2027");
    EXPECT_EQ(tree->child(4)->text(QAccessible::Name), keyed.MonthTitle(1) + " 2028");
    EXPECT_EQ(tree->indexOfChild(tree->child(4)), 4);
    QAccessibleInterface* focused = tree->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), "31 " + keyed.MonthTitle(8) + " 2028");
    EXPECT_EQ(focused->parent(), tree->child(11));
}
