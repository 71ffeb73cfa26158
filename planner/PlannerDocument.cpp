/*
 * Holds iCalendar files as an editable document on top of libical, with copy-on-write sharing
 * between copies. Read parses and checks the text, then Detached splits each VCALENDAR into a
 * header and a list of shared child components. Copies of a PlannerDocument share one Data. Add,
 * Edit and Delete each build a new Data from the old one, replace only the components they change
 * with changed clones, and install it only on success. Occurrences expands the events over a span
 * of days and names each occurrence of a series by a key in the series' DTSTART form, and Edit and
 * Delete use that key to find an override or to write an EXDATE. ToICalendar writes the headers'
 * properties and all children back out.
 */
#include "PlannerDocument.h"

#include <QFile>

#include <QHash>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <utility>

#include "ICalendarParsing.h"

namespace {

// Components are shared between a document and its copies and never changed once shared:
// a change replaces the component with a changed clone. (libical's property iterators live
// inside the component, so even reading one is not safe on two threads at once.)
using Component = std::shared_ptr<icalcomponent>;

// The deleter frees the component when the last holder lets go, so a component must already be out
// of its parent when it is shared; Detached removes the children from the root first for that
// reason.
Component Share(icalcomponent* component) {
    return Component(component, icalcomponent_free);
}

// One VCALENDAR of the file.
struct Calendar {
    // A VCALENDAR of the file's calendar properties (VERSION, PRODID, X-WR-CALNAME ...)
    // and clones of its VTIMEZONEs, where the events' TZIDs are looked up; only its
    // properties are written.
    Component Header;
    // Every component inside, in the file's order.
    std::vector<Component> Children;
};

// The _r functions of libical return a buffer the caller owns; copying it and freeing it here
// keeps every call site free of leaks.
QByteArray Text(char* owned) {
    QByteArray text(owned);
    icalmemory_free_buffer(owned);
    return text;
}

QByteArray TimeText(const icaltimetype& time) {
    return Text(icaltime_as_ical_string_r(time));
}

QByteArray UidOf(icalcomponent* event) {
    return QByteArray(icalcomponent_get_uid(event));
}

bool Is(icalcomponent* component, icalcomponent_kind kind) {
    return icalcomponent_isa(component) == kind;
}

icalproperty* First(icalcomponent* component, icalproperty_kind kind) {
    return icalcomponent_get_first_property(component, kind);
}

// Takes the first match again on each pass instead of walking on with get_next, which would rely
// on the component's internal iterator while properties are being removed.
void RemoveAll(icalcomponent* component, icalproperty_kind kind) {
    while (icalproperty* property = First(component, kind)) {
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
    }
}

// Only the calendar's top-level VEVENTs; VTIMEZONEs and other children are skipped. The pointers
// stay valid only as long as Children holds the components.
std::vector<EventSource> EventsOf(const Calendar& calendar) {
    std::vector<EventSource> events;
    for (const Component& child : calendar.Children) {
        if (Is(child.get(), ICAL_VEVENT_COMPONENT)) {
            events.push_back({child.get(), nullptr});
        }
    }
    return events;
}

// A property's time in its zone; the zones were all found when the file was read.
icaltimetype ZonedTime(icaltimetype time, icalproperty* property, icalcomponent* header) {
    // If the zone cannot be resolved, Zoned's message is dropped and the time is used as written.
    QString unused;
    return Zoned(time, property, header, unused).value_or(time);
}

// The zoned DTSTART of each series' master: the event of its UID without RECURRENCE-ID,
// with an RRULE or RDATE.
using SeriesStarts = QHash<QByteArray, icaltimetype>;

// For each UID the first master in file order wins; the contains check ignores any later
// duplicate.
SeriesStarts SeriesStartsOf(icalcomponent* header, const std::vector<EventSource>& events) {
    SeriesStarts starts;
    for (const EventSource& event : events) {
        icalproperty* dtstart = First(event.Event, ICAL_DTSTART_PROPERTY);
        // Only a series has occurrences to name.
        if (dtstart != nullptr && First(event.Event, ICAL_RECURRENCEID_PROPERTY) == nullptr &&
            (First(event.Event, ICAL_RRULE_PROPERTY) != nullptr ||
             First(event.Event, ICAL_RDATE_PROPERTY) != nullptr) &&
            !starts.contains(UidOf(event.Event))) {
            starts.insert(UidOf(event.Event),
                          ZonedTime(icalproperty_get_dtstart(dtstart), dtstart, header));
        }
    }
    return starts;
}

// A start in the form of its series' DTSTART (a date, or a time in DTSTART's zone): how a
// RECURRENCE-ID or EXDATE of the series names it.
icaltimetype InSeriesForm(icaltimetype time, const icaltimetype* series) {
    // Without a series start, which is the case for a UID with no recurring master, the time is
    // kept as it is.
    if (series == nullptr) {
        return time;
    }
    // With a date-valued DTSTART of 20240105, an occurrence at 2024-03-05 00:00 becomes the date
    // 20240305. With a zoned DTSTART, a zoned time is converted into that zone: 08:00 UTC in
    // winter becomes 09:00 for a Europe/Berlin series. Floating times, which have no zone, are
    // left unchanged.
    if (series->is_date) {
        time.is_date = 1;
        time.hour = time.minute = time.second = 0;
        time.zone = nullptr;
    } else if (!time.is_date && series->zone != nullptr && time.zone != nullptr) {
        time = icaltime_convert_to_zone(time, const_cast<icaltimezone*>(series->zone));
    }
    return time;
}

// The key is the iCalendar text of the time, so two times match only when they are written the
// same way; for that reason both sides pass through InSeriesForm.
QByteArray RecurrenceKey(const icaltimetype& time, const SeriesStarts& series,
                         const QByteArray& uid) {
    const auto found = series.constFind(uid);
    return TimeText(InSeriesForm(time, found != series.constEnd() ? &*found : nullptr));
}

// An override, which carries a RECURRENCE-ID, counts as recurring too.
bool Recurs(icalcomponent* event) {
    return First(event, ICAL_RRULE_PROPERTY) != nullptr ||
           First(event, ICAL_RDATE_PROPERTY) != nullptr ||
           First(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

// The RECURRENCE-ID an override carries, as RecurrenceKey writes it.
QByteArray OverrideKey(icalcomponent* event, icalcomponent* header, const SeriesStarts& series) {
    // The caller must make sure the event has a RECURRENCE-ID; Occurrences and Series::Override
    // both check for it first.
    icalproperty* id = First(event, ICAL_RECURRENCEID_PROPERTY);
    return RecurrenceKey(ZonedTime(icalproperty_get_recurrenceid(id), id, header), series,
                         UidOf(event));
}

// The texts the planner edits, through libical's (un)escaping.
struct EditedText {
    icalproperty_kind Kind;
    // Selects which EventFields string this row reads and writes.
    QString EventFields::*Field;
    icalproperty* (*Make)(const char*);
    void (*Set)(icalproperty*, const char*);
    const char* (*Get)(const icalproperty*);
};

// One table drives both HasFields and SetFields, so each edited text property is described in one
// row.
const EditedText kEditedTexts[] = {
    {ICAL_SUMMARY_PROPERTY, &EventFields::Name, icalproperty_new_summary, icalproperty_set_summary,
     icalproperty_get_summary},
    {ICAL_DESCRIPTION_PROPERTY, &EventFields::Details, icalproperty_new_description,
     icalproperty_set_description, icalproperty_get_description},
    {ICAL_COLOR_PROPERTY, &EventFields::Color, icalproperty_new_color, icalproperty_set_color,
     icalproperty_get_color},
};

// An empty value matches only when the property is absent, and a non-empty value only when there
// is exactly one property with the same text. Duplicated properties therefore never match, and
// SetFields collapses them.
bool HasFields(icalcomponent* event, const EventFields& fields) {
    for (const EditedText& text : kEditedTexts) {
        const QString& value = fields.*text.Field;
        const int count = icalcomponent_count_properties(event, text.Kind);
        icalproperty* property = First(event, text.Kind);
        const bool same = value.isEmpty()
                              ? count == 0
                              : count == 1 && QString::fromUtf8(text.Get(property)) == value;
        if (!same) {
            return false;
        }
    }
    return true;
}

// Sets the texts; a property that is there keeps its parameters (LANGUAGE, say).
void SetFields(icalcomponent* event, const EventFields& fields) {
    for (const EditedText& text : kEditedTexts) {
        const QString& value = fields.*text.Field;
        icalproperty* property = First(event, text.Kind);
        // An empty value, a missing property or duplicates clear the kind entirely. Afterwards at
        // most one property remains, and a single existing one is reused so that its parameters
        // survive.
        if (value.isEmpty() || property == nullptr ||
            icalcomponent_count_properties(event, text.Kind) > 1) {
            RemoveAll(event, text.Kind);
            property = nullptr;
        }
        if (value.isEmpty()) {
            continue;
        }
        const QByteArray utf8 = value.toUtf8();
        if (property != nullptr) {
            text.Set(property, utf8.constData());
        } else {
            icalcomponent_add_property(event, text.Make(utf8.constData()));
        }
    }
}

// A clone of the event with the fields, or the event itself when it already has them.
Component WithFields(const Component& event, const EventFields& fields) {
    // Handing back the same pointer keeps an unchanged component shared with older copies of the
    // document.
    if (HasFields(event.get(), fields)) {
        return event;
    }
    const Component changed = Share(icalcomponent_new_clone(event.get()));
    SetFields(changed.get(), fields);
    return changed;
}

// Adds a RECURRENCE-ID or EXDATE naming `time` of the series whose DTSTART is `dtstart`,
// with DTSTART's TZID.
void AddSeriesTime(icalcomponent* event, icalproperty* property, icalproperty* dtstart) {
    // A date or UTC DTSTART carries no TZID, so in that case the new property has no zone
    // parameter either.
    if (icalparameter* tzid = icalproperty_get_first_parameter(dtstart, ICAL_TZID_PARAMETER)) {
        icalproperty_add_parameter(property, icalparameter_new_clone(tzid));
    }
    icalcomponent_add_property(event, property);
}

// An instance overriding one occurrence of a series: the master without its recurrences,
// moved to the occurrence.
icalcomponent* NewOverride(icalcomponent* master, const ExpandedOccurrence& occurrence,
                           const icaltimetype& seriesStart, icalcomponent* header) {
    // The clone keeps the UID, texts and other properties; removing RRULE, RDATE and EXDATE makes
    // it a single occurrence.
    icalcomponent* instance = icalcomponent_new_clone(master);
    RemoveAll(instance, ICAL_RRULE_PROPERTY);
    RemoveAll(instance, ICAL_RDATE_PROPERTY);
    RemoveAll(instance, ICAL_EXDATE_PROPERTY);
    // Written in series form so that its RECURRENCE-ID produces the same key Occurrences gave this
    // occurrence.
    const icaltimetype start = InSeriesForm(occurrence.Start, &seriesStart);
    icalproperty* dtstart = First(instance, ICAL_DTSTART_PROPERTY);
    icalproperty_set_dtstart(dtstart, start);
    if (icalproperty* dtend = First(instance, ICAL_DTEND_PROPERTY)) {
        // DTEND may have a zone of its own, so the occurrence's end is put into that zone.
        const icaltimetype end = ZonedTime(icalproperty_get_dtend(dtend), dtend, header);
        icalproperty_set_dtend(dtend, InSeriesForm(occurrence.End, &end));
    } else if (icalproperty* duration = First(instance, ICAL_DURATION_PROPERTY)) {
        // A DURATION becomes this occurrence's length.
        icalproperty_set_duration(duration, icaltime_subtract(occurrence.End, occurrence.Start));
    }
    // The instance's DTSTART came from the master's clone, so the RECURRENCE-ID takes the master's
    // TZID.
    AddSeriesTime(instance, icalproperty_new_recurrenceid(start), dtstart);
    return instance;
}

// A date value with no time and no zone.
icaltimetype DateOf(QDate date) {
    icaltimetype time = icaltime_null_date();
    time.year = date.year();
    time.month = date.month();
    time.day = date.day();
    return time;
}

// The components of one UID in the first calendar holding it.
struct Series {
    // Points into the vector of calendars of the Data being edited, and stays valid only while
    // that vector is not resized.
    Calendar* Home = nullptr;
    // Their places in the calendar's children, in order.
    std::vector<size_t> Places;
    // The first component of the UID without a RECURRENCE-ID; it is empty when the file holds only
    // overrides of that UID.
    std::optional<size_t> Master;
    SeriesStarts Starts;

    icalcomponent* At(size_t place) const { return Home->Children[place].get(); }
    icalcomponent* Header() const { return Home->Header.get(); }

    // The override of the occurrence that `key` names.
    std::optional<size_t> Override(const QByteArray& key) const {
        for (const size_t place : Places) {
            if (First(At(place), ICAL_RECURRENCEID_PROPERTY) != nullptr &&
                OverrideKey(At(place), Header(), Starts) == key) {
                return place;
            }
        }
        return std::nullopt;
    }

    // The master's occurrence that `occurrence` names, as expanded now.
    std::optional<ExpandedOccurrence> MasterOccurrence(const EventOccurrence& occurrence) const {
        // A nonzero result from ExpandEvent is a failure, as in Occurrences, and gives no
        // occurrence; the match is made by key, not by date.
        if (!Master || !occurrence.First.isValid() || !occurrence.Last.isValid()) {
            return std::nullopt;
        }
        const std::vector<EventSource> events = EventsOf(*Home);
        MovedOccurrences moved;
        Moved(Header(), events, moved);
        // Two days either side hold the occurrence's start in UTC, whatever zone its local
        // dates were read in.
        const DateSpan around{occurrence.First.addDays(-2), occurrence.Last.addDays(2)};
        std::vector<ExpandedOccurrence> expanded;
        if (ExpandEvent({At(*Master), nullptr}, {Header(), moved}, around, QTimeZone::utc(),
                        expanded)) {
            return std::nullopt;
        }
        const QByteArray uid = UidOf(At(*Master));
        for (const ExpandedOccurrence& candidate : expanded) {
            if (RecurrenceKey(candidate.Start, Starts, uid) == occurrence.RecurrenceId) {
                return candidate;
            }
        }
        return std::nullopt;
    }
};

// Places come out in ascending order because the children are scanned in order; later calendars
// with the same UID are never looked at.
std::optional<Series> FindSeries(std::vector<Calendar>& calendars, const QByteArray& uid) {
    for (Calendar& calendar : calendars) {
        Series series{&calendar, {}, {}, {}};
        for (size_t place = 0; place < calendar.Children.size(); ++place) {
            icalcomponent* child = calendar.Children[place].get();
            if (Is(child, ICAL_VEVENT_COMPONENT) && UidOf(child) == uid) {
                series.Places.push_back(place);
                if (!series.Master && First(child, ICAL_RECURRENCEID_PROPERTY) == nullptr) {
                    series.Master = place;
                }
            }
        }
        if (!series.Places.empty()) {
            series.Starts = SeriesStartsOf(calendar.Header.get(), EventsOf(calendar));
            return series;
        }
    }
    return std::nullopt;
}

// Erasing from the highest place down keeps the lower places valid: for places {2, 5}, place 5
// goes first and place 2 still names the same child.
void Erase(std::vector<Component>& children, std::vector<size_t> places) {
    std::sort(places.rbegin(), places.rend());
    for (const size_t place : places) {
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(place));
    }
}

// What opening checks: every line libical would not write back as it read it, and what the
// exporter refuses in an event whatever the days shown (all but an RRULE too long for
// them, which Occurrences leaves out).
std::optional<LineError> Check(const std::vector<CalendarEvents>& calendars) {
    // Stops at the first error. Cancelled events skip the colour and event checks.
    for (const CalendarEvents& calendar : calendars) {
        MovedOccurrences moved;
        std::optional<LineError> error = Moved(calendar.Calendar, calendar.Events, moved);
        const EventContext context{calendar.Calendar, moved};
        for (auto event = calendar.Events.begin(); !error && event != calendar.Events.end();
             ++event) {
            std::optional<TColor> color;
            if (!Cancelled(event->Event) && !(error = EventColor(*event, color))) {
                error = CheckEvent(*event, context);
            }
        }
        if (error) {
            return error;
        }
    }
    return std::nullopt;
}

// The calendar's components taken out of it into shared pieces; the VCALENDAR keeps its
// properties and copies of its VTIMEZONEs.
Calendar Detached(ComponentPtr root) {
    // The children are collected before any is removed, because removing during the walk would
    // disturb the root's internal iterator.
    Calendar calendar;
    std::vector<icalcomponent*> children;
    for (icalcomponent* child = icalcomponent_get_first_component(root.get(), ICAL_ANY_COMPONENT);
         child != nullptr;
         child = icalcomponent_get_next_component(root.get(), ICAL_ANY_COMPONENT)) {
        children.push_back(child);
    }
    for (icalcomponent* child : children) {
        icalcomponent_remove_component(root.get(), child);
        calendar.Children.push_back(Share(child));
    }
    // The header gets clones of the VTIMEZONEs for zone lookups, while the originals stay in
    // Children and are the ones written back.
    for (icalcomponent* child : children) {
        if (Is(child, ICAL_VTIMEZONE_COMPONENT)) {
            icalcomponent_add_component(root.get(), icalcomponent_new_clone(child));
        }
    }
    // Released so that only the shared pointer owns the root from here on.
    calendar.Header = Share(root.release());
    return calendar;
}

}  // namespace

struct PlannerDocument::Data {
    std::vector<Calendar> Calendars;
};

// A new document holds one empty calendar with VERSION and PRODID, so Add always has a first
// calendar to append to.
PlannerDocument::PlannerDocument() {
    const NonFatalErrors nonFatal;
    auto data = std::make_shared<Data>();
    icalcomponent* header = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(header, icalproperty_new_version("2.0"));
    icalcomponent_add_property(header, icalproperty_new_prodid("-//yearcal//yearcal-planner//EN"));
    data->Calendars.push_back({Share(header), {}});
    data_ = std::move(data);
}

PlannerDocument::~PlannerDocument() = default;
PlannerDocument::PlannerDocument(const PlannerDocument&) = default;
PlannerDocument& PlannerDocument::operator=(const PlannerDocument&) = default;
// A document moved from still holds its calendar: the pieces are shared anyway.
PlannerDocument::PlannerDocument(PlannerDocument&& other) noexcept : data_(other.data_) {}
PlannerDocument& PlannerDocument::operator=(PlannerDocument&& other) noexcept {
    data_ = other.data_;
    return *this;
}

// The size check comes before parsing. The three steps short-circuit, and the first failure
// supplies the line and the reason.
std::optional<PlannerDocument> PlannerDocument::Read(const QByteArray& contents, ReadError& error) {
    if (contents.size() > kLargestFileBytes) {
        error = {0, QStringLiteral("the file is %1 bytes, more than the %2 MiB the planner opens")
                        .arg(contents.size())
                        .arg(kLargestFileBytes / (1024 * 1024))};
        return std::nullopt;
    }
    const NonFatalErrors nonFatal;
    ParsedICalendar parsed;
    std::vector<CalendarEvents> calendars;
    std::optional<LineError> failure;
    if ((failure = ParseICalendar(contents, parsed)) ||
        (failure = Calendars(parsed, ErrorsOf::Everything, calendars)) ||
        (failure = Check(calendars))) {
        error = {failure->Line, failure->Reason};
        return std::nullopt;
    }
    auto data = std::make_shared<Data>();
    // Each root is moved, so the parsed result no longer owns it.
    for (ComponentPtr& root : parsed.Roots) {
        data->Calendars.push_back(Detached(std::move(root)));
    }
    PlannerDocument document;
    document.data_ = std::move(data);
    return document;
}

// BEGIN and END are written by hand because only the header's properties are written; its
// VTIMEZONE clones are not, since the original VTIMEZONEs are written among the children.
QByteArray PlannerDocument::ToICalendar() const {
    const NonFatalErrors nonFatal;
    QByteArray text;
    for (const Calendar& calendar : data_->Calendars) {
        text += "BEGIN:VCALENDAR\r\n";
        icalcomponent* header = calendar.Header.get();
        for (icalproperty* property = icalcomponent_get_first_property(header, ICAL_ANY_PROPERTY);
             property != nullptr;
             property = icalcomponent_get_next_property(header, ICAL_ANY_PROPERTY)) {
            text += Text(icalproperty_as_ical_string_r(property));
        }
        for (const Component& child : calendar.Children) {
            text += Text(icalcomponent_as_ical_string_r(child.get()));
        }
        text += "END:VCALENDAR\r\n";
    }
    return text;
}

std::vector<EventOccurrence> PlannerDocument::Occurrences(DateSpan shown, const QTimeZone& local,
                                                          QString* skipped) const {
    const NonFatalErrors nonFatal;
    std::vector<EventOccurrence> occurrences;
    QStringList left;
    for (const Calendar& calendar : data_->Calendars) {
        icalcomponent* header = calendar.Header.get();
        const std::vector<EventSource> events = EventsOf(calendar);
        MovedOccurrences moved;
        // Its error is ignored here because Read already ran the same check.
        Moved(header, events, moved);
        const EventContext context{header, moved};
        const SeriesStarts series = SeriesStartsOf(header, events);
        for (const EventSource& event : events) {
            std::vector<ExpandedOccurrence> expanded;
            // An event that fails to expand is listed by its summary, or by its UID when the
            // summary is empty, and the others still show.
            if (ExpandEvent(event, context, shown, local, expanded)) {
                const QString name = QString::fromUtf8(icalcomponent_get_summary(event.Event));
                left << (name.isEmpty() ? QString::fromUtf8(UidOf(event.Event)) : name);
                continue;
            }
            if (expanded.empty()) {
                continue;
            }
            // The stable sort keeps occurrences with equal dates in the order they were expanded.
            std::stable_sort(expanded.begin(), expanded.end(),
                             [](const ExpandedOccurrence& a, const ExpandedOccurrence& b) {
                                 return std::pair(a.First, a.Last) < std::pair(b.First, b.Last);
                             });
            EventOccurrence occurrence;
            occurrence.Name = QString::fromUtf8(icalcomponent_get_summary(event.Event));
            occurrence.Details = QString::fromUtf8(icalcomponent_get_description(event.Event));
            if (icalproperty* color = First(event.Event, ICAL_COLOR_PROPERTY)) {
                occurrence.Color = QString::fromUtf8(icalproperty_get_color(color));
            }
            occurrence.Uid = UidOf(event.Event);
            occurrence.Recurring = Recurs(event.Event);
            const bool overrides = First(event.Event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
            // Computed once, because every expanded date of an override names the same
            // RECURRENCE-ID.
            const QByteArray overrideKey =
                overrides ? OverrideKey(event.Event, header, series) : QByteArray();
            for (const ExpandedOccurrence& dates : expanded) {
                occurrence.First = dates.First;
                occurrence.Last = dates.Last;
                occurrence.AllDay = dates.Start.is_date != 0;
                occurrence.RecurrenceId = overrides ? overrideKey
                                          : occurrence.Recurring
                                              ? RecurrenceKey(dates.Start, series, occurrence.Uid)
                                              : QByteArray();
                occurrences.push_back(occurrence);
            }
        }
    }
    if (skipped != nullptr) {
        *skipped = left.join(QStringLiteral(", "));
    }
    return occurrences;
}

QByteArray PlannerDocument::Add(QDate first, QDate last, const EventFields& fields) {
    // An empty UID tells the caller that nothing was added.
    if (!first.isValid() || !last.isValid()) {
        return {};
    }
    if (last < first) {
        std::swap(first, last);
    }
    // iCalendar writes a year in four digits.
    if (first.year() < 1 || last.addDays(1).year() > 9999) {
        return {};
    }
    const NonFatalErrors nonFatal;
    const QByteArray uid = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(
        event,
        icalproperty_new_dtstamp(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
    icalcomponent_add_property(event, icalproperty_new_dtstart(DateOf(first)));
    icalcomponent_add_property(event, icalproperty_new_dtend(DateOf(last.addDays(1))));
    SetFields(event, fields);
    // SetFields wrote no SUMMARY for an empty name, so an empty one is added to keep the property
    // present.
    if (fields.Name.isEmpty()) {
        icalcomponent_add_property(event, icalproperty_new_summary(""));
    }
    // Copies only the vector of shared pointers, not the components, so documents copied earlier
    // still see the old list.
    auto data = std::make_shared<Data>(*data_);
    data->Calendars.front().Children.push_back(Share(event));
    data_ = std::move(data);
    return uid;
}

bool PlannerDocument::Edit(const EventOccurrence& occurrence, const EventFields& fields,
                           EditScope scope) {
    const NonFatalErrors nonFatal;
    auto data = std::make_shared<Data>(*data_);
    const std::optional<Series> series = FindSeries(data->Calendars, occurrence.Uid);
    if (!series) {
        return false;
    }
    std::vector<Component>& children = series->Home->Children;
    // The whole series, or a non-recurring event, gets the fields on every component of its UID.
    if (scope == EditScope::Series || occurrence.RecurrenceId.isEmpty()) {
        for (const size_t place : series->Places) {
            children[place] = WithFields(children[place], fields);
        }
    } else if (const std::optional<size_t> place = series->Override(occurrence.RecurrenceId)) {
        children[*place] = WithFields(children[*place], fields);
    } else if (const std::optional<ExpandedOccurrence> dates =
                   series->MasterOccurrence(occurrence)) {
        icalcomponent* master = series->At(*series->Master);
        const Component instance = Share(
            NewOverride(master, *dates, series->Starts.value(UidOf(master)), series->Header()));
        SetFields(instance.get(), fields);
        // Next to the series' other components.
        const auto after = static_cast<std::ptrdiff_t>(series->Places.back() + 1);
        children.insert(children.begin() + after, instance);
    } else {
        // Returning here drops the copied Data, so the document is left as it was.
        return false;
    }
    data_ = std::move(data);
    return true;
}

bool PlannerDocument::Delete(const EventOccurrence& occurrence, EditScope scope) {
    const NonFatalErrors nonFatal;
    auto data = std::make_shared<Data>(*data_);
    const std::optional<Series> series = FindSeries(data->Calendars, occurrence.Uid);
    if (!series) {
        return false;
    }
    std::vector<Component>& children = series->Home->Children;
    // Removes every component of the UID.
    if (scope == EditScope::Series || occurrence.RecurrenceId.isEmpty()) {
        Erase(children, series->Places);
        data_ = std::move(data);
        return true;
    }
    const std::optional<size_t> instance = series->Override(occurrence.RecurrenceId);
    // With a master, the occurrence is excluded through an EXDATE on a clone of the master. The
    // time comes from the override's RECURRENCE-ID if there is one, otherwise from the master's
    // expansion.
    if (series->Master) {
        icalcomponent* master = series->At(*series->Master);
        std::optional<icaltimetype> start;
        if (instance) {
            icalproperty* id = First(series->At(*instance), ICAL_RECURRENCEID_PROPERTY);
            start = ZonedTime(icalproperty_get_recurrenceid(id), id, series->Header());
        } else if (const std::optional<ExpandedOccurrence> dates =
                       series->MasterOccurrence(occurrence)) {
            start = dates->Start;
        } else {
            return false;
        }
        const icaltimetype seriesStart = series->Starts.value(UidOf(master));
        const Component excluded = Share(icalcomponent_new_clone(master));
        AddSeriesTime(excluded.get(), icalproperty_new_exdate(InSeriesForm(*start, &seriesStart)),
                      First(excluded.get(), ICAL_DTSTART_PROPERTY));
        children[*series->Master] = excluded;
    } else if (!instance) {
        return false;
    }
    // The master was replaced in its slot, not inserted, so the override's place is still correct.
    if (instance) {
        Erase(children, {*instance});
    }
    data_ = std::move(data);
    return true;
}

OpenedFile ReadCalendarFile(const QString& path, std::optional<DateSpan> shown) {
    OpenedFile opened;
    QFile file(path);
    // Refused before reading: a file of gigabytes would take the memory and then fail.
    if (file.size() > kLargestFileBytes) {
        opened.Error = QStringLiteral(
                           "Cannot open %1: it is larger than %2 MiB, more than a "
                           "calendar holds.")
                           .arg(path)
                           .arg(kLargestFileBytes / (1024 * 1024));
        return opened;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        opened.Error = QStringLiteral("Cannot open %1: %2.").arg(path, file.errorString());
        return opened;
    }
    // Reads at most one byte past the limit, so a file that grew after the size check is still
    // refused by Read.
    const QByteArray contents = file.read(kLargestFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        opened.Error = QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString());
        return opened;
    }
    ReadError error;
    opened.Document = PlannerDocument::Read(contents, error);
    // Occurrences are computed only when a span was asked for and reading succeeded.
    if (opened.Document && shown) {
        opened.Events = OpenedFile::Shown{*shown, {}, {}};
        opened.Events->Occurrences = opened.Document->Occurrences(
            *shown, QTimeZone::systemTimeZone(), &opened.Events->Skipped);
    }
    if (!opened.Document) {
        // A line of 0 means a problem with the whole file, such as its size, so no line is named.
        opened.Error = error.Line > 0
                           ? QStringLiteral("Cannot open %1: line %2: %3.")
                                 .arg(path)
                                 .arg(error.Line)
                                 .arg(error.Reason)
                           : QStringLiteral("Cannot open %1: %2.").arg(path, error.Reason);
    }
    return opened;
}
