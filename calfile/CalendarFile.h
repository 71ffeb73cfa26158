#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "CalendarDocument.h"

// Calendar files on disk: read whole without blocking on special files, and told apart
// from a later version another program wrote.

// What a file's contents were when read: a save first checks that the file on disk still
// is what was read, so another program's change is never overwritten unasked.
struct FileStamp {
    qint64 Size = -1;
    QDateTime Modified;
    QByteArray Hash;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A file's bytes, or why they cannot be had (the system's reason, or the file's kind or
// size in words: "it is a FIFO, not a calendar file"). Only a regular
// file is read: a FIFO, device, socket or directory is refused without waiting on it, and a
// file larger than kLargestFileBytes unread.
struct FileContents {
    QByteArray Contents;
    FileStamp Stamp;
    QString Reason;
};
FileContents ReadWholeFile(const QString& path);

// The stamp of the file as it is now; Size -1 where it cannot be read (gone, say).
FileStamp CurrentStamp(const QString& path);

// A calendar file read whole, or why it cannot be: "Cannot open PATH: line N: REASON."
// With the days to be shown, also its occurrences on them, worked out beforehand.
struct OpenedFile {
    std::optional<CalendarDocument> Document;
    QString Error;
    FileStamp Stamp;
    struct Shown {
        DateSpan Days;
        std::vector<EventOccurrence> Occurrences;
        std::vector<CalendarProblem> Skipped;
    };
    std::optional<Shown> Events;
};
// Reads the file into a document, and its occurrences on the days given in the system's
// time zone. Safe on a thread of its own, also before the application object exists: it
// makes no Qt object that needs one.
OpenedFile ReadCalendarFile(const QString& path, std::optional<DateSpan> shown = std::nullopt);

// A problem as a line of a message: "line 12: REASON", or the reason alone for line 0.
QString Described(const CalendarProblem& problem);
