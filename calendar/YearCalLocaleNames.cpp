/*
 * Gathers the locale-dependent texts of a calendar. For() returns empty names for an unknown
 * locale; otherwise it reads the standalone month names and the narrow and short weekday names,
 * reordered Sunday first. It then picks the weekday headers through WeekdayHeaders, counts each
 * header's grapheme clusters, and for a right-to-left locale fills the numbers 1..53 in its
 * digits. LongWeekdayName falls back to a table of Brazilian Portuguese names built once.
 */
#include "YearCalLocaleNames.h"

#include <QLocale>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <set>

#include "YearCal.h"

// Each boundary ends the cluster begun at the previous one, so an empty text gives an empty list.
QStringList GraphemeClusters(const QString& text) {
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        clusters << text.mid(start, finder.position() - start);
        start = finder.position();
    }
    return clusters;
}

namespace {

// A set of seven elements proves no two texts are equal; an empty text also fails.
bool AllDistinct(const std::array<QString, 7>& texts) {
    return std::set<QString>(texts.begin(), texts.end()).size() == texts.size() &&
           std::none_of(texts.begin(), texts.end(), [](const QString& t) { return t.isEmpty(); });
}

}  // namespace

std::array<QString, 7> WeekdayHeaders(const std::array<QString, 7>& narrow,
                                      const std::array<QString, 7>& shortNames) {
    if (AllDistinct(narrow)) {
        return narrow;
    }
    std::array<QStringList, 7> clusters;
    qsizetype longest = 0;
    for (size_t i = 0; i < clusters.size(); ++i) {
        clusters[i] = GraphemeClusters(shortNames[i]);
        longest = std::max(longest, clusters[i].size());
    }
    std::array<QString, 7> headers;
    // Prefix lengths grow one cluster at a time, and mid returns a whole name when it is shorter.
    // Example: short names "Sa" and "Su" both cut to "S" at length 1, so that length fails and
    // length 2 succeeds.
    for (qsizetype length = 1; length <= longest; ++length) {
        for (size_t i = 0; i < headers.size(); ++i) {
            headers[i] = clusters[i].mid(0, length).join(QString());
        }
        if (AllDistinct(headers)) {
            return headers;
        }
    }
    // Not even the whole short names differ: they are still the locale's own.
    return shortNames;
}

YearCalLocaleNames YearCalLocaleNames::For(const QString& name) {
    YearCalLocaleNames names;
    if (!TVkYearCal::IsKnownLocale(name)) {
        return names;
    }
    const QLocale locale(name);
    for (int month = 1; month <= 12; ++month) {
        names.Months[static_cast<size_t>(month - 1)] =
            locale.standaloneMonthName(month, QLocale::LongFormat);
    }
    std::array<QString, 7> narrow;
    std::array<QString, 7> shortNames;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        // Qt counts Monday as 1 and Sunday as 7.
        const int qtDay = weekday == 1 ? 7 : weekday - 1;
        narrow[static_cast<size_t>(weekday - 1)] =
            locale.standaloneDayName(qtDay, QLocale::NarrowFormat);
        shortNames[static_cast<size_t>(weekday - 1)] =
            locale.standaloneDayName(qtDay, QLocale::ShortFormat);
    }
    names.Weekdays = WeekdayHeaders(narrow, shortNames);
    for (size_t i = 0; i < names.Weekdays.size(); ++i) {
        // DrawMonth places a header of at most one cluster where one-digit numbers stand.
        names.WeekdayClusters[i] = static_cast<int>(GraphemeClusters(names.Weekdays[i]).size());
    }
    names.RightToLeft = locale.textDirection() == Qt::RightToLeft;
    if (names.RightToLeft) {
        QLocale digits = locale;
        digits.setNumberOptions(QLocale::OmitGroupSeparator);
        // The loop starts at 1, so index 0 stays empty.
        for (int number = 1; number < static_cast<int>(names.Numbers.size()); ++number) {
            names.Numbers[static_cast<size_t>(number)] = digits.toString(number);
        }
    }
    return names;
}

QString LongWeekdayName(const QString& locale, int weekday) {
    const int qtDay = weekday == 1 ? 7 : weekday - 1;  // Qt counts from Monday
    if (TVkYearCal::IsKnownLocale(locale)) {
        return QLocale(locale).standaloneDayName(qtDay, QLocale::LongFormat);
    }
    // The lambda runs only on the first call, and only the first QChar of each name is uppercased.
    static const std::array<QString, 7> kBuiltIn = [] {
        const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
        std::array<QString, 7> names;
        for (int day = 1; day <= 7; ++day) {
            QString name = portuguese.standaloneDayName(day, QLocale::LongFormat);
            if (!name.isEmpty()) {
                name[0] = name[0].toUpper();
            }
            names[static_cast<size_t>(day - 1)] = name;
        }
        return names;
    }();
    // The table is indexed by Qt's day number, Monday first.
    return kBuiltIn[static_cast<size_t>(qtDay - 1)];
}
