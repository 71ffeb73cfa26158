#pragma once

#include <QString>
#include <QStringList>

#include "YearCal.h"

// What the planner keeps between runs, through QSettings: the calendar's view options and
// the files opened last.
struct ViewOptions {
    int Columns = 4;
    int FirstDayOfWeek = 2;  // Monday
    bool WeekNumbers = false;
    TVkYearCal::TMarkStyle MarkStyle = TVkYearCal::TMarkStyle::Fill;
    // Empty for the calendar's built-in names.
    QString Locale;

    // Options read back from the settings; a value the calendar would refuse (an edited
    // file's) keeps its default.
    static ViewOptions Load();
    void Save() const;
    void ApplyTo(TVkYearCal& calendar) const;
};

// The files opened or saved last, the latest first, at most kMostRecentFiles.
class RecentFiles {
public:
    static constexpr int kMostRecentFiles = 8;
    static QStringList Load();
    // Puts the file first, and saves the list.
    static QStringList Add(const QString& path);
    static QStringList Remove(const QString& path);
};
