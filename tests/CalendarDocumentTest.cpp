// Calendar files as people have them: the document writes back every byte nobody edited,
// reads what real exports hold with warnings for what it cannot show, refuses only what is
// not a calendar, and changes exactly the event chosen.
#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>
#include <functional>
#include <string>

#include "CalendarDocument.h"
#include "EventValues.h"

// Texts in failure messages as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// The printer sits between Qt's namespace markers, beside QString, so googletest's
// argument-dependent lookup finds it when a QString comparison fails.
QT_END_NAMESPACE

namespace {

// Lines joined with CRLF.
QByteArray Ics(std::initializer_list<const char*> lines) {
    // Every line gets its own CRLF, the last one too: {"A", "B"} gives "A\r\nB\r\n", and an empty
    // list gives empty bytes.
    QByteArray text;
    for (const char* line : lines) {
        text += QByteArray(line) + "\r\n";
    }
    return text;
}

// A calendar of these lines between BEGIN:VCALENDAR and END:VCALENDAR, CRLF.
QByteArray Calendar(std::initializer_list<const char*> lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//tests//EN\r\n" + Ics(lines) +
           "END:VCALENDAR\r\n";
}

// EXPECT rather than ASSERT, so a refused file is reported and the test still runs to its
// comparisons.
CalendarDocument ReadOrFail(const QByteArray& text) {
    CalendarProblem refusal;
    std::optional<CalendarDocument> document = CalendarDocument::Read(text, refusal);
    EXPECT_TRUE(document) << refusal.Line << ": " << refusal.Reason.toStdString();
    // On refusal the test goes on with a default document, which writes an empty calendar, so the
    // comparisons that follow fail instead of reading an empty optional.
    return document ? *document : CalendarDocument();
}

// The default zone of Described and Find, so the expected dates below are Berlin's calendar days.
const QTimeZone kBerlin("Europe/Berlin");

// "FIRST..LAST NAME [RECURRENCE-ID]" of every occurrence in the year, in Berlin.
QStringList Described(const CalendarDocument& document, int year = 2027,
                      const QTimeZone& zone = kBerlin) {
    // The list keeps the order Occurrences gives, and tests compare it exactly. WebExport expects
    // 01-25 before 01-19, so that order is not sorted by date.
    QStringList described;
    for (const EventOccurrence& o : document.Occurrences(DateSpan::OfYear(year), zone)) {
        // RecurrenceId holds bytes, read as Latin-1. An event that does not repeat has an empty
        // one and shows as "[]".
        described << QStringLiteral("%1..%2 %3 [%4]")
                         .arg(o.First.toString(Qt::ISODate), o.Last.toString(Qt::ISODate), o.Name,
                              QString::fromLatin1(o.RecurrenceId));
    }
    return described;
}

QStringList Warned(const CalendarDocument& document) {
    QStringList warned;
    for (const CalendarProblem& warning : document.Warnings()) {
        // Each warning becomes "LINE: reason", matching the strings the Reading cases expect.
        warned << QStringLiteral("%1: %2").arg(warning.Line).arg(warning.Reason);
    }
    return warned;
}

// The text with one whole line (without its line end) replaced by others.
QByteArray Replaced(const QByteArray& text, const QByteArray& line, const QByteArray& by) {
    // The search takes a newline before and CRLF after, so only a whole line matches, and never
    // the text's first line. "SUMMARY:Standup" therefore finds that exact line and not
    // "SUMMARY:Standup moved". Only the first match is used.
    const qsizetype at = text.indexOf("\n" + line + "\r\n");
    EXPECT_GE(at, 0) << line.toStdString();
    QByteArray result = text;
    // `at + 1` steps past the newline, and `size + 2` takes the line with its CRLF. So `by` must
    // bring its own line end, and an empty `by` removes the line.
    return result.replace(at + 1, line.size() + 2, by);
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

QByteArray Fixture(const char* name) {
    // The folder comes from a macro the build defines. The name is appended after a slash.
    QFile file(QStringLiteral(YEARCAL_CALFILE_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    // A file that does not open fails the expectation, and the case then runs on empty bytes.
    return file.readAll();
}

// ---------------------------------------------------------------------------------------
// Written back byte for byte: real exports and the shapes they have.

struct RoundTrip {
    // Used as the case's name in googletest's output, so it must be letters, digits and
    // underscores.
    std::string name;
    QByteArray text;
};

// Prints only the case's name, so a failing case is named rather than dumped as a byte array.
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, WritesBackTheBytesItRead) {
    // The first check is that unedited bytes come back exactly, line ends, folds and trailing text
    // included.
    const CalendarDocument document = ReadOrFail(GetParam().text);
    EXPECT_EQ(document.ToICalendar(), GetParam().text);
    // And a copy with an event added and taken back writes the same bytes again.
    CalendarDocument changed = document;
    // A nonzero id means the event was added. AddWritesTheOriginalBytesAndOneComponent shows 0 for
    // a refusal.
    const quint64 added = changed.Add(QDate(2027, 2, 1), QDate(2027, 2, 1), {"Added", "", ""});
    ASSERT_NE(added, 0u);
    EventOccurrence occurrence;
    // Only the event id is set. Deleting by Series needs nothing else of the occurrence.
    occurrence.Event = added;
    ASSERT_TRUE(changed.Delete(occurrence, EditScope::Series));
    // Adding and then deleting leaves no trace: no line end, fold or order in the untouched parts
    // changes.
    EXPECT_EQ(changed.ToICalendar(), GetParam().text);
}

// The round trip covers each fixture and each inline file. MixedLineEnds mixes CRLF, bare LF and a
// lone CR, a blank "\n\r\n" line, folds that go on with a space and with a tab, and text after
// END:VCALENDAR. Adjacent string literals make one long line each, as in the ATTENDEE and
// DESCRIPTION lines.
INSTANTIATE_TEST_SUITE_P(
    Files, RoundTripTest,
    ::testing::Values(
        RoundTrip{"PlannersFile", kFile}, RoundTrip{"WebExport", Fixture("web-export.ics")},
        RoundTrip{"GroupwareWithWindowsZones", Fixture("groupware-windows-zones.ics")},
        RoundTrip{"HolidayFeedWithoutFinalLineEnd", Fixture("holiday-feed.ics")},
        RoundTrip{"PhoneExportLfWithByteOrderMark", Fixture("phone-export.ics")},
        // What libical's writer changed: unknown and multi-valued parameters, an escaped
        // comma, spaces around a value, typed X- values, overflowing numbers, a UTC time,
        // a zone name with commas, a 73-octet value, lower-case names.
        RoundTrip{"WhatLibicalRewrote",
                  Calendar({"BEGIN:VTIMEZONE",
                            "TZID:Canberra, Melbourne, Sydney",
                            "BEGIN:STANDARD",
                            "DTSTART:19700101T000000",
                            "TZOFFSETFROM:+5744",
                            "TZOFFSETTO:+1000",
                            "END:STANDARD",
                            "END:VTIMEZONE",
                            "BEGIN:VEVENT",
                            "UID:x",
                            "DTSTART;TZID=\"Canberra, Melbourne, Sydney\":20270101T090000",
                            "SUMMARY;FOO=bar:  spaced  ",
                            "ATTENDEE;MEMBER=\"mailto:a@x\",\"mailto:b@x\";DELEGATED-TO=\"mailto:c"
                            "@x\",\"mailto:d@x\":mailto:e@x",
                            "CATEGORIES:Meeting\\, John",
                            "X-INVALID;VALUE=INTEGER:foobar",
                            "DURATION:P999999999999999999W",
                            "DTSTAMP:20261201T080000Z",
                            "DESCRIPTION:abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz012345"
                            "67890123",
                            "location:lower case",
                            "END:VEVENT"})},
        RoundTrip{"MixedLineEndsBlankLinesAndTrailingText",
                  "BEGIN:VCALENDAR\r\nVERSION:2.0\n\r\nBEGIN:VEVENT\rUID:m\r\nDTSTART;VALUE=DATE:"
                  "20270101\nSUMMARY:folded\r\n  over\r\n\tlines\nEND:VEVENT\r\n\r\n"
                  "END:VCALENDAR\r\n\r\nsent from my phone\r\n"},
        RoundTrip{
            "UnknownComponentsAndProperties",
            Calendar({"LINK;REL=related:https://example.org", "BEGIN:X-PARTY", "X-GUESTS:12",
                      "BEGIN:VEVENT", "UID:inside-x", "END:VEVENT", "END:X-PARTY",
                      "BEGIN:VAVAILABILITY", "UID:a", "END:VAVAILABILITY", "BEGIN:VEVENT", "UID:e",
                      "DTSTART;VALUE=DATE:20270101", "SUBCALENDAR-ID:7", "END:VEVENT"})}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// What real files hold: shown where it can be, a warning where it cannot.

struct Reading {
    // As the Reading cases below write their files.
    std::string name;
    QByteArray text;
    // Every shown occurrence of 2027 in Berlin, as Described words it and in its order.
    QStringList shown;  // in 2027, in Berlin
    // Each warning as Warned words it. Empty when the file reads cleanly.
    QStringList warnings;
};

void PrintTo(const Reading& c, std::ostream* os) {
    *os << c.name;
}

class ReadingTest : public ::testing::TestWithParam<Reading> {};

TEST_P(ReadingTest, ShowsWhatItCanAndWarnsOfTheRest) {
    // Both lists are compared whole, so an extra or a missing occurrence or warning fails the
    // case.
    const CalendarDocument document = ReadOrFail(GetParam().text);
    EXPECT_EQ(Described(document), GetParam().shown);
    EXPECT_EQ(Warned(document), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadingTest,
    ::testing::Values(
        Reading{"WebExport",
                Fixture("web-export.ics"),
                {"2027-01-04..2027-01-04 School run [20270104T073000]",
                 "2027-01-25..2027-01-25 School run [20270125T073000]",
                 "2027-01-19..2027-01-19 School run [20270118T073000]",
                 "2027-07-14..2027-07-14 Grandma's birthday []"},
                {}},
        // Windows names through Qt's mapping: 05:00 in Tokyo is 21:00 the day before in
        // Berlin. A name no database knows leaves the time local, with a warning.
        Reading{
            "GroupwareWithWindowsZones",
            Fixture("groupware-windows-zones.ics"),
            {"2027-03-02..2027-03-02 Budget review []", "2027-03-09..2027-03-09 Call with Tokyo []",
             "2027-04-01..2027-04-01 Old zone name []"},
            {"34: the time zone \"US-Eastern\" is not known: its times are shown as local "
             "times",
             "35: the time zone \"US-Eastern\" is not known: its times are shown as local "
             "times"}},
        Reading{
            "HolidayFeed",
            Fixture("holiday-feed.ics"),
            {"2027-01-01..2027-01-01 New Year's Day []", "2027-10-03..2027-10-03 Day of Unity []"},
            {}},
        // libical's own prefix names a zone of the system; a VTIMEZONE after the events
        // still gives theirs; an event without a start is kept and named.
        Reading{"PhoneExport",
                Fixture("phone-export.ics"),
                {"2027-05-05..2027-05-05 Choir []", "2027-06-01..2027-06-01 Dentist []"},
                {"26: the event \"Someday\" is kept in the file but not shown: it has no start "
                 "(DTSTART)"}},
        Reading{"ValuesThatDoNotParse",
                Calendar({"BEGIN:VEVENT",
                          "UID:a",
                          "DTSTART:2027xx",
                          "SUMMARY:Bad start",
                          "END:VEVENT",
                          "BEGIN:VEVENT",
                          "UID:b",
                          "DTSTART;VALUE=DATE:20270105",
                          "DTEND;VALUE=DATE:20270101",
                          "SUMMARY:Backwards",
                          "END:VEVENT",
                          "BEGIN:VEVENT",
                          "UID:c",
                          "DTSTART;VALUE=DATE:20270105",
                          "RRULE:FREQ=SOMETIMES",
                          "SUMMARY:Bad rule",
                          "END:VEVENT",
                          "BEGIN:VEVENT",
                          "UID:d",
                          "DTSTART;VALUE=DATE:20270105",
                          "DURATION:P999999999999999999W",
                          "SUMMARY:Forever",
                          "END:VEVENT",
                          "BEGIN:VEVENT",
                          "UID:e",
                          "DTSTART;VALUE=DATE:20270106",
                          "SUMMARY:Fine",
                          "END:VEVENT"}),
                {"2027-01-06..2027-01-06 Fine []"},
                {"6: the event \"Bad start\" is kept in the file but not shown: its DTSTART "
                 "cannot be read",
                 "12: the event \"Backwards\" is kept in the file but not shown: it ends before "
                 "it starts",
                 "18: the event \"Bad rule\" is kept in the file but not shown: its RRULE cannot "
                 "be read",
                 "24: the event \"Forever\" is kept in the file but not shown: its DURATION is "
                 "longer than the calendar's years"}},
        // A flight from Los Angeles at 10:00 lands in Tokyo at 08:00 the next day: five
        // hours, on one day in Berlin (19:00 to 00:00).
        Reading{
            "AFlightAcrossZones",
            Calendar({"BEGIN:VEVENT", "UID:f", "DTSTART;TZID=America/Los_Angeles:20270310T100000",
                      "DTEND;TZID=Asia/Tokyo:20270311T080000", "SUMMARY:Flight", "END:VEVENT"}),
            {"2027-03-10..2027-03-10 Flight []"},
            {}},
        Reading{"StructureKeptUnread",
                "junk before\r\n" +
                    Calendar({"BEGIN:VEVENT", "UID:a", "DTSTART;VALUE=DATE:20270102",
                              "SUMMARY:Shown", "BEGIN:VALARM", "END:VEVENT"}) +
                    "BEGIN:VTODO\r\nEND:VTODO\r\nEND:VFOO\r\n",
                {"2027-01-02..2027-01-02 Shown []"},
                {"1: text outside BEGIN:VCALENDAR … END:VCALENDAR is kept, not read",
                 "10: END:VEVENT also closes BEGIN:VALARM of line 9",
                 "12: BEGIN:VTODO outside every VCALENDAR is kept, not read",
                 "14: END:VFOO closes no BEGIN and is kept, not read"}}),
    [](const ::testing::TestParamInfo<Reading>& info) { return info.param.name; });

TEST(CalendarDocumentTest, OccurrencesOfOneDayAreEachListedWithTheirTimes) {
    // FREQ=HOURLY with INTERVAL=12 and COUNT=2 gives two starts twelve hours apart on one day:
    // 08:00 and 20:00 UTC, each lasting the hour DURATION gives.
    const CalendarDocument document = ReadOrFail(
        Calendar({"BEGIN:VEVENT", "UID:s", "DTSTART:20270105T080000Z", "DURATION:PT1H",
                  "RRULE:FREQ=HOURLY;INTERVAL=12;COUNT=2", "SUMMARY:Pill", "END:VEVENT"}));
    const std::vector<EventOccurrence> shown =
        document.Occurrences(DateSpan::OfYear(2027), QTimeZone::utc());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Start, QDateTime(QDate(2027, 1, 5), QTime(8, 0), QTimeZone::utc()));
    EXPECT_EQ(shown[1].Start, QDateTime(QDate(2027, 1, 5), QTime(20, 0), QTimeZone::utc()));
    EXPECT_EQ(shown[1].End, QDateTime(QDate(2027, 1, 5), QTime(21, 0), QTimeZone::utc()));
    // The RECURRENCE-ID of a repeat of a UTC start is written in UTC form, with its trailing Z.
    EXPECT_EQ(shown[1].RecurrenceId, "20270105T200000Z");
    CalendarDocument changed = document;
    // The delete works on a copy. The comparison that follows compares whole occurrences, so the
    // one that stays must be unchanged in every field.
    ASSERT_TRUE(changed.Delete(shown[1], EditScope::Occurrence));
    EXPECT_EQ(changed.Occurrences(DateSpan::OfYear(2027), QTimeZone::utc()),
              std::vector<EventOccurrence>{shown[0]});
}

// Past libical's last year (2582) the occurrences go on as the calendar repeats itself
// every 400 years; a COUNT still counts from DTSTART.
TEST(CalendarDocumentTest, RecurringEventsShowInEveryYearUpTo9999) {
    // The COUNT and UNTIL events start before 2583 and reach past it. That is where the stepping
    // has to carry on past libical's last year.
    const CalendarDocument document = ReadOrFail(Calendar({"BEGIN:VEVENT",
                                                           "UID:m",
                                                           "DTSTART;VALUE=DATE:20200706",
                                                           "RRULE:FREQ=YEARLY;BYMONTH=7;BYDAY=1MO",
                                                           "SUMMARY:First Monday of July",
                                                           "END:VEVENT",
                                                           "BEGIN:VEVENT",
                                                           "UID:w",
                                                           "DTSTART;VALUE=DATE:20270104",
                                                           "RRULE:FREQ=WEEKLY;INTERVAL=3",
                                                           "SUMMARY:Every third week",
                                                           "END:VEVENT",
                                                           "BEGIN:VEVENT",
                                                           "UID:c",
                                                           "DTSTART;VALUE=DATE:25800101",
                                                           "RRULE:FREQ=YEARLY;COUNT=5",
                                                           "SUMMARY:Five new years",
                                                           "END:VEVENT",
                                                           "BEGIN:VEVENT",
                                                           "UID:u",
                                                           "DTSTART;VALUE=DATE:20270101",
                                                           "RRULE:FREQ=YEARLY;UNTIL=25830101",
                                                           "SUMMARY:Until 2583",
                                                           "END:VEVENT"}));
    for (const int year : {2582, 2583, 2584, 5000, 9999}) {
        SCOPED_TRACE(year);
        // The expected dates are worked out with QDate alone, without the document. July's first
        // Monday is found by walking from July 1.
        QStringList expected;
        QDate july(year, 7, 1);
        while (july.dayOfWeek() != Qt::Monday) {
            july = july.addDays(1);
        }
        // Steps of 21 days from 2027-01-04 up to the year asked, keeping the dates within it. For
        // 9999 that is over 130000 steps.
        for (QDate day(2027, 1, 4); day.year() <= year; day = day.addDays(21)) {
            if (day.year() == year) {
                expected
                    << QStringLiteral("%1..%1 Every third week []").arg(day.toString(Qt::ISODate));
            }
        }
        QStringList shown = Described(document, year, QTimeZone::utc());
        QStringList weekly;
        QStringList others;
        for (const QString& line : shown) {
            (line.contains("third week") ? weekly : others) << line.section(' ', 0, -2);
        }
        // The counts are compared first. The element loop then stops at the shorter list, so a
        // count mismatch cannot index past an end.
        EXPECT_EQ(weekly.size(), expected.size());
        for (qsizetype i = 0; i < std::min(weekly.size(), expected.size()); ++i) {
            EXPECT_EQ(weekly[i] + " []", expected[i]);
        }
        QStringList expectedOthers{
            QStringLiteral("%1..%1 First Monday of July").arg(july.toString(Qt::ISODate))};
        // DTSTART 2580-01-01 with COUNT=5 gives 2580 to 2584, so the event shows up to 2584.
        if (year <= 2584) {
            expectedOthers << QStringLiteral("%1-01-01..%1-01-01 Five new years").arg(year);
        }
        // UNTIL=25830101 falls on an occurrence's own date and includes it, so 2583 still shows
        // the event.
        if (year <= 2583) {
            expectedOthers << QStringLiteral("%1-01-01..%1-01-01 Until 2583").arg(year);
        }
        // Sorted on both sides, as only the weekly series' order is checked.
        others.sort();
        expectedOthers.sort();
        EXPECT_EQ(others, expectedOthers);
    }
}

// A rule that never matches, or matches too rarely for its steps, gives up at once; a daily
// rule that matches no day shown shows nothing, quietly.
TEST(CalendarDocumentTest, RulesThatNeverOrRarelyMatchEndAtOnce) {
    // BYMONTH=2 with BYMONTHDAY=30 matches no day. MINUTELY with BYDAY=MO, counted from December
    // 2026 to the end of 2027, takes about 570000 minutes. SECONDLY runs through 200000 steps in
    // about two and a third days, still in 2026. All three run out of steps. The daily rule from
    // 1900 takes about 46700 days to reach the end of 2027, under the bound, so it ends without a
    // word.
    const CalendarDocument document =
        ReadOrFail(Calendar({"BEGIN:VEVENT",
                             "UID:n",
                             "DTSTART:20260101T000000Z",
                             "RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30",
                             "SUMMARY:Never",
                             "END:VEVENT",
                             "BEGIN:VEVENT",
                             "UID:r",
                             "DTSTART:20261201T000000Z",
                             "RRULE:FREQ=MINUTELY;BYDAY=MO",
                             "SUMMARY:Rarely",
                             "END:VEVENT",
                             "BEGIN:VEVENT",
                             "UID:t",
                             "DTSTART:20261201T000000Z",
                             "RRULE:FREQ=SECONDLY",
                             "SUMMARY:Tick",
                             "END:VEVENT",
                             "BEGIN:VEVENT",
                             "UID:d",
                             "DTSTART;VALUE=DATE:19000101",
                             "RRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30",
                             "SUMMARY:Daily never",
                             "END:VEVENT"}));
    std::vector<CalendarProblem> skipped;
    const std::vector<EventOccurrence> shown =
        document.Occurrences(DateSpan::OfYear(2027), QTimeZone::utc(), &skipped);
    EXPECT_TRUE(shown.empty());
    QStringList reasons;
    for (const CalendarProblem& problem : skipped) {
        reasons << problem.Reason;
    }
    const QString tooMany = QStringLiteral(
        "is shown only in part: its repeat rule takes more than 200000 steps "
        "before 2027 ends");
    // One reason per event, in the file's order, each starting with the event's quoted name.
    // "Daily never" is absent.
    EXPECT_EQ(reasons,
              QStringList({"the event \"Never\" " + tooMany, "the event \"Rarely\" " + tooMany,
                           "the event \"Tick\" " + tooMany}));
}

// The work of one file's events together is bounded too: what one event takes is taken from
// what is left for the others, and an event that finds none left gives up.
TEST(CalendarDocumentTest, TheEventsOfAFileShareOneBudget) {
    const NonFatalErrors nonFatal;
    // The lines end in bare LF. ParseComponent is called directly, without a document.
    const ComponentPtr daily =
        ParseComponent("BEGIN:VEVENT\nDTSTART;VALUE=DATE:20270101\nRRULE:FREQ=DAILY\nEND:VEVENT\n");
    ASSERT_TRUE(daily);
    const EventValues values =
        ReadEventValues(daily.get(), {}, 1, CalendarZones::Shared(QByteArray()));
    // An empty Unshown means the event was read as showable, so only the budget can stop its
    // expansion.
    ASSERT_TRUE(values.Unshown.isEmpty());
    for (const bool steps : {true, false}) {
        ExpansionBudget budget;
        (steps ? budget.Steps : budget.Shown) = 10;
        std::vector<ExpandedOccurrence> occurrences;
        const std::optional<CalendarProblem> problem =
            ExpandEvent(values, {}, DateSpan::OfYear(2027), QTimeZone::utc(), occurrences, &budget);
        ASSERT_TRUE(problem) << steps;
        // The reason's opening words tell which of the two budgets ran out.
        EXPECT_TRUE(problem->Reason.startsWith(steps ? "the file's repeat rules together take"
                                                     : "the file's events have more occurrences"))
            << problem->Reason.toStdString();
        // From 2027-01-01 each daily step is one occurrence, so the bound of 10 allows one either
        // way, depending on where the budget is checked.
        EXPECT_LE(occurrences.size(), 11u);
        EXPECT_GE(occurrences.size(), 9u);
    }
}

// ---------------------------------------------------------------------------------------
// Refused: only what is not a calendar, with the line and a reason in words.

struct Refused {
    std::string name;
    QByteArray text;
    int line;
    QString reason;
};

void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

class RefusalTest : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusalTest, NamesTheLineInWords) {
    CalendarProblem refusal;
    // Read returns an optional document, so EXPECT_FALSE checks that no document came back.
    EXPECT_FALSE(CalendarDocument::Read(GetParam().text, refusal));
    EXPECT_EQ(refusal.Line, GetParam().line);
    // Compared as std::string so that a mismatch prints both reasons as text.
    EXPECT_EQ(refusal.Reason.toStdString(), GetParam().reason.toStdString());
}

QByteArray Nested(int depth) {
    // Depth BEGIN lines and then as many END lines: Nested(3) is six lines, with the third BEGIN
    // three deep.
    return QByteArray("BEGIN:VCALENDAR\r\n").repeated(depth) +
           QByteArray("END:VCALENDAR\r\n").repeated(depth);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusalTest,
    ::testing::Values(
        Refused{"Empty", "", 1, "there is no BEGIN:VCALENDAR: this is not a calendar file"},
        Refused{"Notes", "just some notes\r\n", 1,
                "there is no BEGIN:VCALENDAR: this is not a calendar file"},
        Refused{"CutOff", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\n", 1,
                "the file ends inside BEGIN:VCALENDAR of this line: it seems cut off"},
        Refused{"NotUtf8", Calendar({"BEGIN:VEVENT", "SUMMARY:caf\xe9", "END:VEVENT"}), 5,
                "this line is not UTF-8 text"},
        Refused{"Nul", QByteArray("BEGIN:VCALENDAR\r\nSUMMARY:a\0b\r\nEND:VCALENDAR\r\n", 42), 2,
                "a NUL byte: this is not a text file"},
        Refused{"HundredThousandNestedCalendars", Nested(100'000), 101,
                "components are nested more than 100 deep: this is not a calendar file"},
        Refused{"TooLarge", QByteArray(kLargestFileBytes + 1, ' '), 0,
                "the file is larger than 64 MiB, more than a calendar holds"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return info.param.name; });

TEST(CalendarDocumentTest, NestingUpToTheLimitOpens) {
    CalendarProblem refusal;
    // The refusal's reason is printed only if the file fails to open.
    EXPECT_TRUE(CalendarDocument::Read(Nested(kDeepestNesting), refusal))
        << refusal.Reason.toStdString();
}

// ---------------------------------------------------------------------------------------
// Changes: exactly the lines they set, in the file's own line ends.

const EventFields kRenamed{"Renamed", "", "orange"};

EventOccurrence Find(const CalendarDocument& document, const QString& name, QDate first) {
    // Only 2027, in Berlin: each change below picks its occurrence by name and first day.
    for (const EventOccurrence& o : document.Occurrences(DateSpan::OfYear(2027), kBerlin)) {
        if (o.Name == name && o.First == first) {
            return o;
        }
    }
    // A missing occurrence fails the test and returns a default one. The change made with it is
    // then checked on as usual.
    ADD_FAILURE() << "no " << name.toStdString() << " on " << first.toString().toStdString();
    return {};
}

struct Change {
    std::string name;
    // Makes the change on the document read from kFile, reporting whether it was made.
    std::function<bool(CalendarDocument&)> change;
    // The file as it is to be written.
    std::function<QByteArray()> written;
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class ChangeTest : public ::testing::TestWithParam<Change> {};

TEST_P(ChangeTest, WritesOnlyTheLinesItSets) {
    CalendarDocument document = ReadOrFail(kFile);
    // Asserted, so a refused change does not go on to compare bytes.
    ASSERT_TRUE(GetParam().change(document));
    const QByteArray written = document.ToICalendar();
    // Compared as std::string, so a mismatch shows both files as text.
    EXPECT_EQ(written.toStdString(), GetParam().written().toStdString());
    // What it writes it reads again, and writes again the same.
    EXPECT_EQ(ReadOrFail(written).ToICalendar(), written);
}

// The text of kFile from where `first` starts up to where `last` starts.
QByteArray Lines(const QByteArray& first, const QByteArray& last) {
    const qsizetype from = kFile.indexOf(first);
    // `last` is looked for only after `first`, and the result stops before it.
    // Lines("DESCRIPTION:Zug um 8:15", "COLOR:teal") is the description line and its folded
    // continuation, each with its CRLF.
    const qsizetype to = kFile.indexOf(last, from);
    EXPECT_TRUE(from >= 0 && to >= 0) << first.toStdString();
    return kFile.mid(from, to - from);
}

QByteArray InsertedBefore(const QByteArray& text, const QByteArray& line, qsizetype after,
                          const QByteArray& inserted) {
    QByteArray result = text;
    // `after` picks which occurrence of the line is meant: the first line + CRLF found from there
    // gets `inserted` just before it, and `inserted` brings its own line end.
    return result.insert(result.indexOf(line + "\r\n", after), inserted);
}

INSTANTIATE_TEST_SUITE_P(
    Document, ChangeTest,
    ::testing::Values(
        // The name keeps its LANGUAGE; the folded details go with their field; the colour's
        // line changes in place.
        Change{"EditAnEvent",
               [](CalendarDocument& d) {
                   // kRenamed has an empty description, so the trip loses its DESCRIPTION line and
                   // its folded continuation as well.
                   return d.Edit(Find(d, "Reise nach Köln", QDate(2027, 3, 1)), kRenamed,
                                 EditScope::Series);
               },
               [] {
                   QByteArray text = Replaced(kFile, "SUMMARY;LANGUAGE=de:Reise nach Köln",
                                              "SUMMARY;LANGUAGE=de:Renamed\r\n");
                   text = Replaced(text, "COLOR:teal", "COLOR:orange\r\n");
                   // The two lines are taken from kFile, and they are unchanged in `text`, so they
                   // are found there the same.
                   const QByteArray details = Lines("DESCRIPTION:Zug um 8:15", "COLOR:teal");
                   return text.remove(text.indexOf(details), details.size());
               }},
        Change{"EditASeriesAndItsOverride",
               [](CalendarDocument& d) {
                   return d.Edit(Find(d, "Standup", QDate(2027, 1, 26)), {"Daily", "", ""},
                                 EditScope::Series);
               },
               [] {
                   // The first call matches only the exact "SUMMARY:Standup" line, so the
                   // override's line is still there for the second.
                   QByteArray text = Replaced(kFile, "SUMMARY:Standup", "SUMMARY:Daily\r\n");
                   return Replaced(text, "SUMMARY:Standup moved", "SUMMARY:Daily\r\n");
               }},
        Change{"DeleteOneOccurrence",
               [](CalendarDocument& d) {
                   // 01-26 is the last of COUNT=4 (01-05, 01-12, 01-19, 01-26). It goes by an
                   // EXDATE in the series' own zone.
                   return d.Delete(Find(d, "Standup", QDate(2027, 1, 26)), EditScope::Occurrence);
               },
               [] {
                   // kFile has a single VALARM, the weekly series', so the EXDATE goes at the end
                   // of that series' own lines, before its alarm.
                   return InsertedBefore(kFile, "BEGIN:VALARM", 0,
                                         "EXDATE;TZID=Europe/Berlin:20270126T090000\r\n");
               }},
        Change{"DeleteTheOverride",
               [](CalendarDocument& d) {
                   return d.Delete(Find(d, "Standup moved", QDate(2027, 1, 20)),
                                   EditScope::Occurrence);
               },
               [] {
                   QByteArray text = kFile;
                   // The override's lines, from its BEGIN:VEVENT up to the trip's.
                   const QByteArray instance = Lines(
                       "BEGIN:VEVENT\r\nUID:weekly\r\nDTSTAMP:"
                       "20260101T120000Z\r\nRECURRENCE-ID",
                       "BEGIN:VEVENT\r\nUID:trip");
                   text.remove(text.indexOf(instance), instance.size());
                   // The override goes, and an EXDATE at its RECURRENCE-ID keeps the rule from
                   // showing 01-19 again.
                   return InsertedBefore(text, "BEGIN:VALARM", 0,
                                         "EXDATE;TZID=Europe/Berlin:20270119T090000\r\n");
               }},
        Change{"DeleteOneDateOfASeries",
               [](CalendarDocument& d) {
                   // The series is of dates, so the EXDATE is written as a date too.
                   return d.Delete(Find(d, "Course", QDate(2027, 6, 2)), EditScope::Occurrence);
               },
               [] {
                   // Searching from UID:daily makes the END:VEVENT found the daily series' own.
                   return InsertedBefore(kFile, "END:VEVENT", kFile.indexOf("UID:daily"),
                                         "EXDATE;VALUE=DATE:20270602\r\n");
               }},
        Change{"DeleteASeriesWithItsOverride",
               [](CalendarDocument& d) {
                   return d.Delete(Find(d, "Standup moved", QDate(2027, 1, 20)), EditScope::Series);
               },
               [] {
                   QByteArray text = kFile;
                   // The series and its override stand together in kFile, so one cut from the
                   // weekly BEGIN:VEVENT to the trip's removes both.
                   const QByteArray series =
                       Lines("BEGIN:VEVENT\r\nUID:weekly", "BEGIN:VEVENT\r\nUID:trip");
                   return text.remove(text.indexOf(series), series.size());
               }},
        // The new instance follows the series: its DTSTART and DTEND moved, no RRULE or
        // EXDATE, a RECURRENCE-ID, the new name; its alarm kept.
        Change{"EditOneOccurrence",
               [](CalendarDocument& d) {
                   return d.Edit(Find(d, "Standup", QDate(2027, 1, 26)), {"Late", "", ""},
                                 EditScope::Occurrence);
               },
               [] {
                   // The new instance goes after the existing override, before the trip. Its
                   // RECURRENCE-ID, in the series' zone, is the start it replaces.
                   return InsertedBefore(
                       kFile, "BEGIN:VEVENT\r\nUID:trip", 0,
                       Ics({"BEGIN:VEVENT", "UID:weekly", "DTSTAMP:20260101T120000Z",
                            "DTSTART;TZID=Europe/Berlin:20270126T090000",
                            "DTEND;TZID=Europe/Berlin:20270126T100000", "SUMMARY:Late",
                            "RECURRENCE-ID;TZID=Europe/Berlin:20270126T090000", "BEGIN:VALARM",
                            "ACTION:DISPLAY", "DESCRIPTION:Standup soon", "TRIGGER:-PT10M",
                            "END:VALARM", "END:VEVENT"}));
               }}),
    [](const ::testing::TestParamInfo<Change>& info) { return info.param.name; });

// A line whose name starts with a control character names nothing: a new name is a line of
// its own, and it shows.
TEST(CalendarDocumentTest, ANewNameShowsWhateverTheOldLinesHeld) {
    // The "\v" line is not a SUMMARY. The bare "SUMMARY" line, which has no colon, is the one the
    // edit rewrites.
    const QByteArray text = Calendar({"BEGIN:VEVENT", "UID:b", "DTSTART;VALUE=DATE:20270102",
                                      "\vSUMMARY:Vertical tab", "SUMMARY", "END:VEVENT"});
    CalendarDocument document = ReadOrFail(text);
    const std::vector<EventOccurrence> shown =
        document.Occurrences(DateSpan::OfYear(2027), kBerlin);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(document.Edit(shown[0], {"Renamed", "", ""}, EditScope::Series));
    EXPECT_EQ(Described(document), QStringList({"2027-01-02..2027-01-02 Renamed []"}));
    // Replaced matches "\nSUMMARY\r\n", only the bare line. The line that starts with the vertical
    // tab is written back unchanged.
    EXPECT_EQ(document.ToICalendar().toStdString(),
              Replaced(text, "SUMMARY", "SUMMARY:Renamed\r\n").toStdString());
}

TEST(CalendarDocumentTest, AddWritesTheOriginalBytesAndOneComponent) {
    // Bare LF and no final line end. The added event is written in LF, and the text still ends
    // without one.
    const QByteArray lf = "BEGIN:VCALENDAR\nVERSION:2.0\nEND:VCALENDAR";
    CalendarDocument document = ReadOrFail(lf);
    // The first date is the later one. The event is written from 08-02, with DTEND 08-07, the day
    // after the last, as DTEND of dates is exclusive.
    const quint64 added = document.Add(QDate(2027, 8, 6), QDate(2027, 8, 2),
                                       {QString(40, QChar(0x00E9)), "Sea, sun; sand", "#336699"});
    ASSERT_NE(added, 0u);
    const QByteArray written = document.ToICalendar();
    // In the file's own line ends; the stamp is now, the UID new.
    const qsizetype begin = written.indexOf("BEGIN:VEVENT\n");
    ASSERT_EQ(written.left(begin), "BEGIN:VCALENDAR\nVERSION:2.0\n");
    EXPECT_TRUE(written.endsWith("END:VEVENT\nEND:VCALENDAR"));
    // Split from BEGIN:VEVENT: BEGIN, UID, DTSTAMP, DTSTART, DTEND, two lines of SUMMARY,
    // DESCRIPTION, COLOR, END:VEVENT and END:VCALENDAR make 11.
    const QList<QByteArray> lines = written.mid(begin).split('\n');
    ASSERT_EQ(lines.size(), 11) << written.toStdString();
    EXPECT_TRUE(lines[1].startsWith("UID:"));
    EXPECT_TRUE(lines[2].startsWith("DTSTAMP:") && lines[2].endsWith("Z"));
    EXPECT_EQ(lines[3], "DTSTART;VALUE=DATE:20270802");
    EXPECT_EQ(lines[4], "DTEND;VALUE=DATE:20270807");
    // 80 octets of name fold at 75 without splitting a character.
    EXPECT_EQ(lines[5].size(), 74);
    EXPECT_EQ(lines[6], " " + QString(7, QChar(0x00E9)).toUtf8());
    // The comma and the semicolon are escaped with a backslash in the written text.
    EXPECT_EQ(lines[7], "DESCRIPTION:Sea\\, sun\\; sand");
    EXPECT_EQ(lines[8], "COLOR:#336699");
    EXPECT_EQ(Described(ReadOrFail(written)),
              QStringList{"2027-08-02..2027-08-06 " + QString(40, QChar(0x00E9)) + " []"});
    // An invalid date is refused with 0, and so is the calendar's last day.
    EXPECT_EQ(document.Add(QDate(), QDate(2027, 1, 1), kRenamed), 0u);
    EXPECT_EQ(document.Add(QDate(9999, 12, 31), QDate(9999, 12, 31), kRenamed), 0u);
}

// ---------------------------------------------------------------------------------------
// Identity: the event chosen, never another that shares its UID or lacks one.

TEST(CalendarDocumentTest, EventsAreNamedByTheirPlaceNotTheirUid) {
    const QByteArray text =
        Calendar({"BEGIN:VEVENT", "DTSTART;VALUE=DATE:20270101", "SUMMARY:No UID one", "END:VEVENT",
                  "BEGIN:VEVENT", "DTSTART;VALUE=DATE:20270102", "SUMMARY:No UID two", "END:VEVENT",
                  "BEGIN:VEVENT", "UID:same", "DTSTART;VALUE=DATE:20270103", "SUMMARY:Same one",
                  "END:VEVENT", "BEGIN:VEVENT", "UID:same", "DTSTART;VALUE=DATE:20270104",
                  "SUMMARY:Same two", "END:VEVENT"});
    CalendarDocument document = ReadOrFail(text);
    // Neither event has a UID. The edit must reach the second one by its place alone.
    ASSERT_TRUE(document.Edit(Find(document, "No UID two", QDate(2027, 1, 2)), {"Two", "", ""},
                              EditScope::Series));
    // Both events share UID "same". Deleting the series of the first leaves the second.
    ASSERT_TRUE(document.Delete(Find(document, "Same one", QDate(2027, 1, 3)), EditScope::Series));
    EXPECT_EQ(Described(document),
              QStringList({"2027-01-01..2027-01-01 No UID one []", "2027-01-02..2027-01-02 Two []",
                           "2027-01-04..2027-01-04 Same two []"}));
    EventOccurrence gone;
    // An id that names no event: both Edit and Delete report false.
    gone.Event = 999;
    EXPECT_FALSE(document.Edit(gone, kRenamed, EditScope::Series));
    EXPECT_FALSE(document.Delete(gone, EditScope::Series));
}

// Group-ware writes an instance that moves "this and future" occurrences with a rule of its
// own: one of its occurrences goes alone.
TEST(CalendarDocumentTest, OneOccurrenceOfAnOverrideWithItsOwnRuleGoesAlone) {
    CalendarDocument document = ReadOrFail(Calendar(
        {"BEGIN:VEVENT", "UID:g", "DTSTART;VALUE=DATE:20270104", "RRULE:FREQ=WEEKLY;COUNT=3",
         "SUMMARY:Gym", "END:VEVENT", "BEGIN:VEVENT", "UID:g",
         "RECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE:20270118", "DTSTART;VALUE=DATE:20270119",
         "RRULE:FREQ=MONTHLY;COUNT=12", "SUMMARY:Gym on Tuesdays", "END:VEVENT"}));
    // COUNT=3 gives 01-04, 01-11 and 01-18. The override replaces 01-18 and its own monthly rule
    // gives 12, from 01-19 to 12-19: 2 + 12 = 14.
    EXPECT_EQ(Described(document).size(), 14);
    ASSERT_TRUE(document.Delete(Find(document, "Gym on Tuesdays", QDate(2027, 3, 19)),
                                EditScope::Occurrence));
    const QStringList after = Described(document);
    EXPECT_EQ(after.size(), 13);
    // The override's occurrences carry its rule's dates as their RECURRENCE-IDs, as in [20270319].
    EXPECT_FALSE(after.contains("2027-03-19..2027-03-19 Gym on Tuesdays [20270319]"));
    EXPECT_TRUE(after.contains("2027-04-19..2027-04-19 Gym on Tuesdays [20270419]"));
    // Editing its first occurrence, the one it overrides, moves that one alone.
    ASSERT_TRUE(document.Edit(Find(document, "Gym on Tuesdays", QDate(2027, 1, 19)),
                              {"Gym moved", "", ""}, EditScope::Occurrence));
    // Still 13: the occurrence is renamed, not added.
    const QStringList edited = Described(document);
    EXPECT_EQ(edited.size(), 13);
    EXPECT_TRUE(edited.contains("2027-01-19..2027-01-19 Gym moved [20270119]"));
    EXPECT_FALSE(edited.contains("2027-01-19..2027-01-19 Gym on Tuesdays [20270119]"));
}

TEST(CalendarDocumentTest, CopiesAreIndependent) {
    const CalendarDocument original = ReadOrFail(kFile);
    CalendarDocument copy = original;
    // Edits, deletes and adds on the copy, then checks that the original still writes kFile byte
    // for byte.
    ASSERT_TRUE(copy.Edit(Find(copy, "Standup", QDate(2027, 1, 5)), kRenamed, EditScope::Series));
    ASSERT_TRUE(copy.Delete(Find(copy, "Course", QDate(2027, 6, 1)), EditScope::Occurrence));
    EXPECT_NE(copy.Add(QDate(2027, 2, 1), QDate(2027, 2, 1), kRenamed), 0u);
    EXPECT_EQ(original.ToICalendar(), kFile);
    EXPECT_NE(copy.ToICalendar(), kFile);
}

TEST(CalendarDocumentTest, ANewDocumentIsAnEmptyCalendar) {
    CalendarDocument document;
    // A document made without a file writes this header, in CRLF.
    EXPECT_EQ(document.ToICalendar(),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//yearcal//yearcal-planner//EN\r\n"
              "END:VCALENDAR\r\n");
    EXPECT_NE(document.Add(QDate(2027, 1, 1), QDate(2027, 1, 1), {"New", "", ""}), 0u);
    // What it writes reads back, with the added event shown.
    EXPECT_EQ(Described(ReadOrFail(document.ToICalendar())),
              QStringList({"2027-01-01..2027-01-01 New []"}));
}

}  // namespace
