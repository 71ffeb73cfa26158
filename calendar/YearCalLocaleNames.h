#pragma once

#include <QString>
#include <QStringList>
#include <array>

// What a locale changes in a calendar's picture: month titles, weekday headers, and for a
// right-to-left language the direction and the digits. Empty texts where the built-in
// Portuguese names apply.
struct YearCalLocaleNames {
    std::array<QString, 12> Months;
    // Sunday first, and how many characters as a reader counts them each has.
    std::array<QString, 7> Weekdays;
    std::array<int, 7> WeekdayClusters{};
    bool RightToLeft = false;
    // The numbers 1..53 in the locale's digits, index 0 unused; empty left to right.
    std::array<QString, 54> Numbers;

    // The names of a locale the calendar knows (see TVkYearCal::IsKnownLocale); an
    // unknown name gives the built-in names.
    static YearCalLocaleNames For(const QString& name);
};

// The weekday headers of a locale, Sunday first: its narrow names where they tell the
// seven days apart, else the shortest prefixes of its short names that do, counted in
// whole characters as a reader sees them (grapheme clusters), never in halves of one.
std::array<QString, 7> WeekdayHeaders(const std::array<QString, 7>& narrow,
                                      const std::array<QString, 7>& shortNames);

// A text cut where a reader sees one character end and the next begin.
QStringList GraphemeClusters(const QString& text);

// The full name of a weekday (1 = Sunday) in a locale the calendar knows, or in the
// built-in Portuguese, capitalised as its month names are ("Segunda-feira").
QString LongWeekdayName(const QString& locale, int weekday);
