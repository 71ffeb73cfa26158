#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <vector>

#include "FileEvent.h"
#include "YearCal.h"

// Marks read from events files, as --events takes them, for the days shown: iCalendar files
// (.ics, see ICalendarEvents.h) and CSV files (.csv) of records
//
//     first,last,name[,color[,details]]
//
// with dates YYYY-MM-DD (both included), CSS colour names or #rrggbb, an optional header
// row naming those columns, and fields quoted as RFC 4180 has them. A mark without a
// colour takes the next of a palette of light colours, one per distinct name, so that the
// calendar's black digits stay readable on it. Only marks touching the days are kept, in
// the order the files give them.
struct EventMarks {
    std::vector<TVkYearCal::TDayMark> Marks;
    // Empty when every file was read; otherwise one line naming the file and, for its
    // contents, the line ("holidays.csv:4: ...").
    QString Error;
    // What the files hold and the marks leave out, a line each, named as errors are.
    QStringList Warnings;
};
EventMarks ReadEventFiles(const QStringList& paths, DateSpan shown, const QTimeZone& local);

// The palette's colours, in the order names take them.
const std::vector<TColor>& MarkPalette();

// An event's mark, dates held within the years 1 to 9999. An event without a colour takes
// the palette's next colour for a name not seen before, and its name's colour after that.
class EventMarker {
public:
    TVkYearCal::TDayMark Mark(const FileEvent& event);

private:
    QHash<QString, TColor> byName_;
};
