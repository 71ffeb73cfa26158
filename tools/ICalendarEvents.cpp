#include "ICalendarEvents.h"

#include <libical/ical.h>

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "WrittenValues.h"

namespace {

// An RRULE that repeats more often than this before the year ends (every second since
// 1970, say) is refused rather than walked for minutes.
constexpr int kMostRuleSteps = 1'000'000;

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

struct ParserFree {
    void operator()(icalparser* parser) const { icalparser_free(parser); }
};
using ParserPtr = std::unique_ptr<icalparser, ParserFree>;

struct IteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorFree>;

// libical aborts on some malformed data unless told otherwise; the settings hold for one
// read and are restored afterwards.
class NonFatalErrors {
public:
    NonFatalErrors() {
        icalerror_set_errors_are_fatal(0);
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
    }
    ~NonFatalErrors() {
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, malformed_);
        icalerror_set_errors_are_fatal(fatal_);
    }
    NonFatalErrors(const NonFatalErrors&) = delete;
    NonFatalErrors& operator=(const NonFatalErrors&) = delete;

private:
    const int fatal_ = icalerror_get_errors_are_fatal();
    const icalerrorstate malformed_ = icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR);
};

struct LineError {
    int line = 0;
    QString reason;
};

// One content line, unfolded, and the line of the file it starts on.
struct ContentLine {
    int line = 0;
    QByteArray text;
};

// RFC 5545 folds long lines: a line starting with a space or a tab continues the one
// before. libical reads content lines, so the file is unfolded here, keeping where each
// starts. A fold may split a UTF-8 sequence, so text is checked once unfolded.
std::vector<ContentLine> Unfold(const QByteArray& contents, std::optional<LineError>& error) {
    std::vector<ContentLine> lines;
    QList<QByteArray> physical = contents.split('\n');
    if (!physical.isEmpty() && physical.constLast().isEmpty()) {
        physical.removeLast();
    }
    if (!physical.isEmpty() && physical.front().startsWith("\xEF\xBB\xBF")) {
        physical.front().remove(0, 3);
    }
    for (qsizetype i = 0; i < physical.size(); ++i) {
        QByteArray text = physical[i];
        if (text.endsWith('\r')) {
            text.chop(1);
        }
        const bool continues = !lines.empty() && (text.startsWith(' ') || text.startsWith('\t'));
        if (continues) {
            lines.back().text += text.mid(1);
        } else {
            lines.push_back({static_cast<int>(i + 1), text});
        }
    }
    for (const ContentLine& line : lines) {
        if (!IsUtf8(line.text)) {
            error = LineError{line.line, QStringLiteral("not UTF-8 text")};
            return {};
        }
        // libical reads C strings, which would end at the NUL and drop the rest unseen.
        if (line.text.contains('\0')) {
            error = LineError{line.line, QStringLiteral("a NUL byte inside the text")};
            return {};
        }
    }
    return lines;
}

bool Blank(const QByteArray& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// What libical made of the lines inside one component, kept by the order of the BEGIN
// lines, which is also the order of the parsed tree read depth first.
struct ComponentLines {
    int begin = 0;
    QByteArray beginText;
    // Where each kind of property first stands.
    std::map<icalproperty_kind, int> firstLine;
    std::vector<LineError> errors;

    int LineOf(icalproperty_kind kind) const {
        const auto found = firstLine.find(kind);
        return found != firstLine.end() ? found->second : begin;
    }
};

// libical marks what it cannot read with X-LIC-ERROR properties in the tree, but keeps no
// line numbers. A property line means the same in any component, so each one is read once
// more on its own, inside an empty calendar: what libical adds there is what the line added
// where it stands.
class LineReader {
public:
    LineReader() { Add("BEGIN:VCALENDAR"); }

    void Read(const ContentLine& line, ComponentLines& into) {
        QByteArray text = line.text;
        const ComponentPtr ended(icalparser_add_line(parser_.get(), text.data()));
        const ComponentPtr alone(Add("END:VCALENDAR"));
        Add("BEGIN:VCALENDAR");
        if (!alone) {
            return;
        }
        for (icalproperty* property =
                 icalcomponent_get_first_property(alone.get(), ICAL_ANY_PROPERTY);
             property != nullptr;
             property = icalcomponent_get_next_property(alone.get(), ICAL_ANY_PROPERTY)) {
            const icalproperty_kind kind = icalproperty_isa(property);
            if (kind != ICAL_XLICERROR_PROPERTY) {
                into.firstLine.emplace(kind, line.line);
                continue;
            }
            // An unknown property's name is all libical reports of it; it drops the line.
            const icalparameter* type =
                icalproperty_get_first_parameter(property, ICAL_XLICERRORTYPE_PARAMETER);
            if (type != nullptr &&
                icalparameter_get_xlicerrortype(type) == ICAL_XLICERRORTYPE_PROPERTYPARSEERROR) {
                continue;
            }
            into.errors.push_back(
                {line.line, QString::fromUtf8(icalproperty_get_xlicerror(property))});
        }
    }

private:
    icalcomponent* Add(const char* text) {
        QByteArray copy(text);
        return icalparser_add_line(parser_.get(), copy.data());
    }

    ParserPtr parser_{icalparser_new()};
};

// Whether libical reads a line as the start of a component. Asked outside every component,
// where libical would complain about an END on stderr; a parser of its own, inside a
// calendar, keeps that quiet.
bool Begins(const QByteArray& line) {
    const ParserPtr probe(icalparser_new());
    QByteArray calendar("BEGIN:VCALENDAR");
    QByteArray text = line;
    icalparser_add_line(probe.get(), calendar.data());
    // An END closes the calendar, which then is the caller's to free.
    const ComponentPtr ended(icalparser_add_line(probe.get(), text.data()));
    return icalparser_get_state(probe.get()) == ICALPARSER_BEGIN_COMP;
}

struct ParsedFile {
    std::vector<ComponentPtr> roots;
    std::vector<ComponentLines> components;
};

LineError Outside(const ContentLine& line) {
    return {line.line, QStringLiteral("outside BEGIN:VCALENDAR ... END:VCALENDAR")};
}

// Feeds libical the file line by line, following which component each line falls in.
std::optional<LineError> Parse(const std::vector<ContentLine>& lines, ParsedFile& parsed) {
    const ParserPtr parser(icalparser_new());
    LineReader reader;
    std::vector<size_t> open;
    for (const ContentLine& line : lines) {
        if (Blank(line.text)) {
            continue;
        }
        if (open.empty() && !Begins(line.text)) {
            return Outside(line);
        }
        QByteArray text = line.text;
        ComponentPtr finished(icalparser_add_line(parser.get(), text.data()));
        const icalparser_state state = icalparser_get_state(parser.get());
        if (state == ICALPARSER_BEGIN_COMP) {
            open.push_back(parsed.components.size());
            parsed.components.push_back({line.line, line.text, {}, {}});
        } else if (!open.empty() && (state == ICALPARSER_END_COMP || finished)) {
            open.pop_back();
            if (finished) {
                parsed.roots.push_back(std::move(finished));
            }
        } else if (!open.empty()) {
            reader.Read(line, parsed.components[open.back()]);
        } else {
            return Outside(line);
        }
    }
    if (!open.empty()) {
        const ComponentLines& unended = parsed.components[open.back()];
        return LineError{
            unended.begin,
            QStringLiteral("%1 has no END").arg(QString::fromUtf8(unended.beginText.trimmed()))};
    }
    if (parsed.roots.empty()) {
        return LineError{1, QStringLiteral("no BEGIN:VCALENDAR")};
    }
    return std::nullopt;
}

// The components the marks are read from, with the lines of each: every VEVENT and
// VTIMEZONE (and its rules) of every VCALENDAR. Anything else, and anything inside it, is
// skipped along with its errors.
struct Calendar {
    icalcomponent* component = nullptr;
    std::vector<std::pair<icalcomponent*, const ComponentLines*>> events;
};

bool Used(icalcomponent_kind parent, icalcomponent_kind kind) {
    switch (parent) {
        case ICAL_VCALENDAR_COMPONENT:
            return kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTIMEZONE_COMPONENT;
        case ICAL_VTIMEZONE_COMPONENT:
            return kind == ICAL_XSTANDARD_COMPONENT || kind == ICAL_XDAYLIGHT_COMPONENT;
        default:
            return false;
    }
}

// Walks a component's children depth first, counting components as the BEGIN lines did,
// and gathers the errors of those used.
void Walk(icalcomponent* component, bool used, const ParsedFile& parsed, size_t& index,
          Calendar& calendar, std::vector<LineError>& errors) {
    const ComponentLines& lines = parsed.components.at(index++);
    if (used) {
        errors.insert(errors.end(), lines.errors.begin(), lines.errors.end());
        if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT) {
            calendar.events.emplace_back(component, &lines);
        }
    }
    for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         child != nullptr;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        Walk(child, used && Used(icalcomponent_isa(component), icalcomponent_isa(child)), parsed,
             index, calendar, errors);
    }
}

std::optional<LineError> Calendars(const ParsedFile& parsed, std::vector<Calendar>& calendars) {
    std::vector<LineError> errors;
    size_t index = 0;
    for (const ComponentPtr& root : parsed.roots) {
        if (icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT) {
            const ComponentLines& lines = parsed.components.at(index);
            return LineError{lines.begin, QStringLiteral("%1 outside BEGIN:VCALENDAR")
                                              .arg(QString::fromUtf8(lines.beginText.trimmed()))};
        }
        calendars.push_back({root.get(), {}});
        Walk(root.get(), true, parsed, index, calendars.back(), errors);
    }
    if (errors.empty()) {
        return std::nullopt;
    }
    const LineError& first =
        *std::min_element(errors.begin(), errors.end(),
                          [](const LineError& a, const LineError& b) { return a.line < b.line; });
    return LineError{first.line, QStringLiteral("malformed iCalendar (%1)").arg(first.reason)};
}

// ---------------------------------------------------------------------------------------
// Events.

// The property's time in the zone its TZID names: the calendar's VTIMEZONE of that name,
// else libical's zone of that name from the system's zone data. Dates, UTC and floating
// times have no zone to find.
std::optional<icaltimetype> Zoned(icaltimetype time, icalproperty* property,
                                  icalcomponent* calendar, QString& error) {
    const icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (time.is_date || icaltime_is_utc(time) || tzid == nullptr) {
        return time;
    }
    const char* name = icalparameter_get_tzid(tzid);
    icaltimezone* zone = icalcomponent_get_timezone(calendar, name);
    if (zone == nullptr) {
        zone = icaltimezone_get_builtin_timezone(name);
    }
    if (zone == nullptr) {
        error = QStringLiteral("unknown time zone %1").arg(QString::fromUtf8(name));
        return std::nullopt;
    }
    return icaltime_set_timezone(&time, zone);
}

QDate DateOf(const icaltimetype& time) {
    return QDate(time.year, time.month, time.day);
}

// Whether two starts name the same occurrence: the same day where either is a date.
bool SameOccurrence(const icaltimetype& a, const icaltimetype& b) {
    if (a.is_date || b.is_date) {
        return DateOf(a) == DateOf(b);
    }
    return icaltime_compare(a, b) == 0;
}

// The local date and time of a time: a zone's are converted, floating ones stay as written.
QDateTime Local(const icaltimetype& time, const QTimeZone& local) {
    if (time.zone == nullptr) {
        return QDateTime(DateOf(time), QTime(time.hour, time.minute, time.second), local);
    }
    return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, time.zone), local);
}

struct Occurrence {
    icaltimetype start;
    icaltimetype end;
};

// The local dates an occurrence covers.
std::pair<QDate, QDate> LocalDates(const Occurrence& occurrence, const QTimeZone& local) {
    if (occurrence.start.is_date) {
        const QDate first = DateOf(occurrence.start);
        return {first, std::max(first, DateOf(occurrence.end).addDays(-1))};
    }
    const QDateTime start = Local(occurrence.start, local);
    const QDateTime end = Local(occurrence.end, local);
    QDate last = end.date();
    if (end > start && end.time() == QTime(0, 0)) {
        last = last.addDays(-1);
    }
    return {start.date(), std::max(start.date(), last)};
}

// What reading an event needs besides the event.
struct EventContext {
    icalcomponent* calendar;
    DateSpan shown;
    const QTimeZone& local;
    // The occurrences moved elsewhere (RECURRENCE-ID), by UID.
    const QHash<QByteArray, std::vector<icaltimetype>>& moved;
};

// One VEVENT's marks: one for each occurrence touching the days shown.
class EventReader {
public:
    EventReader(icalcomponent* event, const ComponentLines& lines, const EventContext& context)
        : event_(event), lines_(lines), context_(context) {}

    std::optional<LineError> Read(std::vector<FileEvent>& events) {
        if (icalcomponent_get_status(event_) == ICAL_STATUS_CANCELLED) {
            return std::nullopt;
        }
        FileEvent mark;
        mark.Name = QString::fromUtf8(icalcomponent_get_summary(event_));
        mark.Details = QString::fromUtf8(icalcomponent_get_description(event_));
        if (icalproperty* color = First(ICAL_COLOR_PROPERTY)) {
            const QString name = QString::fromUtf8(icalproperty_get_color(color));
            mark.Color = CssColor(name);
            if (!mark.Color) {
                Fail(ICAL_COLOR_PROPERTY, ColorRefused(name));
                return error_;
            }
        }
        icalproperty* dtstart = First(ICAL_DTSTART_PROPERTY);
        if (dtstart == nullptr) {
            return LineError{lines_.begin, QStringLiteral("an event without DTSTART")};
        }
        const std::optional<icaltimetype> start =
            Zoned(icalproperty_get_dtstart(dtstart), dtstart, ICAL_DTSTART_PROPERTY);
        std::vector<Occurrence> occurrences;
        if (!start || !Length(*start) || !Excluded() || !Occurrences(*start, occurrences)) {
            return error_;
        }
        // Occurrences named twice (DTSTART again as an RDATE) are marked once.
        std::set<std::pair<QDate, QDate>> marked;
        for (const Occurrence& occurrence : occurrences) {
            const auto [first, last] = LocalDates(occurrence, context_.local);
            if (context_.shown.Touches(first, last) && marked.emplace(first, last).second) {
                mark.First = first;
                mark.Last = last;
                events.push_back(mark);
            }
        }
        return std::nullopt;
    }

private:
    icalproperty* First(icalproperty_kind kind) const {
        return icalcomponent_get_first_property(event_, kind);
    }
    icalproperty* Next(icalproperty_kind kind) const {
        return icalcomponent_get_next_property(event_, kind);
    }

    bool Fail(icalproperty_kind kind, const QString& reason) {
        error_ = LineError{lines_.LineOf(kind), reason};
        return false;
    }

    std::optional<icaltimetype> Zoned(icaltimetype time, icalproperty* property,
                                      icalproperty_kind kind) {
        QString reason;
        const std::optional<icaltimetype> zoned =
            ::Zoned(time, property, context_.calendar, reason);
        if (!zoned) {
            Fail(kind, reason);
        }
        return zoned;
    }

    // Each occurrence lasts as long as the first: DTEND - DTSTART, or DURATION, or one day
    // for a date and no time for a date-time.
    bool Length(const icaltimetype& start) {
        icalproperty* dtend = First(ICAL_DTEND_PROPERTY);
        icalproperty* duration = First(ICAL_DURATION_PROPERTY);
        length_ = icaldurationtype_null_duration();
        if (dtend != nullptr && duration != nullptr) {
            return Fail(ICAL_DURATION_PROPERTY,
                        QStringLiteral("an event has DTEND or DURATION, not both"));
        }
        if (duration != nullptr) {
            length_ = icalproperty_get_duration(duration);
            return !length_.is_neg ||
                   Fail(ICAL_DURATION_PROPERTY, QStringLiteral("a negative DURATION"));
        }
        if (dtend == nullptr) {
            length_.days = start.is_date ? 1 : 0;
            return true;
        }
        const std::optional<icaltimetype> end =
            Zoned(icalproperty_get_dtend(dtend), dtend, ICAL_DTEND_PROPERTY);
        if (!end) {
            return false;
        }
        if (end->is_date != start.is_date) {
            return Fail(ICAL_DTEND_PROPERTY,
                        QStringLiteral("DTEND and DTSTART differ: one is a date, the other a "
                                       "date and time"));
        }
        if (icaltime_compare(*end, start) < 0) {
            return Fail(ICAL_DTEND_PROPERTY, QStringLiteral("DTEND before DTSTART"));
        }
        length_ = icaltime_subtract(*end, start);
        return true;
    }

    // The starts removed: the EXDATEs, and for a recurring event the occurrences that other
    // events of its UID move elsewhere with a RECURRENCE-ID.
    bool Excluded() {
        if (First(ICAL_RECURRENCEID_PROPERTY) == nullptr) {
            excluded_ = context_.moved.value(icalcomponent_get_uid(event_));
        }
        for (icalproperty* exdate = First(ICAL_EXDATE_PROPERTY); exdate != nullptr;
             exdate = Next(ICAL_EXDATE_PROPERTY)) {
            const std::optional<icaltimetype> time =
                Zoned(icalproperty_get_exdate(exdate), exdate, ICAL_EXDATE_PROPERTY);
            if (!time) {
                return false;
            }
            excluded_.push_back(*time);
        }
        return true;
    }

    // DTSTART, the RRULEs' occurrences up to the last day shown and the RDATEs; an RDATE
    // PERIOD keeps its own end.
    bool Occurrences(const icaltimetype& start, std::vector<Occurrence>& occurrences) {
        Add(start, occurrences);
        for (icalproperty* rrule = First(ICAL_RRULE_PROPERTY); rrule != nullptr;
             rrule = Next(ICAL_RRULE_PROPERTY)) {
            if (!Repeat(icalproperty_get_rrule(rrule), start, occurrences)) {
                return false;
            }
        }
        for (icalproperty* rdate = First(ICAL_RDATE_PROPERTY); rdate != nullptr;
             rdate = Next(ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
            if (!icaltime_is_null_time(value.time)) {
                const std::optional<icaltimetype> time =
                    Zoned(value.time, rdate, ICAL_RDATE_PROPERTY);
                if (!time) {
                    return false;
                }
                Add(*time, occurrences);
                continue;
            }
            const std::optional<icaltimetype> time =
                Zoned(value.period.start, rdate, ICAL_RDATE_PROPERTY);
            if (!time) {
                return false;
            }
            const std::optional<icaltimetype> end =
                icaltime_is_null_time(value.period.end)
                    ? std::optional(icaltime_add(*time, value.period.duration))
                    : Zoned(value.period.end, rdate, ICAL_RDATE_PROPERTY);
            if (!end) {
                return false;
            }
            Add(*time, occurrences, end);
        }
        return true;
    }

    void Add(const icaltimetype& start, std::vector<Occurrence>& occurrences,
             std::optional<icaltimetype> end = std::nullopt) {
        if (std::none_of(excluded_.begin(), excluded_.end(),
                         [&](const icaltimetype& time) { return SameOccurrence(start, time); })) {
            occurrences.push_back({start, end.value_or(icaltime_add(start, length_))});
        }
    }

    bool Repeat(const icalrecurrencetype& rule, const icaltimetype& start,
                std::vector<Occurrence>& occurrences) {
        const IteratorPtr iterator(icalrecur_iterator_new(rule, start));
        if (!iterator) {
            return Fail(ICAL_RRULE_PROPERTY, QStringLiteral("an RRULE libical cannot expand"));
        }
        // Occurrences starting a day after the last day shown touch the days shown in no
        // zone, nor do those ending long before them.
        const QDate after = context_.shown.Last.addDays(2);
        const QDate before =
            context_.shown.First.addDays(-(icaldurationtype_as_int(length_) / 86400 + 2));
        for (int step = 0;; ++step) {
            const icaltimetype next = icalrecur_iterator_next(iterator.get());
            if (icaltime_is_null_time(next) || DateOf(next) > after) {
                return true;
            }
            if (step == kMostRuleSteps) {
                return Fail(ICAL_RRULE_PROPERTY,
                            QStringLiteral("an RRULE repeating more than %1 times before %2 ends")
                                .arg(kMostRuleSteps)
                                .arg(context_.shown.Last.year()));
            }
            if (DateOf(next) >= before) {
                Add(next, occurrences);
            }
        }
    }

    icalcomponent* event_;
    const ComponentLines& lines_;
    const EventContext& context_;
    icaldurationtype length_{};
    std::vector<icaltimetype> excluded_;
    std::optional<LineError> error_;
};

}  // namespace

FileEvents ReadICalendar(const QByteArray& contents, DateSpan shown, const QTimeZone& local) {
    const NonFatalErrors nonFatal;
    FileEvents read;
    const auto failed = [&read](const LineError& error) {
        read.Error = error.reason;
        read.ErrorLine = error.line;
        return read;
    };
    std::optional<LineError> error;
    const std::vector<ContentLine> lines = Unfold(contents, error);
    ParsedFile parsed;
    std::vector<Calendar> calendars;
    if (error || (error = Parse(lines, parsed)) || (error = Calendars(parsed, calendars))) {
        return failed(*error);
    }
    for (const Calendar& calendar : calendars) {
        QHash<QByteArray, std::vector<icaltimetype>> moved;
        for (const auto& [event, lines] : calendar.events) {
            icalproperty* recurrenceId =
                icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
            if (recurrenceId == nullptr) {
                continue;
            }
            QString reason;
            const std::optional<icaltimetype> time =
                Zoned(icalproperty_get_recurrenceid(recurrenceId), recurrenceId, calendar.component,
                      reason);
            if (!time) {
                return failed({lines->LineOf(ICAL_RECURRENCEID_PROPERTY), reason});
            }
            moved[icalcomponent_get_uid(event)].push_back(*time);
        }
        const EventContext context{calendar.component, shown, local, moved};
        for (const auto& [event, lines] : calendar.events) {
            if ((error = EventReader(event, *lines, context).Read(read.Events))) {
                return failed(*error);
            }
        }
    }
    return read;
}
