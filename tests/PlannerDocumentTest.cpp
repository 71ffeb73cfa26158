// The planner's document: files written back whole, occurrences of recurring events, edits
// and deletions that touch only their own components, read errors naming the line.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <QTimeZone>
#include <functional>
#include <set>
#include <string>

#include "PlannerDocument.h"

namespace {

// Lines joined with CRLF.
QByteArray Ics(std::initializer_list<const char*> lines) {
    // Every line, the last included, gets CRLF. So a text built here ends in END:VCALENDAR plus
    // CRLF, as the round-trip test expects of written files. An empty list gives an empty text.
    QByteArray text;
    for (const char* line : lines) {
        text += QByteArray(line) + "\r\n";
    }
    return text;
}

// The components of a text as libical reads it, one entry for each VCALENDAR's own
// properties and one for each component inside it (its nested components included), every
// property as libical writes it. Two texts with equal entries hold the same.
struct Entry {
    // The component's UID. It is empty for a calendar's own properties and for components without
    // one, such as VTIMEZONE. Texts leaves entries out by it.
    QByteArray uid;
    // What Subtree or the header loop wrote. Two texts are equal only if libical wrote every
    // property alike, so folding, or LF against CRLF line ends that libical reads the same, makes
    // no difference.
    QString text;
};

// Writes the component's kind on a line ending in LF. Then it writes each property as libical
// writes it (ending in CRLF), two spaces deeper, then each child one level further down. A VEVENT
// with an alarm gives "VEVENT", its properties at two spaces, "  VALARM", and the alarm's
// properties at four.
QString Subtree(icalcomponent* component, int depth) {
    QString text = QStringLiteral("%1%2\n").arg(
        QString(depth * 2, ' '), icalcomponent_kind_to_string(icalcomponent_isa(component)));
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY);
         property != nullptr;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        text +=
            QString(depth * 2 + 2, ' ') + QString::fromUtf8(icalproperty_as_ical_string(property));
    }
    for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         child != nullptr;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        text += Subtree(child, depth + 1);
    }
    return text;
}

std::vector<Entry> Entries(const QByteArray& text) {
    icalcomponent* root = icalparser_parse_string(text.constData());
    // A failed parse is recorded as a test failure. An empty list goes back, so the comparison
    // that follows fails instead of crashing.
    EXPECT_NE(root, nullptr);
    std::vector<Entry> entries;
    if (root == nullptr) {
        return entries;
    }
    // Several VCALENDARs come inside one XROOT.
    std::vector<icalcomponent*> calendars;
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root);
    } else {
        for (icalcomponent* calendar =
                 icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
             calendar != nullptr;
             calendar = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
            calendars.push_back(calendar);
        }
    }
    // Each calendar gives a header entry first, with its properties unindented. Then it gives one
    // entry for each direct child in file order, while nested components such as VALARM or
    // DAYLIGHT stay inside their parent's entry. For kFile that is nine entries: the header,
    // VTIMEZONE, VTODO, the weekly master, its override, the trip, the journal, the daily series
    // and the old event.
    for (icalcomponent* calendar : calendars) {
        QString header = QStringLiteral("VCALENDAR\n");
        for (icalproperty* property = icalcomponent_get_first_property(calendar, ICAL_ANY_PROPERTY);
             property != nullptr;
             property = icalcomponent_get_next_property(calendar, ICAL_ANY_PROPERTY)) {
            header += QString::fromUtf8(icalproperty_as_ical_string(property));
        }
        entries.push_back({"", header});
        for (icalcomponent* child = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT);
             child != nullptr;
             child = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
            const char* uid = icalcomponent_get_uid(child);
            entries.push_back({uid != nullptr ? QByteArray(uid) : QByteArray(), Subtree(child, 0)});
        }
    }
    // Freed only once every text has been copied into a QString, since freeing the root frees all
    // components and properties below it.
    icalcomponent_free(root);
    return entries;
}

// Keeps the entries' order, so comparing two lists also checks that no component moved. Entries
// whose UID is in leftOut are skipped, which lets a test compare everything a change must not
// touch.
QStringList Texts(const std::vector<Entry>& entries, const std::set<QByteArray>& leftOut = {}) {
    QStringList texts;
    for (const Entry& entry : entries) {
        if (!leftOut.count(entry.uid)) {
            texts << entry.text;
        }
    }
    return texts;
}

// On a failed read, the line and the reason go into the failure message and an empty document
// comes back. The test then goes on and fails on its own expectations.
PlannerDocument ReadOrFail(const QByteArray& text) {
    ReadError error;
    std::optional<PlannerDocument> document = PlannerDocument::Read(text, error);
    EXPECT_TRUE(document) << error.Line << ": " << error.Reason.toStdString();
    return document ? *document : PlannerDocument();
}

// The zone occurrences are shown in. The VTIMEZONE of kFile carries the same name.
const QTimeZone kBerlin("Europe/Berlin");

// "FIRST..LAST NAME [RECURRENCE-ID]" of the occurrences of the UIDs given (all when none).
QStringList Described(const PlannerDocument& document, const std::set<QByteArray>& uids = {}) {
    QStringList described;
    // Occurrences of all of 2027 in Berlin time, in the order Occurrences returns them. That order
    // is not by date: in kFile the moved Standup on the 20th comes after the one on the 26th.
    for (const EventOccurrence& o : document.Occurrences(DateSpan::OfYear(2027), kBerlin)) {
        if (uids.empty() || uids.count(o.Uid)) {
            // An event that does not recur has an empty RECURRENCE-ID and shows "[]".
            described << QStringLiteral("%1..%2 %3 [%4]")
                             .arg(o.First.toString(Qt::ISODate), o.Last.toString(Qt::ISODate),
                                  o.Name, QString::fromLatin1(o.RecurrenceId));
        }
    }
    return described;
}

// A planner's file: a zone of its own, a weekly meeting with an EXDATE, an override and an
// alarm, an all-day trip with parameters, X- properties and a folded line, a daily series
// of dates, a task, a journal entry and an event of another year.
const QByteArray kFile = Ics({
    "BEGIN:VCALENDAR",
    "VERSION:2.0",
    "PRODID:-//Example//Test//EN",
    "X-WR-CALNAME;X-SOURCE=\"a:b\":Home",
    "BEGIN:VTIMEZONE",
    "TZID:Europe/Berlin",
    "BEGIN:DAYLIGHT",
    "TZOFFSETFROM:+0100",
    "TZOFFSETTO:+0200",
    "DTSTART:19700329T020000",
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
    "END:DAYLIGHT",
    "BEGIN:STANDARD",
    "TZOFFSETFROM:+0200",
    "TZOFFSETTO:+0100",
    "DTSTART:19701025T030000",
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
    "END:STANDARD",
    "END:VTIMEZONE",
    "BEGIN:VTODO",
    "UID:todo",
    "SUMMARY:Taxes",
    "DUE;VALUE=DATE:20270531",
    "X-TASK-PRIORITY;X-SCALE=5:2",
    "END:VTODO",
    "BEGIN:VEVENT",
    "UID:weekly",
    "DTSTAMP:20260101T120000Z",
    "DTSTART;TZID=Europe/Berlin:20270105T090000",
    "DTEND;TZID=Europe/Berlin:20270105T100000",
    "RRULE:FREQ=WEEKLY;COUNT=4",
    "EXDATE;TZID=Europe/Berlin:20270112T090000",
    "SUMMARY:Standup",
    "BEGIN:VALARM",
    "ACTION:DISPLAY",
    "DESCRIPTION:Standup soon",
    "TRIGGER:-PT10M",
    "END:VALARM",
    "END:VEVENT",
    "BEGIN:VEVENT",
    "UID:weekly",
    "DTSTAMP:20260101T120000Z",
    "RECURRENCE-ID;TZID=Europe/Berlin:20270119T090000",
    "DTSTART;TZID=Europe/Berlin:20270120T090000",
    "DTEND;TZID=Europe/Berlin:20270120T100000",
    "SUMMARY:Standup moved",
    "END:VEVENT",
    "BEGIN:VEVENT",
    "UID:trip",
    "DTSTAMP:20260101T120000Z",
    "DTSTART;VALUE=DATE:20270301",
    "DTEND;VALUE=DATE:20270304",
    "SUMMARY;LANGUAGE=de:Reise nach Köln",
    "DESCRIPTION:Zug um 8:15\\, Gleis 4\\; danach ein langer Absatz\\, der über die Ze",
    " ilengrenze hinausgeht und gefaltet ist",
    "COLOR:teal",
    "X-CUSTOM;X-PARAM=1;X-OTHER=\"x;y\":value",
    "END:VEVENT",
    "BEGIN:VJOURNAL",
    "UID:journal",
    "DTSTART;VALUE=DATE:20270102",
    "SUMMARY:Diary",
    "END:VJOURNAL",
    "BEGIN:VEVENT",
    "UID:daily",
    "DTSTAMP:20260101T120000Z",
    "DTSTART;VALUE=DATE:20270601",
    "RRULE:FREQ=DAILY;COUNT=3",
    "SUMMARY:Course",
    "END:VEVENT",
    "BEGIN:VEVENT",
    "UID:old",
    "DTSTAMP:20250101T120000Z",
    "DTSTART;VALUE=DATE:20250704",
    "SUMMARY:Long ago",
    "END:VEVENT",
    "END:VCALENDAR",
});

// ---------------------------------------------------------------------------------------
// Written back as read.

struct RoundTrip {
    std::string name;
    QByteArray text;
};

void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class PlannerRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

// Besides equal components, a written file must end in END:VCALENDAR with CRLF, keep its lines
// within the limit, and read again.
TEST_P(PlannerRoundTripTest, WritesBackWhatItRead) {
    const QByteArray written = ReadOrFail(GetParam().text).ToICalendar();
    // Both sides are compared as libical reads them, component by component and in order, with no
    // UID left out.
    EXPECT_EQ(Texts(Entries(written)), Texts(Entries(GetParam().text)));
    EXPECT_TRUE(written.endsWith("END:VCALENDAR\r\n"));
    // Split on LF alone, so each piece still holds its CR. 76 is the iCalendar limit of 75 octets
    // plus that CR. The empty piece after the last line break has size 0.
    for (const QByteArray& line : written.split('\n')) {
        EXPECT_LE(line.size(), 76) << line.toStdString();
    }
    // And what it writes it reads again.
    ReadError error;
    EXPECT_TRUE(PlannerDocument::Read(written, error)) << error.Reason.toStdString();
}

// The two-calendar case gives two header entries, one with PRODID a and one with PRODID b. Writing
// them as one calendar would fail the comparison.
INSTANTIATE_TEST_SUITE_P(
    Planner, PlannerRoundTripTest,
    ::testing::Values(
        RoundTrip{"EverythingTheOtherTestsEdit", kFile},
        RoundTrip{"TwoCalendarsStayTwo", Ics({"BEGIN:VCALENDAR",
                                              "VERSION:2.0",
                                              "PRODID:a",
                                              "BEGIN:VEVENT",
                                              "UID:1",
                                              "DTSTART:20270310T230000Z",
                                              "DURATION:PT1H",
                                              "SUMMARY:Launch",
                                              "END:VEVENT",
                                              "END:VCALENDAR",
                                              "BEGIN:VCALENDAR",
                                              "VERSION:2.0",
                                              "PRODID:b",
                                              "BEGIN:VEVENT",
                                              "UID:2",
                                              "DTSTART:20270311T080000",
                                              "RDATE;VALUE=PERIOD:20270312T080000/PT2H",
                                              "SUMMARY:Floating",
                                              "END:VEVENT",
                                              "END:VCALENDAR"})},
        // LF line ends, long lines folded at odd places (inside a UTF-8 character), tabs.
        RoundTrip{"FoldedNonAsciiLfOnly",
                  "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:f\nDTSTART;VALUE=DATE:"
                  "20270101\nSUMMARY:Ne\xC3\n \xA4hkurs f\xC3\xBCr Anf\xC3\xA4nger \xE2\x80\x94"
                  " \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n\tund so weiter\nATTENDEE;CN=\"M\xC3"
                  "\xBCller, Anna\";ROLE=REQ-PARTICIPANT:mailto:anna@example.org\n"
                  "CATEGORIES:Kurs,Abend\nEND:VEVENT\nEND:VCALENDAR\n"},
        RoundTrip{
            "TodosJournalsAndCancelled",
            Ics({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VTODO", "UID:t", "RRULE:FREQ=MONTHLY",
                 "DTSTART:20270101T090000Z", "END:VTODO", "BEGIN:VEVENT", "UID:c",
                 "STATUS:CANCELLED", "DTSTART;VALUE=DATE:20270101", "END:VEVENT", "BEGIN:VFREEBUSY",
                 "UID:fb", "FREEBUSY:20270101T090000Z/PT1H", "END:VFREEBUSY", "END:VCALENDAR"})}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// Occurrences.

TEST(PlannerDocumentTest, RecurringEventsShowEveryOccurrenceLessExceptions) {
    // The weekly rule, COUNT=4 from Tuesday 5 January, gives the 5th, 12th, 19th and 26th. The
    // EXDATE removes the 12th, and the override whose RECURRENCE-ID is the 19th shows on the 20th.
    // The trip's DTEND of 4 March is exclusive, so it ends on the 3rd. The task and the journal
    // give no occurrences.
    const PlannerDocument document = ReadOrFail(kFile);
    // 12 January is excluded; 19 January moved to the 20th; the event of 2025 is not shown.
    EXPECT_EQ(Described(document),
              QStringList({"2027-01-05..2027-01-05 Standup [20270105T090000]",
                           "2027-01-26..2027-01-26 Standup [20270126T090000]",
                           "2027-01-20..2027-01-20 Standup moved [20270119T090000]",
                           "2027-03-01..2027-03-03 Reise nach Köln []",
                           "2027-06-01..2027-06-01 Course [20270601]",
                           "2027-06-02..2027-06-02 Course [20270602]",
                           "2027-06-03..2027-06-03 Course [20270603]"}));
    const std::vector<EventOccurrence> all = document.Occurrences(DateSpan::OfYear(2027), kBerlin);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0], (EventOccurrence{QDate(2027, 1, 5), QDate(2027, 1, 5), "Standup", "", "",
                                       "weekly", "20270105T090000", true, false}));
    // The description comes back unescaped, with "\," and "\;" as a plain comma and semicolon. It
    // is also unfolded: the continuation line loses its leading space, joining "Ze" and
    // "ilengrenze".
    EXPECT_EQ(all[3], (EventOccurrence{QDate(2027, 3, 1), QDate(2027, 3, 3), "Reise nach Köln",
                                       "Zug um 8:15, Gleis 4; danach ein langer Absatz, der über "
                                       "die Zeilengrenze hinausgeht und gefaltet ist",
                                       "teal", "trip", "", false, true}));
}

// The key of an occurrence is its start in the form and zone of the series' DTSTART, so a
// UTC series is named in UTC whatever zone the occurrence is shown in.
TEST(PlannerDocumentTest, OccurrencesOfAUtcSeriesAreNamedInUtc) {
    // 23:00 UTC on 5 January is midnight on the 6th in Berlin, an hour ahead in winter. So the
    // shown dates move a day, while the keys keep the UTC form with its Z.
    const PlannerDocument document = ReadOrFail(
        Ics({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VEVENT", "UID:u", "DTSTART:20270105T230000Z",
             "RRULE:FREQ=DAILY;COUNT=2", "SUMMARY:Night", "END:VEVENT", "END:VCALENDAR"}));
    EXPECT_EQ(Described(document),
              QStringList({"2027-01-06..2027-01-06 Night [20270105T230000Z]",
                           "2027-01-07..2027-01-07 Night [20270106T230000Z]"}));
}

TEST(PlannerDocumentTest, AnEventRepeatingTooOftenIsLeftOutAndNamed) {
    const PlannerDocument document = ReadOrFail(
        Ics({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VEVENT", "UID:s", "DTSTART:20261201T000000Z",
             "RRULE:FREQ=SECONDLY", "SUMMARY:Tick", "END:VEVENT", "BEGIN:VEVENT", "UID:d",
             "DTSTART;VALUE=DATE:20270101", "SUMMARY:Day", "END:VEVENT", "END:VCALENDAR"}));
    QString skipped;
    // A SECONDLY rule over 2027 would give 365 × 86400 = 31,536,000 occurrences. The event is
    // dropped and its name goes into skipped, while the other event is still shown.
    const std::vector<EventOccurrence> shown =
        document.Occurrences(DateSpan::OfYear(2027), QTimeZone::utc(), &skipped);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Name, "Day");
    EXPECT_EQ(skipped, "Tick");
}

// ---------------------------------------------------------------------------------------
// Changes: each touches its own components only.

const EventFields kRenamed{"Renamed", "", "orange"};

// Looks the occurrence up by name and first date among 2027's occurrences in Berlin time. When
// none matches, the test records a failure and gets a default occurrence back.
EventOccurrence Find(const PlannerDocument& document, const QString& name, QDate first) {
    for (const EventOccurrence& o : document.Occurrences(DateSpan::OfYear(2027), kBerlin)) {
        if (o.Name == name && o.First == first) {
            return o;
        }
    }
    ADD_FAILURE() << "no " << name.toStdString() << " on " << first.toString().toStdString();
    return {};
}

struct Change {
    std::string name;
    // Applies the change and returns what Edit or Delete returned.
    std::function<bool(PlannerDocument&)> change;
    // The UID whose components may change. All others must be written back as read and in their
    // places.
    QByteArray touched;
    // The touched UID's occurrences after the written text is read again, so a change has to
    // survive writing and reading.
    QStringList after;
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class PlannerChangeTest : public ::testing::TestWithParam<Change> {};

TEST_P(PlannerChangeTest, TouchesOnlyItsEvent) {
    const Change& c = GetParam();
    // Every case starts from its own read of kFile, so no change sees another's.
    PlannerDocument document = ReadOrFail(kFile);
    ASSERT_TRUE(c.change(document));
    const QByteArray written = document.ToICalendar();
    // Everything but the touched UID, the calendar header and VTIMEZONE included, is compared with
    // the original file.
    EXPECT_EQ(Texts(Entries(written), {c.touched}), Texts(Entries(kFile), {c.touched}));
    EXPECT_EQ(Described(ReadOrFail(written), {c.touched}), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Planner, PlannerChangeTest,
    ::testing::Values(Change{"EditAnEvent",
                             [](PlannerDocument& d) {
                                 return d.Edit(Find(d, "Reise nach Köln", QDate(2027, 3, 1)),
                                               kRenamed, EditScope::Occurrence);
                             },
                             "trip",
                             {"2027-03-01..2027-03-03 Renamed []"}},
                      Change{"EditASeriesAndItsOverride",
                             [](PlannerDocument& d) {
                                 // Series scope, reached from the occurrence on the 26th, renames
                                 // the override as well. The override stays on the 20th with its
                                 // own key.
                                 return d.Edit(Find(d, "Standup", QDate(2027, 1, 26)), kRenamed,
                                               EditScope::Series);
                             },
                             "weekly",
                             {"2027-01-05..2027-01-05 Renamed [20270105T090000]",
                              "2027-01-26..2027-01-26 Renamed [20270126T090000]",
                              "2027-01-20..2027-01-20 Renamed [20270119T090000]"}},
                      Change{"EditOneOccurrence",
                             [](PlannerDocument& d) {
                                 // Only the 26th changes. It now comes from a new override, listed
                                 // after the existing one on the 20th.
                                 return d.Edit(Find(d, "Standup", QDate(2027, 1, 26)), kRenamed,
                                               EditScope::Occurrence);
                             },
                             "weekly",
                             {"2027-01-05..2027-01-05 Standup [20270105T090000]",
                              "2027-01-20..2027-01-20 Standup moved [20270119T090000]",
                              "2027-01-26..2027-01-26 Renamed [20270126T090000]"}},
                      Change{"EditTheOverride",
                             [](PlannerDocument& d) {
                                 // Editing the override keeps its key of the 19th and its date of
                                 // the 20th.
                                 return d.Edit(Find(d, "Standup moved", QDate(2027, 1, 20)),
                                               kRenamed, EditScope::Occurrence);
                             },
                             "weekly",
                             {"2027-01-05..2027-01-05 Standup [20270105T090000]",
                              "2027-01-26..2027-01-26 Standup [20270126T090000]",
                              "2027-01-20..2027-01-20 Renamed [20270119T090000]"}},
                      Change{"EditOneDateOfASeries",
                             [](PlannerDocument& d) {
                                 // A series of whole days, so the key of the edited occurrence is
                                 // a date, "20270602".
                                 return d.Edit(Find(d, "Course", QDate(2027, 6, 2)), kRenamed,
                                               EditScope::Occurrence);
                             },
                             "daily",
                             {"2027-06-01..2027-06-01 Course [20270601]",
                              "2027-06-03..2027-06-03 Course [20270603]",
                              "2027-06-02..2027-06-02 Renamed [20270602]"}},
                      Change{"DeleteOneOccurrence",
                             [](PlannerDocument& d) {
                                 return d.Delete(Find(d, "Standup", QDate(2027, 1, 26)),
                                                 EditScope::Occurrence);
                             },
                             "weekly",
                             {"2027-01-05..2027-01-05 Standup [20270105T090000]",
                              "2027-01-20..2027-01-20 Standup moved [20270119T090000]"}},
                      Change{"DeleteTheOverride",
                             [](PlannerDocument& d) {
                                 // Deleting the override does not bring back the 19th it replaced,
                                 // so only the 5th and the 26th are left.
                                 return d.Delete(Find(d, "Standup moved", QDate(2027, 1, 20)),
                                                 EditScope::Occurrence);
                             },
                             "weekly",
                             {"2027-01-05..2027-01-05 Standup [20270105T090000]",
                              "2027-01-26..2027-01-26 Standup [20270126T090000]"}},
                      Change{"DeleteOneDateOfASeries",
                             [](PlannerDocument& d) {
                                 return d.Delete(Find(d, "Course", QDate(2027, 6, 1)),
                                                 EditScope::Occurrence);
                             },
                             "daily",
                             {"2027-06-02..2027-06-02 Course [20270602]",
                              "2027-06-03..2027-06-03 Course [20270603]"}},
                      Change{"DeleteASeriesWithItsOverride",
                             [](PlannerDocument& d) {
                                 // Series scope, reached through the override, removes the master
                                 // and the override together.
                                 return d.Delete(Find(d, "Standup moved", QDate(2027, 1, 20)),
                                                 EditScope::Series);
                             },
                             "weekly",
                             {}},
                      Change{"DeleteAnEvent",
                             [](PlannerDocument& d) {
                                 // The trip does not recur, so Series scope deletes its only
                                 // component.
                                 return d.Delete(Find(d, "Reise nach Köln", QDate(2027, 3, 1)),
                                                 EditScope::Series);
                             },
                             "trip",
                             {}}),
    [](const ::testing::TestParamInfo<Change>& info) { return info.param.name; });

// The components the changes write, as libical writes each property.
TEST(PlannerDocumentTest, ChangesWriteTheirComponents) {
    PlannerDocument document = ReadOrFail(kFile);
    // The three changes are made one after another on the same document. Each occurrence is looked
    // up again after the change before it.
    ASSERT_TRUE(document.Edit(Find(document, "Standup", QDate(2027, 1, 26)), kRenamed,
                              EditScope::Occurrence));
    ASSERT_TRUE(document.Edit(Find(document, "Reise nach Köln", QDate(2027, 3, 1)),
                              {"Reise", "", ""}, EditScope::Series));
    ASSERT_TRUE(
        document.Delete(Find(document, "Course", QDate(2027, 6, 2)), EditScope::Occurrence));
    const std::vector<Entry> entries = Entries(document.ToICalendar());
    QStringList weekly;
    QString trip;
    QString daily;
    for (const Entry& entry : entries) {
        if (entry.uid == "weekly") {
            weekly << entry.text;
        } else if (entry.uid == "trip") {
            trip = entry.text;
        } else if (entry.uid == "daily") {
            daily = entry.text;
        }
    }
    // The new override comes after the series' others: the master without its recurrences
    // (its alarm kept), moved to the occurrence.
    ASSERT_EQ(weekly.size(), 3);
    // Index 3 of kFile's entries is the weekly master. Editing one occurrence leaves the master
    // exactly as it was, with no new EXDATE.
    EXPECT_EQ(weekly[0].toStdString(), Texts(Entries(kFile))[3].toStdString());
    // The new override copies the master's properties without RRULE and EXDATE. DTSTART and DTEND
    // move to the 26th and keep the hour's length, and SUMMARY is replaced. RECURRENCE-ID and
    // COLOR are added after them, and the alarm is copied.
    EXPECT_EQ(weekly[2].toStdString(),
              "VEVENT\n"
              "  UID:weekly\r\n"
              "  DTSTAMP:20260101T120000Z\r\n"
              "  DTSTART;TZID=Europe/Berlin:20270126T090000\r\n"
              "  DTEND;TZID=Europe/Berlin:20270126T100000\r\n"
              "  SUMMARY:Renamed\r\n"
              "  RECURRENCE-ID;TZID=Europe/Berlin:20270126T090000\r\n"
              "  COLOR:orange\r\n"
              "  VALARM\n"
              "    ACTION:DISPLAY\r\n"
              "    DESCRIPTION:Standup soon\r\n"
              "    TRIGGER:-PT10M\r\n");
    // The name keeps its parameter; details and colour are gone with their fields.
    EXPECT_EQ(trip.toStdString(),
              "VEVENT\n"
              "  UID:trip\r\n"
              "  DTSTAMP:20260101T120000Z\r\n"
              "  DTSTART;VALUE=DATE:20270301\r\n"
              "  DTEND;VALUE=DATE:20270304\r\n"
              "  SUMMARY;LANGUAGE=de:Reise\r\n"
              "  X-CUSTOM;X-PARAM=1;X-OTHER=\"x;y\":value\r\n");
    // Deleting one date of the daily series adds an EXDATE, in the series' date form, at the end
    // of its master.
    EXPECT_TRUE(daily.endsWith("  EXDATE;VALUE=DATE:20270602\r\n")) << daily.toStdString();
}

TEST(PlannerDocumentTest, AddAppendsAnAllDayEvent) {
    PlannerDocument document = ReadOrFail(kFile);
    // One second earlier, since DTSTAMP keeps whole seconds and the stamp may fall in the same
    // second this reading was taken in.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const QByteArray uid =
        document.Add(QDate(2027, 8, 2), QDate(2027, 8, 6), {"Holiday", "Sea", "#336699"});
    const QByteArray added = document.Add(QDate(2027, 9, 1), QDate(2027, 9, 1), {"Day", "", ""});
    ASSERT_FALSE(uid.isEmpty());
    EXPECT_NE(uid, added);
    const std::vector<Entry> entries = Entries(document.ToICalendar());
    // Everything else as it was, in its place; the new events last.
    EXPECT_EQ(Texts(entries, {uid, added}), Texts(Entries(kFile)));
    ASSERT_GE(entries.size(), 2u);
    // The new events are the last two entries, so Holiday is second from last.
    const QString text = entries[entries.size() - 2].text;
    const QString stamp = text.section(QStringLiteral("DTSTAMP:"), 1).section('\r', 0, 0);
    const QDateTime stamped = QDateTime::fromString(stamp, "yyyyMMdd'T'HHmmss'Z'");
    EXPECT_TRUE(stamped.isValid()) << stamp.toStdString();
    // fromString takes the quoted Z as a literal and gives a local time. So the date and time are
    // rebuilt in UTC before they are compared with before.
    EXPECT_GE(QDateTime(stamped.date(), stamped.time(), QTimeZone::utc()), before);
    // The last day, 6 August, is written as an exclusive DTEND of 7 August. Empty fields write no
    // property, as the check on the last entry shows for the details.
    EXPECT_EQ(text, QStringLiteral("VEVENT\n"
                                   "  UID:%1\r\n"
                                   "  DTSTAMP:%2\r\n"
                                   "  DTSTART;VALUE=DATE:20270802\r\n"
                                   "  DTEND;VALUE=DATE:20270807\r\n"
                                   "  SUMMARY:Holiday\r\n"
                                   "  DESCRIPTION:Sea\r\n"
                                   "  COLOR:#336699\r\n")
                        .arg(QString::fromLatin1(uid), stamp));
    EXPECT_FALSE(entries.back().text.contains("DESCRIPTION"));
    EXPECT_EQ(Described(document, {uid, added}),
              QStringList({"2027-08-02..2027-08-06 Holiday []", "2027-09-01..2027-09-01 Day []"}));
}

TEST(PlannerDocumentTest, ChangesOfWhatIsNotThereChangeNothing) {
    PlannerDocument document = ReadOrFail(kFile);
    EventOccurrence missing = Find(document, "Standup", QDate(2027, 1, 26));
    // Wednesday 27 January is not a date of the weekly series, which falls on the 5th, 12th, 19th
    // and 26th. So no occurrence has this key.
    missing.RecurrenceId = "20270127T090000";
    EventOccurrence unknown = missing;
    // A UID that no component in kFile carries.
    unknown.Uid = "nobody";
    EXPECT_FALSE(document.Edit(missing, kRenamed, EditScope::Occurrence));
    EXPECT_FALSE(document.Delete(missing, EditScope::Occurrence));
    EXPECT_FALSE(document.Edit(unknown, kRenamed, EditScope::Series));
    EXPECT_FALSE(document.Delete(unknown, EditScope::Series));
    // An invalid first date adds nothing and returns an empty UID.
    EXPECT_TRUE(document.Add(QDate(), QDate(2027, 1, 1), kRenamed).isEmpty());
    // After every refused change, the file writes back as read.
    EXPECT_EQ(Texts(Entries(document.ToICalendar())), Texts(Entries(kFile)));
}

TEST(PlannerDocumentTest, CopiesAreIndependent) {
    const PlannerDocument original = ReadOrFail(kFile);
    const QByteArray text = original.ToICalendar();
    // The copy starts from the original's state. Its edits, deletions and additions must leave the
    // original's text and occurrences as they were.
    PlannerDocument copy = original;
    ASSERT_TRUE(copy.Edit(Find(copy, "Standup", QDate(2027, 1, 5)), kRenamed, EditScope::Series));
    ASSERT_TRUE(copy.Delete(Find(copy, "Course", QDate(2027, 6, 1)), EditScope::Occurrence));
    copy.Add(QDate(2027, 2, 1), QDate(2027, 2, 1), kRenamed);
    EXPECT_EQ(original.ToICalendar(), text);
    EXPECT_EQ(Described(original), Described(ReadOrFail(kFile)));
    EXPECT_NE(copy.ToICalendar(), text);
}

TEST(PlannerDocumentTest, ANewDocumentIsAnEmptyCalendar) {
    PlannerDocument document;
    // A default document writes only VERSION and PRODID, each line ending in CRLF.
    EXPECT_EQ(document.ToICalendar(),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//yearcal//yearcal-planner//EN\r\n"
              "END:VCALENDAR\r\n");
    const QByteArray uid = document.Add(QDate(2027, 1, 1), QDate(2027, 1, 1), {"New", "", ""});
    EXPECT_EQ(Described(ReadOrFail(document.ToICalendar())),
              QStringList({"2027-01-01..2027-01-01 New []"}));
    EXPECT_FALSE(uid.isEmpty());
}

// ---------------------------------------------------------------------------------------
// Read errors: nothing opens, and the line is named.

struct BadFile {
    std::string name;
    QByteArray text;
    // The line the error names, counted from 1. It is 0 where no line is at fault, as for a file
    // too large to read.
    int line;
    QString reason;
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class PlannerReadErrorTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(PlannerReadErrorTest, NamesTheLine) {
    ReadError error;
    // Read must fail as a whole. Only the error's line and reason are checked.
    EXPECT_FALSE(PlannerDocument::Read(GetParam().text, error));
    EXPECT_EQ(error.Line, GetParam().line);
    EXPECT_EQ(error.Reason.toStdString(), GetParam().reason.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Planner, PlannerReadErrorTest,
    ::testing::Values(
        BadFile{"MalformedLine",
                Ics({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:a", "DTSTART:2027xx", "END:VEVENT",
                     "END:VCALENDAR"}),
                4,
                "malformed iCalendar (Can't parse as DATE-TIME value in DTSTART property. "
                "Removing entire property: 2027xx)"},
        // The exporter ignores a task; the planner would write it back without the line.
        BadFile{"MalformedLineOfATask",
                Ics({"BEGIN:VCALENDAR", "BEGIN:VTODO", "DUE:soon", "END:VTODO", "END:VCALENDAR"}),
                3,
                "malformed iCalendar (Can't parse as DATE-TIME value in DUE property. Removing "
                "entire property: soon)"},
        BadFile{"UnknownProperty",
                Ics({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:a", "DTSTART;VALUE=DATE:20270101",
                     "CATEGORY;X-A=1:typo", "END:VEVENT", "END:VCALENDAR"}),
                5, "CATEGORY: a property libical does not know, which saving would drop"},
        BadFile{"UnknownComponent",
                Ics({"BEGIN:VCALENDAR", "BEGIN:VFOO", "X-A:1", "END:VFOO", "END:VCALENDAR"}), 2,
                "BEGIN:VFOO: a component libical does not know, which saving would drop"},
        // libical lets END:VCALENDAR close the event too; the calendar stays open.
        BadFile{"MissingEnd",
                Ics({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:a", "DTSTART;VALUE=DATE:20270101",
                     "END:VEVENT"}),
                1, "BEGIN:VCALENDAR has no END"},
        BadFile{"OutsideTheCalendar", Ics({"SUMMARY:Stray", "BEGIN:VCALENDAR", "END:VCALENDAR"}), 1,
                "outside BEGIN:VCALENDAR ... END:VCALENDAR"},
        BadFile{"EventWithoutStart",
                Ics({"BEGIN:VCALENDAR", "X-A:1", "BEGIN:VEVENT", "UID:a", "END:VEVENT",
                     "END:VCALENDAR"}),
                3, "an event without DTSTART"},
        // Whatever the year shown: the RRULE of 2019 is checked, though 2027 is far away.
        BadFile{"UnknownZoneOfAnOldEvent",
                Ics({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:a",
                     "DTSTART;TZID=Mars/Olympus:20190101T090000", "END:VEVENT", "END:VCALENDAR"}),
                4, "unknown time zone Mars/Olympus"},
        BadFile{"TooLarge", QByteArray(kLargestFileBytes + 1, ' '), 0,
                QStringLiteral("the file is %1 bytes, more than the 64 MiB the planner opens")
                    .arg(kLargestFileBytes + 1)}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

}  // namespace
