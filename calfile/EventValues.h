#pragma once

#include <libical/ical.h>

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "CalendarProblem.h"
#include "DateSpan.h"

// The values of one event (VEVENT) as libical parses them, and its occurrences: libical
// reads values and expands recurrence rules; the file's text is never written from here.

// libical aborts on some malformed data unless told otherwise. The settings are the whole
// process's: the first of these to live sets them, and the last to go restores them, so
// reads on several threads at once never see them change under them.
class NonFatalErrors {
public:
    NonFatalErrors();
    ~NonFatalErrors();
    NonFatalErrors(const NonFatalErrors&) = delete;
    NonFatalErrors& operator=(const NonFatalErrors&) = delete;
};

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

// Parses the text of one component (its unfolded lines, BEGIN to END); nullptr where
// libical makes nothing of it.
ComponentPtr ParseComponent(const QByteArray& unfoldedLines);

// The zones one VCALENDAR's TZIDs name: its own VTIMEZONEs first, then the system's zone
// database by IANA name, by Windows name (through Qt's mapping) or by the name with a
// prefix of libical's or another program's ("/freeassociation.sourceforge.net/Europe/Berlin").
class CalendarZones {
public:
    // `vtimezones`: the VCALENDAR's VTIMEZONEs as text, unfolded lines.
    explicit CalendarZones(const QByteArray& vtimezones);
    // The zones of that text, shared with the documents read lately that had the same:
    // libical works out a zone's changes once per zone, which costs more than reading most
    // files, and a file is read again after every save.
    static std::shared_ptr<const CalendarZones> Shared(const QByteArray& vtimezones);
    // The zone a TZID names, or nullptr.
    icaltimezone* Find(const QByteArray& tzid) const;

private:
    ComponentPtr calendar_;
    mutable std::mutex lock_;
    mutable QHash<QByteArray, icaltimezone*> found_;
};

// Where an event's own properties stand in the file: for naming lines in warnings.
struct PropertyLine {
    QByteArray Name;
    int Line = 0;
    // Whether anything follows the colon: an empty value is no value to read.
    bool HasValue = false;
};

// One RRULE, kept apart from libical's tree, which is freed once the values are read.
struct RepeatRule {
    icalrecurrencetype Rule{};
    QByteArray Scale;  // RSCALE, which the rule only points to
};

// One RDATE: a start, and for a PERIOD its own end.
struct ExtraDate {
    icaltimetype Start{};
    std::optional<icaltimetype> End;
};

// What an event shows, read once when the file is read.
struct EventValues {
    QString Name;
    QString Details;
    // COLOR (RFC 7986) as written; empty for none.
    QString Color;
    QByteArray Uid;
    bool Cancelled = false;
    // It has an RRULE or RDATE of its own.
    bool Recurs = false;
    // The occurrence of its series that it replaces (RECURRENCE-ID), in its zone.
    std::optional<icaltimetype> RecurrenceId;
    // Why it is not shown; when empty it is, from Start on.
    QString Unshown;
    int UnshownLine = 0;
    // Warnings that leave it shown (a zone taken as local time, say).
    std::vector<CalendarProblem> Warnings;

    icaltimetype Start{};
    // A date event lasts whole days (LengthDays); a timed one LengthSeconds of absolute
    // time, or a nominal DURATION when UseDuration.
    int LengthDays = 0;
    qint64 LengthSeconds = 0;
    bool UseDuration = false;
    icaldurationtype Duration{};
    std::vector<icaltimetype> Excluded;
    std::vector<RepeatRule> Rules;
    std::vector<ExtraDate> Dates;
    // Keeps the zones its times point to alive.
    std::shared_ptr<const CalendarZones> Zones;
};

// Reads an event's values; `begin` is the line of its BEGIN:VEVENT.
EventValues ReadEventValues(icalcomponent* event, const std::vector<PropertyLine>& lines, int begin,
                            const std::shared_ptr<const CalendarZones>& zones);

// One occurrence: the local dates it covers, both included, and its start and end as the
// event gives them (the end in UTC where the start has a zone).
struct ExpandedOccurrence {
    QDate First;
    QDate Last;
    icaltimetype Start{};
    icaltimetype End{};
};

// The work the events of one file may take together for the days shown: however many
// events a file holds, showing a year ends in seconds.
struct ExpansionBudget {
    // Steps of libical's rule iterators, a microsecond or two each.
    qint64 Steps = 3'000'000;
    // Occurrences touching the days shown.
    qint64 Shown = 300'000;
};

// The event's occurrences touching the days shown, each start once, in the order DTSTART,
// RRULEs, RDATEs, less its EXDATEs and the starts in `moved` (occurrences another event of
// its series replaces). A cancelled or unshown event has none. A rule that takes too many
// steps before the days shown end, or an event or file with too many occurrences on them,
// gives up: the problem says so, and what was found stays. `budget`, where given, is what
// is left for the file's events, and what this one takes is taken from it.
std::optional<CalendarProblem> ExpandEvent(const EventValues& event,
                                           const std::vector<icaltimetype>& moved, DateSpan shown,
                                           const QTimeZone& local,
                                           std::vector<ExpandedOccurrence>& occurrences,
                                           ExpansionBudget* budget = nullptr);

// Whether two starts name the same occurrence: the same day where either is a date.
bool SameOccurrence(const icaltimetype& a, const icaltimetype& b);

// The local date and time of a time: a zone's are converted, floating ones stay as written.
QDateTime LocalTime(const icaltimetype& time, const QTimeZone& local);
