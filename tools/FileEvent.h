#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "CalendarProblem.h"
#include "Colors.h"
#include "DateSpan.h"

// One mark as an events file gives it: the local dates it covers, both included, and its
// colour when the file names one (otherwise it takes one of the palette's).
struct FileEvent {
    QDate First;
    QDate Last;
    QString Name;
    QString Details;
    std::optional<TColor> Color;
    friend bool operator==(const FileEvent&, const FileEvent&) = default;
};

// The marks of one file, or why it cannot be read: Error, at ErrorLine (from 1). Warnings
// name what the file holds and the marks leave out.
struct FileEvents {
    std::vector<FileEvent> Events;
    QString Error;
    int ErrorLine = 0;
    std::vector<CalendarProblem> Warnings;
};
