#pragma once

#include <libical/ical.h>

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <optional>
#include <vector>

#include "Colors.h"
#include "FileEvent.h"

// iCalendar text (RFC 5545) read through libical with the line each error stands on, and
// the occurrences of its events: what the exporter and the planner share.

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

// Why a text cannot be read: the line (from 1; 0 where no line is to blame) and the reason.
struct LineError {
    int Line = 0;
    QString Reason;
};

// One content line, unfolded, and the line of the file it starts on.
struct ContentLine {
    int line = 0;
    QByteArray text;
};

// The lines inside one component, kept by the order of the BEGIN lines, and what libical
// made of them.
struct ComponentLines {
    int Begin = 0;
    QByteArray BeginText;
    // The component's own property lines.
    std::vector<ContentLine> Properties;
    // The lines libical could not read (it keeps an X-LIC-ERROR in their place).
    std::vector<LineError> Errors;
    // The properties of a name libical does not know, which it drops.
    std::vector<LineError> Dropped;

    // Where a property of that kind first stands, else the BEGIN line: read again from the
    // lines, as only a message needs it.
    int LineOf(icalproperty_kind kind) const;
};

// A text as libical read it: its VCALENDARs and the lines of every component in it.
struct ParsedICalendar {
    std::vector<ComponentPtr> Roots;
    std::vector<ComponentLines> Components;
};

// Parses a text into its top-level components. An error for a line libical cannot read at
// all, a line outside every component, a component without END, a text of no component,
// text that is not UTF-8 or holds a NUL; lines libical reads with errors are only noted.
std::optional<LineError> ParseICalendar(const QByteArray& contents, ParsedICalendar& parsed);

// One VEVENT and its lines (nullptr when they are not known: errors then name line 0).
struct EventSource {
    icalcomponent* Event = nullptr;
    const ComponentLines* Lines = nullptr;
};

// One VCALENDAR of a parsed text and its VEVENTs, in order.
struct CalendarEvents {
    icalcomponent* Calendar = nullptr;
    std::vector<EventSource> Events;
};

// Which of the lines libical read with errors make the text an error.
enum class ErrorsOf {
    // Those inside the VCALENDARs' own properties, VEVENTs and VTIMEZONEs: what the
    // events are read from. The rest is ignored.
    Events,
    // Every one, and also the properties and components libical would drop: the text is
    // to be written back whole.
    Everything,
};

// The VCALENDARs of a parsed text with their events, or the first error (by line) of those
// `errors` asks for. A top-level component other than VCALENDAR is an error.
std::optional<LineError> Calendars(const ParsedICalendar& parsed, ErrorsOf errors,
                                   std::vector<CalendarEvents>& calendars);

// The occurrences moved elsewhere by a RECURRENCE-ID, by UID.
using MovedOccurrences = QHash<QByteArray, std::vector<icaltimetype>>;

// The RECURRENCE-IDs of a calendar's events, or an error for one naming an unknown zone.
std::optional<LineError> Moved(icalcomponent* calendar, const std::vector<EventSource>& events,
                               MovedOccurrences& moved);

// What reading an event needs besides the event.
struct EventContext {
    // The VCALENDAR whose VTIMEZONEs the event's TZIDs name first; libical's own zones
    // of that name come after them.
    icalcomponent* Calendar = nullptr;
    const MovedOccurrences& Moved;
};

// The property's time in the zone its TZID names: the calendar's VTIMEZONE of that name,
// else libical's zone of that name from the system's zone data. Dates, UTC and floating
// times have no zone to find; for an unknown zone, nothing and `error` says so.
std::optional<icaltimetype> Zoned(icaltimetype time, icalproperty* property,
                                  icalcomponent* calendar, QString& error);

bool Cancelled(icalcomponent* event);

// The event's COLOR, checked; nothing when it has none.
std::optional<LineError> EventColor(const EventSource& event, std::optional<TColor>& color);

// One occurrence of an event: the local dates it covers, both included, and its start and
// end as the event gives them (in their zones).
struct ExpandedOccurrence {
    QDate First;
    QDate Last;
    icaltimetype Start;
    icaltimetype End;
};

// Reads an event's DTSTART, length, EXDATEs, RRULEs and RDATEs, and adds its occurrences
// touching the days shown, each pair of local dates once, in the order DTSTART, RRULEs,
// RDATEs; an occurrence another event of its UID moves is left out, and a cancelled event
// has none. An error for what cannot be read, or an RRULE repeating too often before the
// days shown end.
std::optional<LineError> ExpandEvent(const EventSource& event, const EventContext& context,
                                     DateSpan shown, const QTimeZone& local,
                                     std::vector<ExpandedOccurrence>& occurrences);

// The errors ExpandEvent would find for any days shown, without expanding anything.
std::optional<LineError> CheckEvent(const EventSource& event, const EventContext& context);
