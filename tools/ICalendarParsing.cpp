#include "ICalendarParsing.h"

#include <QDateTime>
#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

#include "WrittenValues.h"

namespace {

// An RRULE that repeats more often than this before the days shown end (every second since
// 1970, say) is refused rather than walked for minutes.
constexpr int kMostRuleSteps = 1'000'000;

struct ParserFree {
    void operator()(icalparser* parser) const { icalparser_free(parser); }
};
using ParserPtr = std::unique_ptr<icalparser, ParserFree>;

struct IteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorFree>;

// RFC 5545 folds long lines: a line starting with a space or a tab continues the one
// before. libical reads content lines, so the file is unfolded here, keeping where each
// starts. A fold may split a UTF-8 sequence, so text is checked once unfolded.
std::vector<ContentLine> Unfold(const QByteArray& contents, std::optional<LineError>& error) {
    std::vector<ContentLine> lines;
    const QByteArrayView all = QByteArrayView(contents).startsWith("\xEF\xBB\xBF")
                                   ? QByteArrayView(contents).sliced(3)
                                   : QByteArrayView(contents);
    int number = 0;
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = all.indexOf('\n', start);
        const qsizetype next = end < 0 ? all.size() : end + 1;
        end = end < 0 ? all.size() : end;
        QByteArrayView text = all.sliced(start, end - start);
        if (text.endsWith('\r')) {
            text.chop(1);
        }
        ++number;
        start = next;
        if (!lines.empty() && (text.startsWith(' ') || text.startsWith('\t'))) {
            lines.back().text += text.sliced(1);
        } else {
            lines.push_back({number, text.toByteArray()});
        }
    }
    // A whole file of UTF-8 stays UTF-8 however its lines are unfolded; only a file that is
    // not (a fold may split a character) is checked line by line.
    const bool utf8 = IsUtf8(contents);
    if (utf8 && !contents.contains('\0')) {
        return lines;
    }
    for (const ContentLine& line : lines) {
        if (!utf8 && !IsUtf8(line.text)) {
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

// The name a content line starts with: before its parameters or its value.
QString NameOf(const QByteArray& text) {
    qsizetype end = 0;
    while (end < text.size() && text[end] != ';' && text[end] != ':') {
        ++end;
    }
    return QString::fromUtf8(text.left(end)).trimmed();
}

// libical marks what it cannot read with X-LIC-ERROR properties in the tree, but keeps no
// line numbers. A property line means the same in any component, so each one is read once
// more on its own, inside an empty calendar: what libical adds there is what the line added
// where it stands.
class LineReader {
public:
    LineReader() { Add("BEGIN:VCALENDAR"); }

    // Hands each property libical makes of the line to `each`.
    template <typename Each>
    void Read(const ContentLine& line, Each each) {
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
            each(property);
        }
    }

private:
    icalcomponent* Add(const char* text) {
        QByteArray copy(text);
        return icalparser_add_line(parser_.get(), copy.data());
    }

    ParserPtr parser_{icalparser_new()};
};

// The errors of a component's lines, and the lines libical drops.
void NoteErrors(ComponentLines& lines) {
    LineReader reader;
    for (const ContentLine& line : lines.Properties) {
        reader.Read(line, [&](icalproperty* property) {
            if (icalproperty_isa(property) != ICAL_XLICERROR_PROPERTY) {
                return;
            }
            // An unknown property's name is all libical reports of it; it drops the line.
            const icalparameter* type =
                icalproperty_get_first_parameter(property, ICAL_XLICERRORTYPE_PARAMETER);
            if (type != nullptr &&
                icalparameter_get_xlicerrortype(type) == ICAL_XLICERRORTYPE_PROPERTYPARSEERROR) {
                lines.Dropped.push_back(
                    {line.line, QStringLiteral("%1: a property libical does not know, which "
                                               "saving would drop")
                                    .arg(NameOf(line.text))});
                return;
            }
            lines.Errors.push_back(
                {line.line, QString::fromUtf8(icalproperty_get_xlicerror(property))});
        });
    }
}

// Reading every line a second time doubled the time to open a file, so only components
// whose tree holds an X-LIC-ERROR are read again, for their errors' lines. The tree read
// depth first meets the components in the order of their BEGIN lines.
void NoteErrors(icalcomponent* component, ParsedICalendar& parsed, size_t& index) {
    ComponentLines& lines = parsed.Components.at(index++);
    if (icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY) != nullptr) {
        NoteErrors(lines);
    }
    for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         child != nullptr;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        NoteErrors(child, parsed, index);
    }
}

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

LineError Outside(const ContentLine& line) {
    return {line.line, QStringLiteral("outside BEGIN:VCALENDAR ... END:VCALENDAR")};
}

// Feeds libical the file line by line, following which component each line falls in.
std::optional<LineError> Parse(std::vector<ContentLine>& lines, ParsedICalendar& parsed) {
    const ParserPtr parser(icalparser_new());
    std::vector<char> buffer;
    std::vector<size_t> open;
    for (ContentLine& line : lines) {
        if (Blank(line.text)) {
            continue;
        }
        if (open.empty() && !Begins(line.text)) {
            return Outside(line);
        }
        // libical takes a line it may write into; the line is kept as read for messages.
        buffer.assign(line.text.begin(), line.text.end());
        buffer.push_back('\0');
        ComponentPtr finished(icalparser_add_line(parser.get(), buffer.data()));
        const icalparser_state state = icalparser_get_state(parser.get());
        if (state == ICALPARSER_BEGIN_COMP) {
            open.push_back(parsed.Components.size());
            parsed.Components.push_back({line.line, line.text, {}, {}, {}});
        } else if (!open.empty() && (state == ICALPARSER_END_COMP || finished)) {
            open.pop_back();
            if (finished) {
                parsed.Roots.push_back(std::move(finished));
            }
        } else if (!open.empty()) {
            parsed.Components[open.back()].Properties.push_back(std::move(line));
        } else {
            return Outside(line);
        }
    }
    if (!open.empty()) {
        const ComponentLines& unended = parsed.Components[open.back()];
        return LineError{
            unended.Begin,
            QStringLiteral("%1 has no END").arg(QString::fromUtf8(unended.BeginText.trimmed()))};
    }
    if (parsed.Roots.empty()) {
        return LineError{1, QStringLiteral("no BEGIN:VCALENDAR")};
    }
    size_t index = 0;
    for (const ComponentPtr& root : parsed.Roots) {
        NoteErrors(root.get(), parsed, index);
    }
    return std::nullopt;
}

// The components the events are read from: every VEVENT and VTIMEZONE (and its rules) of
// every VCALENDAR.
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

// Whether libical writes a component back: it keeps one of a kind it does not know (VFOO,
// X-FOO) in the tree, but writes neither it nor anything inside it.
bool Written(icalcomponent_kind kind) {
    return kind != ICAL_NO_COMPONENT && kind != ICAL_X_COMPONENT &&
           kind != ICAL_XLICINVALID_COMPONENT;
}

// Walks a component's children depth first, counting components as the BEGIN lines did,
// and gathers the errors asked for.
void Walk(icalcomponent* component, bool used, const ParsedICalendar& parsed, ErrorsOf wanted,
          size_t& index, CalendarEvents& calendar, std::vector<LineError>& errors) {
    const ComponentLines& lines = parsed.Components.at(index++);
    const icalcomponent_kind kind = icalcomponent_isa(component);
    if (used || wanted == ErrorsOf::Everything) {
        for (const LineError& error : lines.Errors) {
            errors.push_back(
                {error.Line, QStringLiteral("malformed iCalendar (%1)").arg(error.Reason)});
        }
    }
    if (wanted == ErrorsOf::Everything) {
        errors.insert(errors.end(), lines.Dropped.begin(), lines.Dropped.end());
        if (!Written(kind)) {
            errors.push_back({lines.Begin, QStringLiteral("%1: a component libical does not "
                                                          "know, which saving would drop")
                                               .arg(QString::fromUtf8(lines.BeginText.trimmed()))});
        }
    }
    if (used && kind == ICAL_VEVENT_COMPONENT) {
        calendar.Events.push_back({component, &lines});
    }
    for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         child != nullptr;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        Walk(child, used && Used(kind, icalcomponent_isa(child)), parsed, wanted, index, calendar,
             errors);
    }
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

// The local dates an occurrence covers.
std::pair<QDate, QDate> LocalDates(const icaltimetype& start, const icaltimetype& end,
                                   const QTimeZone& local) {
    if (start.is_date) {
        const QDate first = DateOf(start);
        return {first, std::max(first, DateOf(end).addDays(-1))};
    }
    const QDateTime from = Local(start, local);
    const QDateTime to = Local(end, local);
    QDate last = to.date();
    if (to > from && to.time() == QTime(0, 0)) {
        last = last.addDays(-1);
    }
    return {from.date(), std::max(from.date(), last)};
}

int LineOf(const EventSource& event, icalproperty_kind kind) {
    return event.Lines != nullptr ? event.Lines->LineOf(kind) : 0;
}

// One VEVENT's occurrences touching the days shown, or with none shown, only the errors.
class EventReader {
public:
    EventReader(const EventSource& event, const EventContext& context, const DateSpan* shown)
        : source_(event), event_(event.Event), context_(context), shown_(shown) {}

    std::optional<LineError> Read(const QTimeZone& local,
                                  std::vector<ExpandedOccurrence>& occurrences) {
        if (Cancelled(event_)) {
            return std::nullopt;
        }
        icalproperty* dtstart = First(ICAL_DTSTART_PROPERTY);
        if (dtstart == nullptr) {
            return LineError{source_.Lines != nullptr ? source_.Lines->Begin : 0,
                             QStringLiteral("an event without DTSTART")};
        }
        const std::optional<icaltimetype> start =
            Zoned(icalproperty_get_dtstart(dtstart), dtstart, ICAL_DTSTART_PROPERTY);
        std::vector<ExpandedOccurrence> all;
        if (!start || !Length(*start) || !Excluded() || !Occurrences(*start, all)) {
            return error_;
        }
        if (shown_ == nullptr) {
            return std::nullopt;
        }
        // Occurrences named twice (DTSTART again as an RDATE) count once.
        std::set<std::pair<QDate, QDate>> marked;
        for (ExpandedOccurrence& occurrence : all) {
            std::tie(occurrence.First, occurrence.Last) =
                LocalDates(occurrence.Start, occurrence.End, local);
            if (shown_->Touches(occurrence.First, occurrence.Last) &&
                marked.emplace(occurrence.First, occurrence.Last).second) {
                occurrences.push_back(occurrence);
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
        error_ = LineError{LineOf(source_, kind), reason};
        return false;
    }

    std::optional<icaltimetype> Zoned(icaltimetype time, icalproperty* property,
                                      icalproperty_kind kind) {
        QString reason;
        const std::optional<icaltimetype> zoned =
            ::Zoned(time, property, context_.Calendar, reason);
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
            excluded_ = context_.Moved.value(icalcomponent_get_uid(event_));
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
    bool Occurrences(const icaltimetype& start, std::vector<ExpandedOccurrence>& occurrences) {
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

    void Add(const icaltimetype& start, std::vector<ExpandedOccurrence>& occurrences,
             std::optional<icaltimetype> end = std::nullopt) {
        if (std::none_of(excluded_.begin(), excluded_.end(),
                         [&](const icaltimetype& time) { return SameOccurrence(start, time); })) {
            occurrences.push_back({{}, {}, start, end.value_or(icaltime_add(start, length_))});
        }
    }

    bool Repeat(const icalrecurrencetype& rule, const icaltimetype& start,
                std::vector<ExpandedOccurrence>& occurrences) {
        const IteratorPtr iterator(icalrecur_iterator_new(rule, start));
        if (!iterator) {
            return Fail(ICAL_RRULE_PROPERTY, QStringLiteral("an RRULE libical cannot expand"));
        }
        if (shown_ == nullptr) {
            return true;
        }
        // Occurrences starting a day after the last day shown touch the days shown in no
        // zone, nor do those ending long before them.
        const QDate after = shown_->Last.addDays(2);
        const QDate before = shown_->First.addDays(-(icaldurationtype_as_int(length_) / 86400 + 2));
        for (int step = 0;; ++step) {
            const icaltimetype next = icalrecur_iterator_next(iterator.get());
            if (icaltime_is_null_time(next) || DateOf(next) > after) {
                return true;
            }
            if (step == kMostRuleSteps) {
                return Fail(ICAL_RRULE_PROPERTY,
                            QStringLiteral("an RRULE repeating more than %1 times before %2 ends")
                                .arg(kMostRuleSteps)
                                .arg(shown_->Last.year()));
            }
            if (DateOf(next) >= before) {
                Add(next, occurrences);
            }
        }
    }

    const EventSource& source_;
    icalcomponent* event_;
    const EventContext& context_;
    const DateSpan* shown_;
    icaldurationtype length_{};
    std::vector<icaltimetype> excluded_;
    std::optional<LineError> error_;
};

}  // namespace

int ComponentLines::LineOf(icalproperty_kind kind) const {
    LineReader reader;
    for (const ContentLine& line : Properties) {
        bool found = false;
        reader.Read(line, [&](icalproperty* property) {
            found = found || icalproperty_isa(property) == kind;
        });
        if (found) {
            return line.line;
        }
    }
    return Begin;
}

namespace {

struct ErrorSettings {
    std::mutex Lock;
    int Holders = 0;
    int Fatal = 0;
    icalerrorstate Malformed = ICAL_ERROR_DEFAULT;
};

ErrorSettings& Settings() {
    static ErrorSettings settings;
    return settings;
}

}  // namespace

NonFatalErrors::NonFatalErrors() {
    ErrorSettings& settings = Settings();
    const std::lock_guard<std::mutex> lock(settings.Lock);
    if (settings.Holders++ == 0) {
        settings.Fatal = icalerror_get_errors_are_fatal();
        settings.Malformed = icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR);
        icalerror_set_errors_are_fatal(0);
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
    }
}

NonFatalErrors::~NonFatalErrors() {
    ErrorSettings& settings = Settings();
    const std::lock_guard<std::mutex> lock(settings.Lock);
    if (--settings.Holders == 0) {
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, settings.Malformed);
        icalerror_set_errors_are_fatal(settings.Fatal);
    }
}

std::optional<LineError> ParseICalendar(const QByteArray& contents, ParsedICalendar& parsed) {
    std::optional<LineError> error;
    std::vector<ContentLine> lines = Unfold(contents, error);
    if (error) {
        return error;
    }
    return Parse(lines, parsed);
}

std::optional<LineError> Calendars(const ParsedICalendar& parsed, ErrorsOf wanted,
                                   std::vector<CalendarEvents>& calendars) {
    std::vector<LineError> errors;
    size_t index = 0;
    for (const ComponentPtr& root : parsed.Roots) {
        if (icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT) {
            const ComponentLines& lines = parsed.Components.at(index);
            return LineError{lines.Begin, QStringLiteral("%1 outside BEGIN:VCALENDAR")
                                              .arg(QString::fromUtf8(lines.BeginText.trimmed()))};
        }
        calendars.push_back({root.get(), {}});
        Walk(root.get(), true, parsed, wanted, index, calendars.back(), errors);
    }
    if (errors.empty()) {
        return std::nullopt;
    }
    return *std::min_element(
        errors.begin(), errors.end(),
        [](const LineError& a, const LineError& b) { return a.Line < b.Line; });
}

std::optional<LineError> Moved(icalcomponent* calendar, const std::vector<EventSource>& events,
                               MovedOccurrences& moved) {
    for (const EventSource& event : events) {
        icalproperty* recurrenceId =
            icalcomponent_get_first_property(event.Event, ICAL_RECURRENCEID_PROPERTY);
        if (recurrenceId == nullptr) {
            continue;
        }
        QString reason;
        const std::optional<icaltimetype> time =
            Zoned(icalproperty_get_recurrenceid(recurrenceId), recurrenceId, calendar, reason);
        if (!time) {
            return LineError{LineOf(event, ICAL_RECURRENCEID_PROPERTY), reason};
        }
        moved[icalcomponent_get_uid(event.Event)].push_back(*time);
    }
    return std::nullopt;
}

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

bool Cancelled(icalcomponent* event) {
    return icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
}

std::optional<LineError> EventColor(const EventSource& event, std::optional<TColor>& color) {
    color.reset();
    icalproperty* property = icalcomponent_get_first_property(event.Event, ICAL_COLOR_PROPERTY);
    if (property == nullptr) {
        return std::nullopt;
    }
    const QString name = QString::fromUtf8(icalproperty_get_color(property));
    color = CssColor(name);
    if (!color) {
        return LineError{LineOf(event, ICAL_COLOR_PROPERTY), ColorRefused(name)};
    }
    return std::nullopt;
}

std::optional<LineError> ExpandEvent(const EventSource& event, const EventContext& context,
                                     DateSpan shown, const QTimeZone& local,
                                     std::vector<ExpandedOccurrence>& occurrences) {
    return EventReader(event, context, &shown).Read(local, occurrences);
}

std::optional<LineError> CheckEvent(const EventSource& event, const EventContext& context) {
    std::vector<ExpandedOccurrence> none;
    return EventReader(event, context, nullptr).Read(QTimeZone::utc(), none);
}
