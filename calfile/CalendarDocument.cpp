#include "CalendarDocument.h"

#include <QHash>
#include <QUuid>
#include <algorithm>
#include <utility>

#include "ContentLines.h"
#include "EventValues.h"

namespace {

const QByteArray kEmptyCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//yearcal//yearcal-planner//EN\r\n"
    "END:VCALENDAR\r\n";

// One VEVENT of a VCALENDAR: its bytes (in the text read, or its own once edited) and its
// values. Never changed once made: an edit makes a new one of the same place.
struct Event {
    quint64 Place = 0;
    int Calendar = 0;
    QByteArray Source;
    qsizetype Begin = 0;
    qsizetype End = 0;
    // The file's line of its BEGIN; 0 for text written anew.
    int Line = 0;
    EventValues Values;

    QByteArrayView Bytes() const { return QByteArrayView(Source).sliced(Begin, End - Begin); }
};
using EventPtr = std::shared_ptr<const Event>;

// A run of the text: an event, or bytes no edit touches (the VCALENDAR's own lines, its
// other components, blank lines, text outside every calendar).
struct Piece {
    QByteArray Source;
    qsizetype Begin = 0;
    qsizetype End = 0;
    EventPtr Event;
    // The calendar it lies in, -1 outside; the END:VCALENDAR line closes it.
    int Calendar = -1;
    bool ClosesCalendar = false;

    QByteArrayView Bytes() const {
        return Event ? Event->Bytes() : QByteArrayView(Source).sliced(Begin, End - Begin);
    }
};

QString Text(QByteArrayView bytes) {
    return QString::fromUtf8(bytes);
}

// The value of a content line, from its unfolded text.
QByteArrayView ValueOf(QByteArrayView unfolded) {
    return unfolded.sliced(std::min(ValueStart(unfolded), unfolded.size()));
}

// An event's content lines and what each is: its own properties are at depth 1.
struct EventLine {
    QByteArrayView Raw;
    QByteArray Unfolded;
    QByteArray Name;
    int Depth = 0;
    int Line = 0;
};

// An END closes the component of its name and any left open inside it, as the file's
// structure is read; one that closes nothing stands at depth -1, neither a property nor a
// component's end.
std::vector<EventLine> LinesOf(QByteArrayView bytes, int firstLine) {
    std::vector<EventLine> lines;
    std::vector<QByteArray> open;
    for (const ContentLine& line : SplitContentLines(bytes)) {
        EventLine entry;
        entry.Raw = bytes.sliced(line.Begin, line.End - line.Begin);
        entry.Unfolded = Unfolded(entry.Raw);
        entry.Name = NameOf(entry.Unfolded);
        entry.Line = firstLine > 0 ? firstLine + line.Line - 1 : 0;
        entry.Depth = static_cast<int>(open.size());
        if (entry.Name == "BEGIN") {
            open.push_back(ValueOf(entry.Unfolded).trimmed().toByteArray().toUpper());
        } else if (entry.Name == "END") {
            const QByteArray name = ValueOf(entry.Unfolded).trimmed().toByteArray().toUpper();
            const auto match = std::find(open.rbegin(), open.rend(), name);
            if (match == open.rend()) {
                entry.Depth = -1;
            } else {
                open.resize(static_cast<size_t>(open.rend() - match) - 1);
                entry.Depth = static_cast<int>(open.size());
            }
        }
        lines.push_back(std::move(entry));
    }
    return lines;
}

QByteArray TimeText(const icaltimetype& time) {
    char* owned = icaltime_as_ical_string_r(time);
    QByteArray text(owned);
    icalmemory_free_buffer(owned);
    return text;
}

// A start in the form of its series' DTSTART (a date, or a time in DTSTART's zone): how a
// RECURRENCE-ID or EXDATE of the series names it.
icaltimetype InSeriesForm(icaltimetype time, const icaltimetype& series) {
    if (series.is_date) {
        time.is_date = 1;
        time.hour = time.minute = time.second = 0;
        time.zone = nullptr;
    } else if (!time.is_date && series.zone != nullptr && time.zone != nullptr) {
        time = icaltime_convert_to_zone(time, const_cast<icaltimezone*>(series.zone));
    }
    return time;
}

// A text value as libical escapes it (backslash, comma, semicolon, line breaks).
QByteArray EscapedText(const QString& value) {
    icalproperty* property = icalproperty_new_summary(value.toUtf8().constData());
    char* owned = icalproperty_get_value_as_string_r(property);
    QByteArray text(owned);
    icalmemory_free_buffer(owned);
    icalproperty_free(property);
    return text;
}

bool IsShownProperty(const QByteArray& name) {
    static const QByteArray kShown[] = {"DTSTART", "DTEND",  "DURATION", "RRULE",
                                        "RDATE",   "EXDATE", "SUMMARY",  "DESCRIPTION",
                                        "COLOR",   "UID",    "STATUS",   "RECURRENCE-ID"};
    return std::find(std::begin(kShown), std::end(kShown), name) != std::end(kShown);
}

// Makes an event's text into an Event: libical reads its values.
EventPtr MakeEvent(quint64 place, int calendar, QByteArray source, qsizetype begin, qsizetype end,
                   int line, const std::shared_ptr<const CalendarZones>& zones) {
    auto event = std::make_shared<Event>();
    event->Place = place;
    event->Calendar = calendar;
    event->Source = std::move(source);
    event->Begin = begin;
    event->End = end;
    event->Line = line;
    // libical reads the properties the calendar shows; the rest (attendees, alarms, X-
    // properties) is text to keep, and parsing it would only cost time.
    QByteArray text = "BEGIN:VEVENT\n";
    std::vector<PropertyLine> properties;
    for (const EventLine& entry : LinesOf(event->Bytes(), line)) {
        if (entry.Depth != 1 || !IsShownProperty(entry.Name)) {
            continue;
        }
        text += entry.Unfolded + '\n';
        properties.push_back(
            {entry.Name, entry.Line, !ValueOf(entry.Unfolded).trimmed().isEmpty()});
    }
    text += "END:VEVENT\n";
    const ComponentPtr component = ParseComponent(text);
    if (!component || icalcomponent_isa(component.get()) != ICAL_VEVENT_COMPONENT) {
        event->Values.Zones = zones;
        event->Values.Unshown = QStringLiteral("libical cannot read it");
        event->Values.UnshownLine = line;
    } else {
        event->Values = ReadEventValues(component.get(), properties, line, zones);
    }
    return event;
}

QString EventName(const Event& event) {
    return event.Values.Name.isEmpty() ? QStringLiteral("an event")
                                       : QStringLiteral("the event \"%1\"").arg(event.Values.Name);
}

// What the structure of a text gives: its pieces, the events among them (with the line
// of their BEGIN), each calendar's VTIMEZONEs as text, and what is kept unread.
struct Structure {
    std::vector<Piece> Pieces;
    std::vector<std::pair<size_t, int>> Events;
    std::vector<QByteArray> ZoneTexts;
    std::vector<CalendarProblem> Warnings;
};

// Reads a text's structure in one pass over its lines, with a stack of the components open
// (never a recursion over their nesting).
class StructureReader {
public:
    StructureReader(const QByteArray& contents, Structure& out) : contents_(contents), out_(out) {}

    std::optional<CalendarProblem> Read() {
        const qsizetype bom = contents_.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        for (const ContentLine& line : SplitContentLines(QByteArrayView(contents_).sliced(bom))) {
            const ContentLine at{line.Begin + bom, line.End + bom, line.Line};
            const QByteArray unfolded =
                Unfolded(QByteArrayView(contents_).sliced(at.Begin, at.End - at.Begin));
            if (unfolded.trimmed().isEmpty()) {
                continue;
            }
            const QByteArray name = NameOf(unfolded);
            const QByteArray value = ValueOf(unfolded).trimmed().toByteArray().toUpper();
            if (name == "BEGIN") {
                if (open_.size() >= static_cast<size_t>(kDeepestNesting)) {
                    return CalendarProblem{at.Line,
                                           QStringLiteral("components are nested more than %1 "
                                                          "deep: this is not a calendar file")
                                               .arg(kDeepestNesting)};
                }
                Begin(at, value);
                Collect(unfolded);
            } else if (name == "END") {
                End(at, value, unfolded);
            } else {
                if (open_.empty()) {
                    out_.Warnings.push_back(
                        {at.Line, QStringLiteral("text outside BEGIN:VCALENDAR … END:VCALENDAR "
                                                 "is kept, not read")});
                }
                Collect(unfolded);
            }
        }
        if (!open_.empty()) {
            const Open& last = open_.front();
            return CalendarProblem{
                last.Line, QStringLiteral("the file ends inside BEGIN:%1 of this line: it seems "
                                          "cut off")
                               .arg(Text(last.Name))};
        }
        if (calendars_ == 0) {
            return CalendarProblem{1, QStringLiteral("there is no BEGIN:VCALENDAR: this is not "
                                                     "a calendar file")};
        }
        Flush(contents_.size(), -1);
        return std::nullopt;
    }

private:
    struct Open {
        QByteArray Name;
        int Line = 0;
    };

    // Whether the components open are a zone and its parts: only those are read for zones,
    // so that libical never meets other components (or their ENDs) there.
    bool ZoneParts(size_t count) const {
        return std::all_of(open_.begin() + 1, open_.begin() + static_cast<std::ptrdiff_t>(count),
                           [](const Open& open) {
                               return open.Name == "VTIMEZONE" || open.Name == "STANDARD" ||
                                      open.Name == "DAYLIGHT";
                           });
    }

    // Directly inside a VCALENDAR: where its events and zones stand.
    bool InCalendar() const { return open_.size() == 1 && calendar_ >= 0; }

    // The lines of a VTIMEZONE are read again for the calendar's zones.
    void Collect(const QByteArray& unfolded) {
        if (inZone_ && ZoneParts(open_.size())) {
            out_.ZoneTexts.back() += unfolded + '\n';
        }
    }

    void Flush(qsizetype upTo, int calendar) {
        if (upTo > pending_) {
            out_.Pieces.push_back({contents_, pending_, upTo, nullptr, calendar, false});
        }
        pending_ = upTo;
    }

    void Begin(const ContentLine& at, const QByteArray& name) {
        if (open_.empty()) {
            calendar_ = -1;
            if (name == "VCALENDAR") {
                Flush(at.Begin, -1);
                calendar_ = calendars_++;
                out_.ZoneTexts.emplace_back();
            } else {
                out_.Warnings.push_back(
                    {at.Line, QStringLiteral("BEGIN:%1 outside every VCALENDAR is kept, not read")
                                  .arg(Text(name))});
            }
        } else if (InCalendar() && name == "VEVENT") {
            Flush(at.Begin, calendar_);
            eventLine_ = at.Line;
        } else if (InCalendar() && name == "VTIMEZONE") {
            inZone_ = true;
        }
        open_.push_back({name, at.Line});
    }

    void End(const ContentLine& at, const QByteArray& name, const QByteArray& unfolded) {
        // An END closes the component of its name, and any left open inside it.
        const auto match = std::find_if(open_.rbegin(), open_.rend(),
                                        [&](const Open& open) { return open.Name == name; });
        if (match == open_.rend()) {
            out_.Warnings.push_back(
                {at.Line,
                 QStringLiteral("END:%1 closes no BEGIN and is kept, not read").arg(Text(name))});
            return;
        }
        // libical reads a zone's lines with every component closed in its place.
        const size_t closed = static_cast<size_t>(open_.rend() - match) - 1;
        for (size_t inner = open_.size() - 1; inZone_ && inner > closed; --inner) {
            if (ZoneParts(inner + 1)) {
                out_.ZoneTexts.back() += "END:" + open_[inner].Name + '\n';
            }
        }
        if (inZone_ && closed >= 1 && ZoneParts(closed + 1)) {
            out_.ZoneTexts.back() += unfolded + '\n';
        }
        if (match != open_.rbegin()) {
            out_.Warnings.push_back(
                {at.Line, QStringLiteral("END:%1 also closes BEGIN:%2 of line %3")
                              .arg(Text(name), Text(open_.back().Name))
                              .arg(open_.back().Line)});
        }
        const bool closesEvent =
            calendar_ >= 0 && open_.rend() - match == 2 && open_[1].Name == "VEVENT";
        open_.resize(static_cast<size_t>(open_.rend() - match) - 1);
        if (open_.size() <= 1) {
            inZone_ = false;
        }
        if (open_.empty() && calendar_ >= 0) {
            Flush(at.Begin, calendar_);
            out_.Pieces.push_back({contents_, at.Begin, at.End, nullptr, calendar_, true});
            pending_ = at.End;
        } else if (closesEvent && open_.size() == 1) {
            out_.Pieces.push_back({contents_, pending_, at.End, nullptr, calendar_, false});
            out_.Events.emplace_back(out_.Pieces.size() - 1, eventLine_);
            pending_ = at.End;
        }
    }

    const QByteArray& contents_;
    Structure& out_;
    std::vector<Open> open_;
    qsizetype pending_ = 0;
    int calendars_ = 0;
    int calendar_ = -1;
    int eventLine_ = 0;
    bool inZone_ = false;
};

}  // namespace

struct CalendarDocument::Data {
    QByteArray LineEnd = "\r\n";
    std::vector<Piece> Pieces;
    std::vector<std::shared_ptr<const CalendarZones>> Zones;
    std::vector<CalendarProblem> Warnings;
    quint64 NextPlace = 1;
};

namespace {

// The series an event belongs to, in its calendar: the event itself, and where it has a
// UID, the instances overriding occurrences of it and (for an instance) the events whose
// occurrences it overrides.
struct Series {
    std::vector<size_t> Pieces;
};

bool IsOverride(const Event& event) {
    return event.Values.RecurrenceId.has_value();
}

bool SameSeries(const Event& chosen, const Event& other) {
    if (&chosen == &other) {
        return true;
    }
    if (chosen.Values.Uid.isEmpty() || other.Calendar != chosen.Calendar ||
        other.Values.Uid != chosen.Values.Uid) {
        return false;
    }
    // The overrides of the chosen series, or for a chosen override its series' events.
    return IsOverride(other) || (IsOverride(chosen) && other.Values.Recurs);
}

// The starts that other events of its series move elsewhere (their RECURRENCE-IDs): an
// event that repeats leaves those occurrences out, except the one it overrides itself.
using MovedStarts = QHash<QByteArray, std::vector<icaltimetype>>;

std::vector<icaltimetype> MovedFrom(const Event& event, const MovedStarts& moved) {
    if (!event.Values.Recurs || event.Values.Uid.isEmpty()) {
        return {};
    }
    std::vector<icaltimetype> starts = moved.value(event.Values.Uid);
    if (event.Values.RecurrenceId) {
        std::erase_if(starts, [&](const icaltimetype& start) {
            return SameOccurrence(start, *event.Values.RecurrenceId);
        });
    }
    return starts;
}

// The form the series names its occurrences in: the DTSTART of the event that repeats.
QByteArray RecurrenceKey(const Event& event, const icaltimetype& start) {
    if (event.Values.Recurs) {
        return TimeText(InSeriesForm(start, event.Values.Start));
    }
    if (event.Values.RecurrenceId) {
        return TimeText(*event.Values.RecurrenceId);
    }
    return {};
}

// The line end a piece of text ends its lines with.
QByteArray LineEndIn(QByteArrayView raw, const QByteArray& fallback) {
    if (raw.endsWith("\r\n")) {
        return "\r\n";
    }
    if (raw.endsWith('\n') || raw.endsWith('\r')) {
        return raw.last(1).toByteArray();
    }
    return fallback;
}

// A line's name and parameters with the colon before the value. A line with no colon
// outside quotes has no value to replace: it keeps its name alone.
QByteArray HeadOf(const QByteArray& unfolded) {
    bool quoted = false;
    qsizetype name = -1;
    for (qsizetype i = 0; i < unfolded.size(); ++i) {
        const char c = unfolded[i];
        if (name < 0 && (c == ';' || c == ':')) {
            name = i;
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ':' && !quoted) {
            return unfolded.left(i + 1);
        }
    }
    return unfolded.left(name < 0 ? unfolded.size() : name) + ':';
}

// Edits of an event's text, line by line: the lines not set stay as they are.
class EventEditor {
public:
    EventEditor(const Event& event, const QByteArray& lineEnd)
        : lines_(LinesOf(event.Bytes(), 0)), lineEnd_(lineEnd) {
        for (const EventLine& line : lines_) {
            raw_.push_back(line.Raw.toByteArray());
        }
        if (!raw_.empty() && LineEndIn(raw_.back(), {}).isEmpty()) {
            // The file's last line may lack its line end: what is inserted before it has one.
            lineEnd_ = lineEnd;
        }
    }

    // Sets the property's value, keeping the parameters of its first line; an empty value
    // removes it.
    void SetText(const QByteArray& name, const QString& value) {
        bool set = false;
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (!Own(i, name)) {
                continue;
            }
            if (value.isEmpty() || set) {
                raw_[i].clear();
                continue;
            }
            raw_[i] = Folded(HeadOf(lines_[i].Unfolded) + EscapedText(value),
                             LineEndIn(lines_[i].Raw, lineEnd_));
            set = true;
        }
        if (!set && !value.isEmpty()) {
            Insert(name + ':' + EscapedText(value));
        }
    }

    // Adds a property line among the event's own properties (before its components).
    void Insert(const QByteArray& unfolded) { inserted_ += Folded(unfolded, lineEnd_); }

    // Removes every own property of the name.
    void Remove(const QByteArray& name) {
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (Own(i, name)) {
                raw_[i].clear();
            }
        }
    }

    // Sets a property's value, as written; its parameters stay.
    void SetValue(const QByteArray& name, const QByteArray& value) {
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (Own(i, name)) {
                raw_[i] =
                    Folded(HeadOf(lines_[i].Unfolded) + value, LineEndIn(lines_[i].Raw, lineEnd_));
                return;
            }
        }
    }

    // The parameters a property's first line has, ";TZID=Europe/Berlin" say.
    QByteArray ParametersOf(const QByteArray& name) const {
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (Own(i, name)) {
                const QByteArray& unfolded = lines_[i].Unfolded;
                const qsizetype semicolon = unfolded.indexOf(';');
                const qsizetype value = ValueStart(unfolded) - 1;
                return semicolon >= 0 && semicolon < value
                           ? unfolded.mid(semicolon, value - semicolon)
                           : QByteArray();
            }
        }
        return {};
    }

    QByteArray Text() const {
        QByteArray text;
        bool placed = false;
        for (size_t i = 0; i < lines_.size(); ++i) {
            // Properties come before the event's components and its END.
            if (!placed && i > 0 &&
                ((lines_[i].Name == "BEGIN" && lines_[i].Depth == 1) ||
                 (lines_[i].Name == "END" && lines_[i].Depth == 0))) {
                text += inserted_;
                placed = true;
            }
            text += raw_[i];
        }
        return text;
    }

private:
    bool Own(size_t i, const QByteArray& name) const {
        return lines_[i].Depth == 1 && lines_[i].Name == name;
    }

    std::vector<EventLine> lines_;
    std::vector<QByteArray> raw_;
    QByteArray lineEnd_;
    QByteArray inserted_;
};

bool HasFields(const Event& event, const EventFields& fields) {
    return event.Values.Name == fields.Name && event.Values.Details == fields.Details &&
           event.Values.Color == fields.Color;
}

void SetFields(EventEditor& editor, const EventFields& fields) {
    editor.SetText("SUMMARY", fields.Name);
    editor.SetText("DESCRIPTION", fields.Details);
    editor.SetText("COLOR", fields.Color);
}

// The time an occurrence's start names in an EXDATE or RECURRENCE-ID of the event, with
// the event's DTSTART parameters (its TZID or VALUE=DATE).
QByteArray SeriesTimeLine(const char* name, const EventEditor& editor, const Event& event,
                          const icaltimetype& start) {
    return QByteArray(name) + editor.ParametersOf("DTSTART") + ':' +
           TimeText(InSeriesForm(start, event.Values.Start));
}

}  // namespace

CalendarDocument::CalendarDocument() {
    CalendarProblem unused;
    *this = *Read(kEmptyCalendar, unused);
}

CalendarDocument::CalendarDocument(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
CalendarDocument::~CalendarDocument() = default;
CalendarDocument::CalendarDocument(const CalendarDocument&) = default;
CalendarDocument& CalendarDocument::operator=(const CalendarDocument&) = default;
// A document moved from still holds its calendar: the pieces are shared anyway.
CalendarDocument::CalendarDocument(CalendarDocument&& other) noexcept : data_(other.data_) {}
CalendarDocument& CalendarDocument::operator=(CalendarDocument&& other) noexcept {
    data_ = other.data_;
    return *this;
}

std::optional<CalendarDocument> CalendarDocument::Read(const QByteArray& contents,
                                                       CalendarProblem& refusal) {
    if (contents.size() > kLargestFileBytes) {
        refusal = {0, QStringLiteral("the file is larger than %1 MiB, more than a calendar holds")
                          .arg(kLargestFileBytes / (1024 * 1024))};
        return std::nullopt;
    }
    if (const qsizetype nul = contents.indexOf('\0'); nul >= 0) {
        refusal = {static_cast<int>(QByteArrayView(contents).first(nul).count('\n')) + 1,
                   QStringLiteral("a NUL byte: this is not a text file")};
        return std::nullopt;
    }
    // Some writers fold inside a UTF-8 sequence: the text is UTF-8 once unfolded.
    if (!QByteArrayView(contents).isValidUtf8()) {
        for (const ContentLine& line : SplitContentLines(contents)) {
            if (!QByteArrayView(
                     Unfolded(QByteArrayView(contents).sliced(line.Begin, line.End - line.Begin)))
                     .isValidUtf8()) {
                refusal = {line.Line, QStringLiteral("this line is not UTF-8 text")};
                return std::nullopt;
            }
        }
    }
    const NonFatalErrors nonFatal;
    Structure structure;
    if (const std::optional<CalendarProblem> problem =
            StructureReader(contents, structure).Read()) {
        refusal = *problem;
        return std::nullopt;
    }
    auto data = std::make_shared<Data>();
    data->LineEnd = LineEndOf(contents);
    for (const QByteArray& zones : structure.ZoneTexts) {
        data->Zones.push_back(CalendarZones::Shared(zones));
    }
    data->Warnings = std::move(structure.Warnings);
    data->Pieces = std::move(structure.Pieces);
    for (const auto& [index, line] : structure.Events) {
        Piece& piece = data->Pieces[index];
        piece.Event = MakeEvent(data->NextPlace++, piece.Calendar, piece.Source, piece.Begin,
                                piece.End, line, data->Zones[static_cast<size_t>(piece.Calendar)]);
        const EventValues& values = piece.Event->Values;
        if (!values.Unshown.isEmpty()) {
            data->Warnings.push_back(
                {values.UnshownLine, QStringLiteral("%1 is kept in the file but not shown: %2")
                                         .arg(EventName(*piece.Event), values.Unshown)});
        }
        data->Warnings.insert(data->Warnings.end(), values.Warnings.begin(), values.Warnings.end());
    }
    std::stable_sort(
        data->Warnings.begin(), data->Warnings.end(),
        [](const CalendarProblem& a, const CalendarProblem& b) { return a.Line < b.Line; });
    return CalendarDocument(std::move(data));
}

const std::vector<CalendarProblem>& CalendarDocument::Warnings() const {
    return data_->Warnings;
}

QByteArray CalendarDocument::ToICalendar() const {
    qsizetype size = 0;
    for (const Piece& piece : data_->Pieces) {
        size += piece.Bytes().size();
    }
    QByteArray text;
    text.reserve(size);
    for (const Piece& piece : data_->Pieces) {
        text.append(piece.Bytes());
    }
    return text;
}

int CalendarDocument::EventCount() const {
    return static_cast<int>(
        std::count_if(data_->Pieces.begin(), data_->Pieces.end(),
                      [](const Piece& piece) { return piece.Event != nullptr; }));
}

std::vector<EventOccurrence> CalendarDocument::Occurrences(
    DateSpan shown, const QTimeZone& local, std::vector<CalendarProblem>* skipped) const {
    const NonFatalErrors nonFatal;
    std::vector<EventOccurrence> occurrences;
    std::vector<MovedStarts> moved(data_->Zones.size());
    for (const Piece& piece : data_->Pieces) {
        if (piece.Event && piece.Event->Values.RecurrenceId && !piece.Event->Values.Uid.isEmpty()) {
            moved[static_cast<size_t>(piece.Calendar)][piece.Event->Values.Uid].push_back(
                *piece.Event->Values.RecurrenceId);
        }
    }
    ExpansionBudget budget;
    int left = 0;
    for (const Piece& piece : data_->Pieces) {
        if (!piece.Event) {
            continue;
        }
        const Event& event = *piece.Event;
        if (budget.Steps < 0 || budget.Shown < 0) {
            left += event.Values.Unshown.isEmpty() ? 1 : 0;
            continue;
        }
        std::vector<ExpandedOccurrence> expanded;
        if (const std::optional<CalendarProblem> problem = ExpandEvent(
                event.Values, MovedFrom(event, moved[static_cast<size_t>(event.Calendar)]), shown,
                local, expanded, &budget);
            problem && skipped != nullptr) {
            skipped->push_back({event.Line, QStringLiteral("%1 is shown only in part: %2")
                                                .arg(EventName(event), problem->Reason)});
        }
        std::vector<EventOccurrence> own;
        for (const ExpandedOccurrence& dates : expanded) {
            EventOccurrence occurrence;
            occurrence.First = dates.First;
            occurrence.Last = dates.Last;
            occurrence.Name = event.Values.Name;
            occurrence.Details = event.Values.Details;
            occurrence.Color = event.Values.Color;
            occurrence.Event = event.Place;
            occurrence.Recurring = event.Values.Recurs || event.Values.RecurrenceId.has_value();
            occurrence.RecurrenceId = RecurrenceKey(event, dates.Start);
            occurrence.AllDay = dates.Start.is_date != 0;
            if (!occurrence.AllDay) {
                occurrence.Start = LocalTime(dates.Start, local);
                occurrence.End = LocalTime(dates.End, local);
            }
            own.push_back(std::move(occurrence));
        }
        std::stable_sort(own.begin(), own.end(),
                         [](const EventOccurrence& a, const EventOccurrence& b) {
                             return std::tie(a.First, a.Last) < std::tie(b.First, b.Last) ||
                                    (std::tie(a.First, a.Last) == std::tie(b.First, b.Last) &&
                                     a.Start < b.Start);
                         });
        std::move(own.begin(), own.end(), std::back_inserter(occurrences));
    }
    if (left > 0 && skipped != nullptr) {
        skipped->push_back({0, QStringLiteral("%1 more events are not shown: the file's events "
                                              "take more work for the days shown than a "
                                              "calendar takes")
                                   .arg(left)});
    }
    return occurrences;
}

quint64 CalendarDocument::Add(QDate first, QDate last, const EventFields& fields) {
    if (!first.isValid() || !last.isValid()) {
        return 0;
    }
    if (last < first) {
        std::swap(first, last);
    }
    // iCalendar writes a year in four digits.
    if (first.year() < 1 || last.addDays(1).year() > 9999) {
        return 0;
    }
    const NonFatalErrors nonFatal;
    auto data = std::make_shared<Data>(*data_);
    const auto closing = std::find_if(data->Pieces.begin(), data->Pieces.end(),
                                      [](const Piece& piece) { return piece.ClosesCalendar; });
    if (closing == data->Pieces.end()) {
        return 0;
    }
    const QByteArray& end = data->LineEnd;
    const QByteArray stamp =
        TimeText(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone()));
    QByteArray text = "BEGIN:VEVENT" + end;
    text += Folded("UID:" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces), end);
    text += "DTSTAMP:" + stamp + end;
    text += "DTSTART;VALUE=DATE:" + first.toString(u"yyyyMMdd").toLatin1() + end;
    text += "DTEND;VALUE=DATE:" + last.addDays(1).toString(u"yyyyMMdd").toLatin1() + end;
    // An event without a name still says so, as calendar programs write it.
    text += Folded("SUMMARY:" + EscapedText(fields.Name), end);
    text += "END:VEVENT" + end;
    EventEditor editor(*MakeEvent(0, 0, text, 0, text.size(), 0, data->Zones.front()), end);
    editor.SetText("DESCRIPTION", fields.Details);
    editor.SetText("COLOR", fields.Color);
    text = editor.Text();
    const int calendar = closing->Calendar;
    const quint64 place = data->NextPlace++;
    Piece piece;
    piece.Event = MakeEvent(place, calendar, text, 0, text.size(), 0,
                            data->Zones[static_cast<size_t>(calendar)]);
    piece.Calendar = calendar;
    data->Pieces.insert(closing, std::move(piece));
    data_ = std::move(data);
    return place;
}

namespace {

struct Found {
    size_t Index = 0;
    const Event* Chosen = nullptr;
};

std::optional<Found> FindEvent(const std::vector<Piece>& pieces, quint64 place) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].Event && pieces[i].Event->Place == place) {
            return Found{i, pieces[i].Event.get()};
        }
    }
    return std::nullopt;
}

std::vector<size_t> SeriesOf(const std::vector<Piece>& pieces, const Event& chosen) {
    std::vector<size_t> series;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].Event && SameSeries(chosen, *pieces[i].Event)) {
            series.push_back(i);
        }
    }
    return series;
}

// The event's occurrence that the occurrence names, found again where it lies.
std::optional<ExpandedOccurrence> OccurrenceOf(const Event& event, const std::vector<Piece>& pieces,
                                               const EventOccurrence& occurrence) {
    MovedStarts moved;
    for (const Piece& piece : pieces) {
        if (piece.Event && piece.Event->Values.RecurrenceId &&
            piece.Event->Calendar == event.Calendar && !piece.Event->Values.Uid.isEmpty()) {
            moved[piece.Event->Values.Uid].push_back(*piece.Event->Values.RecurrenceId);
        }
    }
    std::vector<ExpandedOccurrence> expanded;
    // Its first day is enough to find it: walking on to its last day (years later, for a
    // long one) would only cost time.
    ExpandEvent(event.Values, MovedFrom(event, moved), {occurrence.First, occurrence.First},
                QTimeZone::utc(), expanded);
    for (const ExpandedOccurrence& candidate : expanded) {
        if (RecurrenceKey(event, candidate.Start) == occurrence.RecurrenceId) {
            return candidate;
        }
    }
    return std::nullopt;
}

EventPtr Remade(const Event& event, const QByteArray& text) {
    return MakeEvent(event.Place, event.Calendar, text, 0, text.size(), 0, event.Values.Zones);
}

// The event with the fields set; their lines keep their parameters (LANGUAGE, say).
EventPtr WithFields(const Event& event, const EventFields& fields, const QByteArray& lineEnd) {
    EventEditor editor(event, lineEnd);
    SetFields(editor, fields);
    return Remade(event, editor.Text());
}

// The event with an EXDATE that leaves out its occurrence starting then.
EventPtr WithExdate(const Event& event, const icaltimetype& start, const QByteArray& lineEnd) {
    EventEditor editor(event, lineEnd);
    editor.Insert(SeriesTimeLine("EXDATE", editor, event, start));
    return Remade(event, editor.Text());
}

// An instance overriding one occurrence of a repeating event: the event without its
// recurrences, moved to the occurrence. DTEND keeps its own zone; a DURATION stays.
QByteArray NewOverride(const Event& master, const ExpandedOccurrence& occurrence,
                       const QByteArray& lineEnd) {
    EventEditor editor(master, lineEnd);
    for (const char* name : {"RRULE", "RDATE", "EXDATE", "EXRULE", "RECURRENCE-ID"}) {
        editor.Remove(name);
    }
    const icaltimetype start = InSeriesForm(occurrence.Start, master.Values.Start);
    editor.SetValue("DTSTART", TimeText(start));
    if (!master.Values.UseDuration) {
        icaltimetype end = occurrence.End;
        if (!start.is_date && master.Values.Start.zone != nullptr && end.zone != nullptr) {
            end =
                icaltime_convert_to_zone(end, const_cast<icaltimezone*>(master.Values.Start.zone));
        }
        // DTEND's own zone, where it has one, is the one its parameters name.
        const QByteArray parameters = editor.ParametersOf("DTEND");
        if (parameters.toUpper().contains(";TZID=") && master.Values.Zones) {
            const qsizetype at = parameters.toUpper().indexOf(";TZID=") + 6;
            qsizetype stop = parameters.indexOf(';', at);
            QByteArray name = parameters.mid(at, stop < 0 ? -1 : stop - at);
            if (name.startsWith('"') && name.endsWith('"') && name.size() >= 2) {
                name = name.mid(1, name.size() - 2);
            }
            if (icaltimezone* zone = master.Values.Zones->Find(name); zone && end.zone) {
                end = icaltime_convert_to_zone(end, zone);
            }
        }
        editor.SetValue("DTEND", TimeText(end));
    }
    editor.Insert(SeriesTimeLine("RECURRENCE-ID", editor, master, occurrence.Start));
    return editor.Text();
}

}  // namespace

bool CalendarDocument::Edit(const EventOccurrence& occurrence, const EventFields& fields,
                            EditScope scope) {
    const NonFatalErrors nonFatal;
    const std::optional<Found> found = FindEvent(data_->Pieces, occurrence.Event);
    if (!found) {
        return false;
    }
    auto data = std::make_shared<Data>(*data_);
    std::vector<Piece>& pieces = data->Pieces;
    const Event& chosen = *found->Chosen;
    const auto withFields = [&](size_t index) {
        const Event& event = *pieces[index].Event;
        if (!HasFields(event, fields)) {
            pieces[index].Event = WithFields(event, fields, data->LineEnd);
        }
    };
    if (scope == EditScope::Series) {
        for (const size_t index : SeriesOf(pieces, chosen)) {
            withFields(index);
        }
    } else if (!chosen.Values.Recurs) {
        withFields(found->Index);
    } else {
        const std::optional<ExpandedOccurrence> dates = OccurrenceOf(chosen, pieces, occurrence);
        if (!dates) {
            return false;
        }
        const EventPtr keep = pieces[found->Index].Event;
        // The occurrence an override of this event repeats from is its own: it is left out
        // of the event, as the new instance takes its place.
        if (chosen.Values.RecurrenceId &&
            SameOccurrence(*chosen.Values.RecurrenceId, dates->Start)) {
            pieces[found->Index].Event = WithExdate(chosen, dates->Start, data->LineEnd);
        }
        QByteArray text = NewOverride(*keep, *dates, data->LineEnd);
        Piece piece;
        piece.Calendar = chosen.Calendar;
        const EventPtr instance = MakeEvent(data->NextPlace++, chosen.Calendar, text, 0,
                                            text.size(), 0, chosen.Values.Zones);
        piece.Event = WithFields(*instance, fields, data->LineEnd);
        // Next to the series' other events.
        const size_t after = SeriesOf(pieces, *keep).back() + 1;
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(after), std::move(piece));
    }
    data_ = std::move(data);
    return true;
}

bool CalendarDocument::Delete(const EventOccurrence& occurrence, EditScope scope) {
    const NonFatalErrors nonFatal;
    const std::optional<Found> found = FindEvent(data_->Pieces, occurrence.Event);
    if (!found) {
        return false;
    }
    auto data = std::make_shared<Data>(*data_);
    std::vector<Piece>& pieces = data->Pieces;
    const EventPtr chosen = pieces[found->Index].Event;
    std::vector<size_t> removed;
    if (scope == EditScope::Series || (!chosen->Values.Recurs && !chosen->Values.RecurrenceId)) {
        removed = SeriesOf(pieces, *chosen);
    } else if (chosen->Values.Recurs) {
        // One occurrence of an event that repeats: an EXDATE of its own.
        const std::optional<ExpandedOccurrence> dates = OccurrenceOf(*chosen, pieces, occurrence);
        if (!dates) {
            return false;
        }
        pieces[found->Index].Event = WithExdate(*chosen, dates->Start, data->LineEnd);
    } else {
        // An instance overriding one occurrence: it goes, and the events it overrides
        // leave that occurrence out.
        removed.push_back(found->Index);
        for (const size_t index : SeriesOf(pieces, *chosen)) {
            const Event& master = *pieces[index].Event;
            if (index != found->Index && master.Values.Recurs) {
                pieces[index].Event =
                    WithExdate(master, *chosen->Values.RecurrenceId, data->LineEnd);
            }
        }
    }
    std::sort(removed.rbegin(), removed.rend());
    for (const size_t index : removed) {
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(index));
    }
    data_ = std::move(data);
    return true;
}
