/*
 * Builds the legend rows for an exported calendar. LegendEntries keeps the marks that overlap the
 * shown days, orders them and formats each one's dates through LegendDates. LegendDates picks a
 * single day, a range within one month, or a range across months. Its helpers take digits and
 * month names from QLocale, or from the built-in titles when the calendar's locale is unknown.
 */
#include "LegendEntries.h"

#include <QLocale>
#include <algorithm>

#include "YearCal.h"

namespace {

// The calendar shows its built-in Portuguese names for any locale it does not know.
bool BuiltInNames(const TVkYearCal& calendar) {
    return !TVkYearCal::IsKnownLocale(calendar.Locale());
}

QString Number(const TVkYearCal& calendar, int number) {
    if (BuiltInNames(calendar)) {
        return QString::number(number);
    }
    // The locale's digits, but a year without a thousands separator.
    QLocale locale(calendar.Locale());
    // Without this, 2026 would print with a group separator, for example "2,026".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(number);
}

QString Month(const TVkYearCal& calendar, int month) {
    return BuiltInNames(calendar)
               ? calendar.MonthTitle(month).left(3)
               : QLocale(calendar.Locale()).monthName(month, QLocale::ShortFormat);
}

// "5 Abr", or "5 Abr 2026" with the year.
QString Day(const TVkYearCal& calendar, const QDate& date, bool withYear) {
    QString text = Number(calendar, date.day()) + QLatin1Char(' ') + Month(calendar, date.month());
    if (withYear) {
        text += QLatin1Char(' ') + Number(calendar, date.year());
    }
    return text;
}

}  // namespace

QString LegendDates(const TVkYearCal& calendar, const QDate& first, const QDate& last) {
    // Years show when either end falls outside the calendar's year, or when the months shown do
    // not start in January. With year 2026, FirstMonth 1 and a mark from 2026-03-10 to 2026-03-12,
    // no years show and the result is "10–12 Mar".
    const bool withYears = first.year() != calendar.Year() || last.year() != calendar.Year() ||
                           calendar.FirstMonth() != 1;
    if (first == last) {
        return Day(calendar, first, withYears);
    }
    // Within one month, only the first day's number comes before the en dash, as in "10–12 Mar".
    if (first.year() == last.year() && first.month() == last.month()) {
        return Number(calendar, first.day()) + QChar(0x2013) + Day(calendar, last, withYears);
    }
    return Day(calendar, first, withYears) + QStringLiteral(" \u2013 ") +
           Day(calendar, last, withYears);
}

std::vector<LegendEntry> LegendEntries(const TVkYearCal& calendar) {
    struct Dated {
        QDate first;
        QDate last;
        LegendEntry entry;
    };
    const TVkYearCal::TDateRange shown = calendar.ShownDays();
    std::vector<Dated> dated;
    for (const TVkYearCal::TDayMark& mark : calendar.Marks()) {
        const QDate first = ToQDate(mark.First);
        const QDate last = ToQDate(mark.Last);
        // Keeps partial overlaps: a mark counts if it starts on or before the last shown day and
        // ends on or after the first. When shown.First is zero, no mark is kept.
        if (shown.First != 0 && mark.First <= shown.Last && mark.Last >= shown.First) {
            dated.push_back({first, last, {mark.Color, mark.Name, {}}});
        }
    }
    // Marks with the same first date and name keep their Marks() order.
    std::stable_sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) {
        return a.first != b.first ? a.first < b.first : a.entry.Name < b.entry.Name;
    });
    std::vector<LegendEntry> entries;
    for (Dated& mark : dated) {
        mark.entry.Dates = LegendDates(calendar, mark.first, mark.last);
        entries.push_back(std::move(mark.entry));
    }
    return entries;
}
