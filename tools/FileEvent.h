#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "Colors.h"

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

// The days a calendar shows, both included: an events file gives the marks touching them.
struct DateSpan {
    QDate First;
    QDate Last;
    static DateSpan OfYear(int year) { return {QDate(year, 1, 1), QDate(year, 12, 31)}; }
    bool Touches(const QDate& first, const QDate& last) const {
        return first <= Last && last >= First;
    }
};

// The marks of one file, or why it cannot be read: Error, at ErrorLine (from 1).
struct FileEvents {
    std::vector<FileEvent> Events;
    QString Error;
    int ErrorLine = 0;
};
