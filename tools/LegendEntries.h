#pragma once

#include <QDate>
#include <QString>
#include <vector>

#include "Colors.h"

class TVkYearCal;

// What the legend under an exported calendar lists: each mark touching the days shown, by
// its first date and then its name, with its colour, name and dates.
struct LegendEntry {
    TColor Color = 0;
    QString Name;
    QString Dates;
    friend bool operator==(const LegendEntry&, const LegendEntry&) = default;
};
std::vector<LegendEntry> LegendEntries(const TVkYearCal& calendar);

// A mark's dates in the calendar's language: "10–12 Mar", "28 Fev – 3 Mar", "5 Abr", with
// the years where the mark reaches into a year other than the calendar's, or the months
// shown run into a second year ("30 Dez 2026 – 2 Jan 2027"). Months are the first three letters of
// the built-in Portuguese titles, or the locale's short month names.
QString LegendDates(const TVkYearCal& calendar, const QDate& first, const QDate& last);
