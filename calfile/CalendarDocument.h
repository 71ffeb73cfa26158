#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <optional>
#include <vector>

#include "CalendarProblem.h"
#include "DateSpan.h"

// The largest calendar file read: an export is rarely more than a few megabytes.
constexpr qint64 kLargestFileBytes = 64 * 1024 * 1024;
// Components nested deeper than this are refused (a VALARM in a VEVENT in a VCALENDAR is 3).
constexpr int kDeepestNesting = 100;

// One occurrence of an event touching the days shown, as the programs show and edit it.
struct EventOccurrence {
    // The local dates it covers, both included.
    QDate First;
    QDate Last;
    QString Name;
    QString Details;
    // The event's COLOR (an RFC 7986 CSS colour name) as written; empty for none.
    QString Color;
    // The event (VEVENT) it belongs to: its place in the document, which edits name.
    quint64 Event = 0;
    // For an event with an RRULE or RDATE, or an instance that overrides an occurrence of
    // one: this occurrence's start as a RECURRENCE-ID names it, in the form of the series'
    // DTSTART (20270105, 20270105T090000Z, or a TZID's local 20270105T090000). Empty
    // otherwise.
    QByteArray RecurrenceId;
    bool Recurring = false;
    bool AllDay = true;
    // Its start and end in local time; invalid for an all-day event.
    QDateTime Start;
    QDateTime End;
    friend bool operator==(const EventOccurrence&, const EventOccurrence&) = default;
};

// What the event dialog edits.
struct EventFields {
    QString Name;
    QString Details;
    // An RFC 7986 colour name, or empty for none.
    QString Color;
    friend bool operator==(const EventFields&, const EventFields&) = default;
};

// Whether an edit or deletion of a recurring event's occurrence applies to its whole series
// (the event and the instances overriding its occurrences) or only to that occurrence.
enum class EditScope { Series, Occurrence };

// An iCalendar file (RFC 5545) that keeps its text: every component as read, its lines with
// their folds, line ends, case and order. What nobody edits is written back byte for byte;
// an edited event keeps every line the edit does not set, and only the lines it sets are
// written anew, folded, in the file's line ends. libical parses the values and expands the
// recurrences; it never writes the file.
//
// Reading is tolerant: an event that cannot be shown (no DTSTART, a date or rule that does
// not parse) is kept in the file, left off the calendar and named in Warnings(); a time
// zone that cannot be found leaves its times local, with a warning. Unknown properties,
// parameters and components are kept without complaint. Only a text that is not a
// calendar is refused: not UTF-8 text, no VCALENDAR, cut off inside a component, nested
// deeper than kDeepestNesting, larger than kLargestFileBytes.
//
// Events are named by their place (EventOccurrence::Event), never by UID: the UID only
// groups an event with the instances overriding its occurrences (RECURRENCE-ID). Copies
// are cheap and independent, so an undo step keeps a document as it was.
class CalendarDocument {
public:
    // A new, empty calendar: VERSION:2.0 and the planner's PRODID, CRLF line ends.
    CalendarDocument();
    ~CalendarDocument();
    CalendarDocument(const CalendarDocument&);
    CalendarDocument& operator=(const CalendarDocument&);
    CalendarDocument(CalendarDocument&&) noexcept;
    CalendarDocument& operator=(CalendarDocument&&) noexcept;

    // Reads a text; nothing for one that is not a calendar, with the line and reason in
    // `refusal`. Work is linear in the text's size.
    static std::optional<CalendarDocument> Read(const QByteArray& contents,
                                                CalendarProblem& refusal);
    // What reading found and could not use, by line.
    const std::vector<CalendarProblem>& Warnings() const;

    // The calendar as text: the bytes read, with the edits.
    QByteArray ToICalendar() const;

    // Every occurrence touching the days shown, in document order, the occurrences of one
    // event by date and time. Times are shown in `local`. An event whose rule gives up
    // before the days shown end keeps what it found, and is named in *skipped.
    std::vector<EventOccurrence> Occurrences(DateSpan shown, const QTimeZone& local,
                                             std::vector<CalendarProblem>* skipped = nullptr) const;

    // Adds an all-day event from `first` to `last` (DTEND the day after) to the first
    // calendar, with a fresh UID and a DTSTAMP of now. Returns its place; 0 (nothing added)
    // for an invalid date or one iCalendar cannot write.
    quint64 Add(QDate first, QDate last, const EventFields& fields);
    // Sets the name, details and colour of the occurrence's event (Series: with its series)
    // or of that occurrence alone (Occurrence: an overriding instance, made where there is
    // none). An empty field removes its property. False when the document holds no such
    // event or occurrence (nothing changes).
    bool Edit(const EventOccurrence& occurrence, const EventFields& fields, EditScope scope);
    // Removes the occurrence's event (Series: with its series), or that occurrence alone
    // (Occurrence: an EXDATE on the event that repeats it, and the instance overriding it).
    // False when the document holds no such event or occurrence.
    bool Delete(const EventOccurrence& occurrence, EditScope scope);

    // How many events (VEVENTs inside a VCALENDAR) the document holds.
    int EventCount() const;

private:
    struct Data;
    explicit CalendarDocument(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> data_;
};
