#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <optional>
#include <vector>

#include "FileEvent.h"

// The largest file the planner opens: a calendar export is rarely more than a few
// megabytes, and libical holds several times a file's size while reading it.
constexpr qint64 kLargestFileBytes = 64 * 1024 * 1024;

// One occurrence of an event touching the days shown, as the planner shows and edits it.
struct EventOccurrence {
    // The local dates it covers, both included.
    QDate First;
    QDate Last;
    QString Name;
    QString Details;
    // The event's COLOR (an RFC 7986 CSS colour name) as written; empty for none.
    QString Color;
    // The event's UID; what an edit or a deletion names the event by.
    QByteArray Uid;
    // For an event with an RRULE or RDATE (or an instance that overrides one of its
    // occurrences): this occurrence's start as a RECURRENCE-ID names it. Empty otherwise.
    // It is the value text in the form and zone of the series' DTSTART: 20270105 for a
    // date, 20270105T090000Z for UTC, 20270105T090000 for a TZID's local time (the TZID
    // is DTSTART's) or a floating time. An overriding instance gives its RECURRENCE-ID in
    // that form too (as written when its series is not in the file).
    QByteArray RecurrenceId;
    bool Recurring = false;
    bool AllDay = true;
    friend bool operator==(const EventOccurrence&, const EventOccurrence&) = default;
};

// What the planner's event dialog edits.
struct EventFields {
    QString Name;
    QString Details;
    // An RFC 7986 colour name, or empty for none (the planner then picks one by name).
    QString Color;
    friend bool operator==(const EventFields&, const EventFields&) = default;
};

// Whether an edit or deletion of a recurring event's occurrence applies to the whole series
// or only to that occurrence (an overriding instance with RECURRENCE-ID, or an EXDATE).
enum class EditScope { Series, Occurrence };

// Why a file could not be read: the line (from 1; 0 where no line is to blame) and the reason.
struct ReadError {
    int Line = 0;
    QString Reason;
};

// An iCalendar file (RFC 5545) held through libical, whole: everything the planner does not
// edit (other components, VALARMs inside events, unknown and X- properties, parameters,
// recurrence rules, events of other years) is written back as it was read. Copies are cheap
// and independent, so an undo step keeps the document as it was before and after a change.
class PlannerDocument {
public:
    // A new, empty calendar: VERSION:2.0 and the planner's PRODID.
    PlannerDocument();
    ~PlannerDocument();
    PlannerDocument(const PlannerDocument&);
    PlannerDocument& operator=(const PlannerDocument&);
    PlannerDocument(PlannerDocument&&) noexcept;
    PlannerDocument& operator=(PlannerDocument&&) noexcept;

    // Reads a file's contents; nothing on failure, with the line and reason in `error`.
    // Contents over kLargestFileBytes are refused without being parsed. Refused too: what
    // the exporter refuses in any event whatever the days shown (all but an RRULE repeating
    // too often for them, which Occurrences leaves out), and any line libical would not
    // write back: one it cannot read in any component, a property or component of a kind
    // it does not know.
    static std::optional<PlannerDocument> Read(const QByteArray& contents, ReadError& error);

    // The calendar as iCalendar text, CRLF line ends, long lines folded.
    QByteArray ToICalendar() const;

    // Every occurrence touching the days shown, in document order, occurrences of one
    // event by date. Times are shown in `local`. An event libical cannot expand for these
    // days (too many repetitions) is left out and named in *skipped, when given.
    std::vector<EventOccurrence> Occurrences(DateSpan shown, const QTimeZone& local,
                                             QString* skipped = nullptr) const;

    // Adds an all-day event from `first` to `last` (DTEND the day after), with a fresh UID
    // and a DTSTAMP of now. Returns its UID; empty (nothing added) for an invalid date or
    // a year iCalendar cannot write.
    QByteArray Add(QDate first, QDate last, const EventFields& fields);
    // Changes the name, details and colour of the occurrence's event (Series: the series
    // and its overriding instances) or of that occurrence alone (Occurrence, for a recurring
    // event). An empty field removes its property. The UID stays. False when the document
    // holds no such event or occurrence (nothing changes).
    bool Edit(const EventOccurrence& occurrence, const EventFields& fields, EditScope scope);
    // Removes the occurrence's event with its overriding instances (Series), or that
    // occurrence alone (Occurrence: an EXDATE on the series, and its overriding instance
    // if one exists). False when the document holds no such event.
    bool Delete(const EventOccurrence& occurrence, EditScope scope);

private:
    struct Data;
    std::shared_ptr<const Data> data_;
};

// A calendar file read whole, or why it cannot be: "Cannot open PATH: line N: REASON."
// With the days to be shown, also its occurrences on them (Occurrences), worked out
// beforehand.
struct OpenedFile {
    std::optional<PlannerDocument> Document;
    QString Error;
    struct Shown {
        DateSpan Days;
        std::vector<EventOccurrence> Occurrences;
        QString Skipped;
    };
    std::optional<Shown> Events;
};
// Reads the file at the path (one over kLargestFileBytes is refused unread) into a
// document, and its occurrences on the days given, in the system's time zone. libical
// keeps its error settings for the whole process: while this runs on a thread of its own,
// other threads read or write iCalendar text only as NonFatalErrors allows.
OpenedFile ReadCalendarFile(const QString& path, std::optional<DateSpan> shown = std::nullopt);
