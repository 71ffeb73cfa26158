#pragma once

#include <QAccessibleWidget>
#include <array>

#include "DateUtils.h"

class TVkYearCal;

// The calendar as assistive technology sees it: a group of twelve month tables, each
// named with its title as drawn. A month's children are its seven column headers (the full
// weekday names, from the FirstDayOfWeek's column on), then its days; as a table its cells
// are the days in week rows 0..5 and day columns 0..6, with only the rows the month uses
// counted and no cell in the empty slots before its first day and after its last. Each
// day can be pressed as a left click on its cell would.
//
// Months, headers and days hold a guarded pointer to the calendar and their index, as
// Qt's tab bar does: one kept across a change of year answers for its day of the new year,
// or is invalid where that year has no such day.
class YearCalAccessible : public QAccessibleWidget {
public:
    explicit YearCalAccessible(TVkYearCal* calendar);
    ~YearCalAccessible() override;

    // The factory that the library installs for every calendar.
    static QAccessibleInterface* Create(const QString& className, QObject* object);

    // Tells assistive technology that the keyboard's day moved from `previous` to the
    // calendar's FocusedDate, as Qt's item views tell of their current cell.
    static void AnnounceFocusMove(TVkYearCal* calendar, TDateTime previous);

    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    // The keyboard's day while the calendar has focus.
    QAccessibleInterface* focusChild() const override;

    TVkYearCal* Calendar() const;

private:
    class Month;
    class MonthLeaf;
    class Header;
    class Day;

    // The shown day at the date, or nothing.
    QAccessibleInterface* DayAt(TDateTime date) const;
    // The table of a month (1..12), made on first use.
    Month* MonthChild(int month) const;

    mutable std::array<Month*, 12> months_{};
};
