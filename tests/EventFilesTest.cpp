// Events files read into marks: iCalendar through libical (dates, time zones, recurrences,
// what is ignored and what is an error, at its line) and CSV as RFC 4180 quotes it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <string>
#include <vector>

#include "EventFiles.h"
#include "YearCal.h"

namespace {

using yearcal::RgbColor;

// A mark as "FIRST..LAST NAME", dates in ISO form, which reads well in a failure.
QStringList Described(const std::vector<TVkYearCal::TDayMark>& marks) {
    // Each mark becomes one string through ToQDate, so a failing comparison prints two lists of
    // ISO date ranges instead of raw day numbers.
    QStringList described;
    for (const TVkYearCal::TDayMark& mark : marks) {
        described << QStringLiteral("%1..%2 %3")
                         .arg(ToQDate(mark.First).toString(Qt::ISODate),
                              ToQDate(mark.Last).toString(Qt::ISODate), mark.Name);
    }
    return described;
}

// Writes each file into a fresh folder and reads them all, in the order given.
class EventFilesTest : public ::testing::Test {
protected:
    // Every call writes into the same temporary folder, so a name used twice in one test
    // overwrites the earlier file. The year becomes the span DateSpan::OfYear(year), and the zone
    // name becomes the zone whose local dates the marks use; it is UTC unless a case names
    // another.
    EventMarks Read(const std::vector<std::pair<QString, QByteArray>>& files, int year,
                    const char* zone = "UTC") {
        QStringList paths;
        for (const auto& [name, contents] : files) {
            QFile file(directory_.filePath(name));
            // A failed open is recorded as a failure, and the path is still passed to the reader.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(contents);
            // fileName() is the full path inside the temporary folder, the same prefix that Path
            // adds to expected errors and warnings.
            paths << file.fileName();
        }
        // Paths reach the reader in the order given, and the palette relies on it: colours run on
        // from one file to the next, as CsvWithoutHeaderAfterAnotherFile shows.
        return ReadEventFiles(paths, DateSpan::OfYear(year), QTimeZone(zone));
    }
    // Prefixes the folder, so an expected message written as "bad.ics:1: ..." compares against the
    // full path the reader reports.
    QString Path(const QString& name) const { return directory_.filePath(name); }

private:
    // QTemporaryDir deletes the folder and its files when the fixture goes, so each test starts
    // from an empty folder.
    QTemporaryDir directory_;
};

// An iCalendar file of the given lines inside VCALENDAR, with CRLF line ends: the body's
// first line is the file's third.
QByteArray Calendar(const QByteArray& body) {
    // The two header lines make the body's first line the file's third. In EndBeforeStart the
    // body's DTEND is its third line, so the warning names some.ics:5.
    QByteArray file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    // A body that ends in a newline, as kEvent does, yields an empty last piece and so an empty
    // line before END:VCALENDAR.
    for (const QByteArray& line : body.split('\n')) {
        // Every body line gets CRLF. A body line that starts with a space thus becomes an
        // iCalendar folded continuation, which the split SUMMARY in
        // ICalendarNamesDetailsAndColours needs.
        file += line + "\r\n";
    }
    return file + "END:VCALENDAR\r\n";
}

// ---------------------------------------------------------------------------------------
// iCalendar: the dates each event covers.

struct ICalCase {
    std::string name;
    QByteArray body;
    // The year whose span is read: occurrences outside it are dropped, and those reaching into it
    // are kept whole, as AcrossNewYear shows.
    int year;
    // An IANA zone name handed to QTimeZone; the marks' dates are the local dates in this zone.
    const char* zone;
    // Expected Described strings, in the reader's output order.
    QStringList marks;
};

// When a case fails, gtest prints only its name, not the struct's bytes.
void PrintTo(const ICalCase& c, std::ostream* os) {
    *os << c.name;
}

class ICalendarDatesTest : public EventFilesTest, public ::testing::WithParamInterface<ICalCase> {};

TEST_P(ICalendarDatesTest, CoverTheirLocalDates) {
    const ICalCase& c = GetParam();
    const EventMarks read = Read({{"events.ics", Calendar(c.body)}}, c.year, c.zone);
    // Compared as std::string so that a failure prints the message; stopping here keeps a failed
    // read from also failing on its empty marks.
    ASSERT_EQ(read.Error.toStdString(), "");
    // Order counts: in MovedAndCancelled the moved occurrence on 13 January comes after the rule's
    // 4th and 18th, and the cancelled Off is absent.
    EXPECT_EQ(Described(read.Marks), c.marks);
}

// AllDayEndsTheDayBeforeDtend: DTEND 20270210 is exclusive, so the mark ends on 9 February.
// AllDayLastsItsDuration: 26 April plus P1W is an exclusive end on 3 May, so the last day is 2
// May. AcrossNewYear: five days from 30 December run to 3 January, so the 2026 and 2027
// occurrences both reach into 2027. Eve, a single day on 31 December 2026, does not reach it and
// is dropped.
INSTANTIATE_TEST_SUITE_P(
    Events, ICalendarDatesTest,
    ::testing::Values(
        ICalCase{"AllDayEndsTheDayBeforeDtend",
                 "BEGIN:VEVENT\nSUMMARY:Carnaval\nDTSTART;VALUE=DATE:20270208\n"
                 "DTEND;VALUE=DATE:20270210\nEND:VEVENT",
                 2027,
                 "UTC",
                 {"2027-02-08..2027-02-09 Carnaval"}},
        ICalCase{"AllDayLastsItsDuration",
                 "BEGIN:VEVENT\nSUMMARY:Trip\nDTSTART;VALUE=DATE:20270426\nDURATION:P1W\n"
                 "END:VEVENT",
                 2027,
                 "UTC",
                 {"2027-04-26..2027-05-02 Trip"}},
        ICalCase{"AllDayWithoutEndIsOneDay",
                 "BEGIN:VEVENT\nSUMMARY:Holiday\nDTSTART;VALUE=DATE:20270425\nEND:VEVENT",
                 2027,
                 "UTC",
                 {"2027-04-25..2027-04-25 Holiday"}},
        // 22:00 to 01:00 in New York is 02:00 to 05:00 in Lisbon.
        ICalCase{"TimedInItsZoneShownLocally",
                 "BEGIN:VEVENT\nSUMMARY:Call\nDTSTART;TZID=America/New_York:20270310T220000\n"
                 "DTEND;TZID=America/New_York:20270311T010000\nEND:VEVENT",
                 2027,
                 "Europe/Lisbon",
                 {"2027-03-11..2027-03-11 Call"}},
        ICalCase{"TimedAcrossLocalMidnight",
                 "BEGIN:VEVENT\nSUMMARY:Call\nDTSTART;TZID=America/New_York:20270310T220000\n"
                 "DTEND;TZID=America/New_York:20270311T010000\nEND:VEVENT",
                 2027,
                 "America/New_York",
                 {"2027-03-10..2027-03-11 Call"}},
        // An end exactly at midnight leaves the next day free; an instant at midnight is
        // on its day.
        ICalCase{"EndAtMidnightBelongsToTheDayBefore",
                 "BEGIN:VEVENT\nSUMMARY:Party\nDTSTART:20270310T220000\nDTEND:20270311T000000\n"
                 "END:VEVENT\nBEGIN:VEVENT\nSUMMARY:Instant\nDTSTART:20270312T000000\n"
                 "END:VEVENT",
                 2027,
                 "Asia/Tokyo",
                 {"2027-03-10..2027-03-10 Party", "2027-03-12..2027-03-12 Instant"}},
        ICalCase{"UtcShownLocally",
                 "BEGIN:VEVENT\nSUMMARY:Launch\nDTSTART:20270310T230000Z\nEND:VEVENT",
                 2027,
                 "Europe/Berlin",
                 {"2027-03-11..2027-03-11 Launch"}},
        // The file's own VTIMEZONE wins over the system's zone of that name: 20:00 ten hours
        // behind UTC is the next day in Lisbon, where the real zone, 14 hours ahead, and
        // floating time would leave it.
        ICalCase{"ZoneOfTheFile",
                 "BEGIN:VTIMEZONE\nTZID:Pacific/Kiritimati\nBEGIN:STANDARD\n"
                 "DTSTART:19700101T000000\nTZOFFSETFROM:-1000\nTZOFFSETTO:-1000\nEND:STANDARD\n"
                 "END:VTIMEZONE\nBEGIN:VEVENT\nSUMMARY:Dusk\n"
                 "DTSTART;TZID=Pacific/Kiritimati:20270310T200000\nEND:VEVENT",
                 2027,
                 "Europe/Lisbon",
                 {"2027-03-11..2027-03-11 Dusk"}},
        ICalCase{"YearlyRuleFromAnEarlierYear",
                 "BEGIN:VEVENT\nSUMMARY:Anniversary\nDTSTART;VALUE=DATE:20200310\n"
                 "DTEND;VALUE=DATE:20200312\nRRULE:FREQ=YEARLY\nEXDATE;VALUE=DATE:20270310\n"
                 "END:VEVENT",
                 2028,
                 "UTC",
                 {"2028-03-10..2028-03-11 Anniversary"}},
        ICalCase{"YearlyRuleExceptThisYear",
                 "BEGIN:VEVENT\nSUMMARY:Anniversary\nDTSTART;VALUE=DATE:20200310\n"
                 "DTEND;VALUE=DATE:20200312\nRRULE:FREQ=YEARLY\nEXDATE;VALUE=DATE:20270310\n"
                 "END:VEVENT",
                 2027,
                 "UTC",
                 {}},
        // The EXDATE in the event's zone removes the second week; Tokyo is a day ahead.
        ICalCase{"WeeklyRuleWithAZonedExdate",
                 "BEGIN:VEVENT\nSUMMARY:Choir\nDTSTART;TZID=Europe/Berlin:20270301T233000\n"
                 "DURATION:PT1H\nRRULE:FREQ=WEEKLY;COUNT=3\n"
                 "EXDATE;TZID=Europe/Berlin:20270308T233000\nEND:VEVENT",
                 2027,
                 "Asia/Tokyo",
                 {"2027-03-02..2027-03-02 Choir", "2027-03-16..2027-03-16 Choir"}},
        // Occurrences starting in the year before count where they reach into this one.
        ICalCase{"AcrossNewYear",
                 "BEGIN:VEVENT\nSUMMARY:Break\nDTSTART;VALUE=DATE:20201230\nDURATION:P5D\n"
                 "RRULE:FREQ=YEARLY\nEND:VEVENT\nBEGIN:VEVENT\nSUMMARY:Eve\n"
                 "DTSTART;VALUE=DATE:20261231\nEND:VEVENT",
                 2027,
                 "UTC",
                 {"2026-12-30..2027-01-03 Break", "2027-12-30..2028-01-03 Break"}},
        ICalCase{"RdatesAddDaysAndPeriods",
                 "BEGIN:VEVENT\nSUMMARY:Fair\nDTSTART;VALUE=DATE:20270601\n"
                 "RDATE;VALUE=DATE:20270615,20270701\n"
                 "RDATE;VALUE=PERIOD:20270801T100000Z/20270803T100000Z\nEND:VEVENT",
                 2027,
                 "UTC",
                 {"2027-06-01..2027-06-01 Fair", "2027-06-15..2027-06-15 Fair",
                  "2027-07-01..2027-07-01 Fair", "2027-08-01..2027-08-03 Fair"}},
        // A moved occurrence replaces the one it names; a cancelled event shows nowhere.
        ICalCase{"MovedAndCancelled",
                 "BEGIN:VEVENT\nUID:class\nSUMMARY:Class\nDTSTART;VALUE=DATE:20270104\n"
                 "RRULE:FREQ=WEEKLY;COUNT=3\nEND:VEVENT\nBEGIN:VEVENT\nUID:class\n"
                 "RECURRENCE-ID;VALUE=DATE:20270111\nSUMMARY:Class\nDTSTART;VALUE=DATE:20270113\n"
                 "END:VEVENT\nBEGIN:VEVENT\nSUMMARY:Off\nSTATUS:CANCELLED\n"
                 "DTSTART;VALUE=DATE:20270105\nEND:VEVENT",
                 2027,
                 "UTC",
                 {"2027-01-04..2027-01-04 Class", "2027-01-18..2027-01-18 Class",
                  "2027-01-13..2027-01-13 Class"}},
        // Tasks, journals, unknown components and properties are no error, even where
        // they hold what would be one in an event.
        ICalCase{"IgnoresWhatIsNotAnEvent",
                 "X-WR-CALNAME:Home\nFOO:bar\nBEGIN:VTODO\nSUMMARY:Task\n"
                 "DTSTART;VALUE=DATE:20270101\nDUE:tomorrow\nEND:VTODO\nBEGIN:VJOURNAL\n"
                 "SUMMARY:Diary\nDTSTART;VALUE=DATE:20270102\nEND:VJOURNAL\nBEGIN:VFOO\n"
                 "DTSTART:garbage\nEND:VFOO\nBEGIN:VEVENT\nSUMMARY:Event\nCATEGORY:typo\n"
                 "X-CUSTOM;X-PARAM=1:value\nDTSTART;VALUE=DATE:20270103\nBEGIN:VALARM\n"
                 "TRIGGER:soon\nEND:VALARM\nEND:VEVENT",
                 2027,
                 "UTC",
                 {"2027-01-03..2027-01-03 Event"}}),
    [](const ::testing::TestParamInfo<ICalCase>& info) { return info.param.name; });

// Names and details come through as the file spells them (folded lines, even inside a UTF-8
// character, escapes),
// COLOR gives the colour, and names without one take the palette's colours in turn.
TEST_F(EventFilesTest, ICalendarNamesDetailsAndColours) {
    // The SUMMARY is folded between the two bytes of one UTF-8 character, so the reader must join
    // folded lines before decoding. The backslash escapes in DESCRIPTION stand for a comma and a
    // line break.
    const EventMarks read = Read(
        {{"events.ics",
          Calendar("BEGIN:VEVENT\nSUMMARY:F\xc3\xa9rias de ver\xc3\n \xa3o\nDESCRIPTION:Algarve\\, "
                   "Portugal\\nBring hats\nCOLOR:darkorange\nDTSTART;VALUE=DATE:20270720\n"
                   "END:VEVENT\nBEGIN:VEVENT\nSUMMARY:Gym\nDTSTART;VALUE=DATE:20270101\n"
                   "RRULE:FREQ=DAILY;COUNT=2\nEND:VEVENT\nBEGIN:VEVENT\nSUMMARY:Dentist\n"
                   "DTSTART;VALUE=DATE:20270105\nEND:VEVENT")}},
        2027);
    ASSERT_EQ(read.Error.toStdString(), "");
    // Four marks: the holiday, the two daily Gym occurrences of 1 and 2 January, and the Dentist.
    ASSERT_EQ(read.Marks.size(), 4u);
    EXPECT_EQ(read.Marks[0].Name, QStringLiteral("Férias de verão"));
    EXPECT_EQ(read.Marks[0].Details, "Algarve, Portugal\nBring hats");
    // darkorange is the CSS name for 255, 140, 0.
    EXPECT_EQ(read.Marks[0].Color, RgbColor(255, 140, 0));
    // The first name without COLOR takes palette entry 0; the holiday's own colour used no entry.
    EXPECT_EQ(read.Marks[1].Color, MarkPalette()[0]);
    EXPECT_EQ(read.Marks[2].Color, MarkPalette()[0]) << "the same name, the same colour";
    // Dentist, the second name without a colour, takes entry 1.
    EXPECT_EQ(read.Marks[3].Color, MarkPalette()[1]);
}

// ---------------------------------------------------------------------------------------
// Errors: one line naming the file and the line, and no marks.

struct BadFile {
    std::string name;
    // The name the file is written under. Its extension chooses the reader, and an unknown one is
    // itself an error, as UnknownType shows.
    QString file;
    QByteArray contents;
    QString message;  // after "DIRECTORY/"
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class EventFilesErrorTest : public EventFilesTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(EventFilesErrorTest, NameTheFileAndLine) {
    const BadFile& c = GetParam();
    const EventMarks read = Read({{c.file, c.contents}}, 2027);
    // The whole message must match, the folder path included.
    EXPECT_EQ(read.Error.toStdString(), Path(c.message).toStdString());
    EXPECT_TRUE(read.Marks.empty());
}

const QByteArray kEvent = "BEGIN:VEVENT\nSUMMARY:Fine\nDTSTART;VALUE=DATE:20270101\nEND:VEVENT\n";

INSTANTIATE_TEST_SUITE_P(
    Events, EventFilesErrorTest,
    ::testing::Values(
        BadFile{"ICalendarNotACalendar", "bad.ics", "",
                "bad.ics:1: there is no BEGIN:VCALENDAR: this is not a calendar file"},
        BadFile{"ICalendarCutOff", "bad.ics",
                "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20270101\n",
                "bad.ics:1: the file ends inside BEGIN:VCALENDAR of this line: it seems cut off"},
        BadFile{"ICalendarNotUtf8", "bad.ics",
                Calendar("BEGIN:VEVENT\nSUMMARY:caf\xe9\nDTSTART;VALUE=DATE:20270105\nEND:VEVENT"),
                "bad.ics:4: this line is not UTF-8 text"},
        BadFile{"ICalendarNul", "bad.ics",
                Calendar(QByteArray("BEGIN:VEVENT\nDTSTART;VALUE=DATE:20270105\nSUMMARY:a") + '\0' +
                         "b\nEND:VEVENT"),
                "bad.ics:5: a NUL byte: this is not a text file"},
        BadFile{"CsvBadDate", "bad.csv",
                "first,last,name\n2027-01-01,2027-01-02,Ok\n2027-02-30,2027-03-01,Leap\n",
                "bad.csv:3: first date 2027-02-30 is not a date YYYY-MM-DD"},
        // The record starts on line 2 and spans two; the bad one is on line 4.
        BadFile{"CsvUnknownColourAfterAQuotedLineBreak", "bad.csv",
                "first,last,name,color,details\n2027-01-01,2027-01-01,A,,\"two\nlines\"\n"
                "2027-01-02,2027-01-02,B,blurple\n",
                "bad.csv:4: unknown colour blurple (opaque CSS colours only: a name such as "
                "orange, or #rrggbb)"},
        BadFile{"CsvTooFewFields", "bad.csv", "2027-01-01,2027-01-02\n",
                "bad.csv:1: 2 fields where first,last,name[,color[,details]] has 3 to 5"},
        BadFile{"CsvLastBeforeFirst", "bad.csv", "2027-01-05,2027-01-02,Back\n",
                "bad.csv:1: the last date is before the first"},
        BadFile{"CsvQuoteNeverClosed", "bad.csv",
                "2027-01-01,2027-01-01,A\n2027-01-02,2027-01-02,\"B\n\n",
                "bad.csv:2: the quoted field opened here is never closed"},
        BadFile{"CsvQuoteInsideAField", "bad.csv", "2027-01-01,2027-01-01,say \"hi\"\n",
                "bad.csv:1: a quote inside an unquoted field (a field with quotes is quoted "
                "whole, its quotes doubled)"},
        BadFile{"CsvTextAfterAClosingQuote", "bad.csv", "2027-01-01,2027-01-01,\"A\" B\n",
                "bad.csv:1: text after a closing quote (a field with quotes is quoted whole, "
                "its quotes doubled)"},
        BadFile{"CsvNotUtf8", "bad.csv",
                "2027-01-01,2027-01-01,Ok\n2027-01-01,2027-01-01,Caf\xe9\n",
                "bad.csv:2: not UTF-8 text"},
        BadFile{"UnknownType", "events.txt", "2027-01-01,2027-01-01,A\n",
                "events.txt: unknown events file type; the name must end in .ics or .csv"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

// What a calendar file holds and cannot show is named, file and line, and the rest is read.
struct WarnedFile {
    std::string name;
    QByteArray contents;
    // Expected Described strings; the events a warning names are missing from them.
    QStringList marks;
    QStringList warnings;  // after "DIRECTORY/"
};

void PrintTo(const WarnedFile& c, std::ostream* os) {
    *os << c.name;
}

class EventFilesWarningTest : public EventFilesTest,
                              public ::testing::WithParamInterface<WarnedFile> {};

TEST_P(EventFilesWarningTest, ReadTheRestAndNameTheFileAndLine) {
    const WarnedFile& c = GetParam();
    // Every case is read as some.ics for 2027.
    const EventMarks read = Read({{"some.ics", c.contents}}, 2027);
    // Warnings are not errors: the read must still succeed.
    EXPECT_EQ(read.Error.toStdString(), "");
    EXPECT_EQ(Described(read.Marks), c.marks);
    QStringList warnings;
    // Expected warnings gain the folder prefix; the colour warning names the file but no line.
    for (const QString& warning : c.warnings) {
        warnings << Path(warning);
    }
    // The list is compared whole, so any unexpected warning fails too, as in the two cases that
    // expect none.
    EXPECT_EQ(read.Warnings, warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventFilesWarningTest,
    ::testing::Values(
        WarnedFile{"ValueThatDoesNotParse",
                   Calendar(kEvent + "BEGIN:VEVENT\nDTSTART;VALUE=DATE:20270101\n"
                                     "DTEND;VALUE=DATE:2027031\nEND:VEVENT"),
                   {"2027-01-01..2027-01-01 Fine"},
                   {"some.ics:9: an event is kept in the file but not shown: its DTEND cannot be "
                    "read"}},
        WarnedFile{"EventWithoutStart",
                   Calendar(kEvent + "BEGIN:VEVENT\nSUMMARY:When?\nEND:VEVENT"),
                   {"2027-01-01..2027-01-01 Fine"},
                   {"some.ics:7: the event \"When?\" is kept in the file but not shown: it has no "
                    "start (DTSTART)"}},
        WarnedFile{"EndBeforeStart",
                   Calendar("BEGIN:VEVENT\nDTSTART;VALUE=DATE:20270105\nDTEND;VALUE=DATE:20270101\n"
                            "END:VEVENT"),
                   {},
                   {"some.ics:5: an event is kept in the file but not shown: it ends before it "
                    "starts"}},
        // Floating, as written: a zone no database knows.
        WarnedFile{"UnknownZone",
                   Calendar("BEGIN:VEVENT\nSUMMARY:Far\nDTSTART;TZID=Mars/Olympus:20270101T100000\n"
                            "END:VEVENT"),
                   {"2027-01-01..2027-01-01 Far"},
                   {"some.ics:5: the time zone \"Mars/Olympus\" is not known: its times are shown "
                    "as local times"}},
        WarnedFile{"UnknownColour",
                   Calendar("BEGIN:VEVENT\nSUMMARY:Odd\nDTSTART;VALUE=DATE:20270101\n"
                            "COLOR:blurple\nEND:VEVENT"),
                   {"2027-01-01..2027-01-01 Odd"},
                   {"some.ics: \"Odd\": unknown colour blurple (opaque CSS colours only: a name "
                    "such as orange, or #rrggbb); a colour of the palette is used"}},
        WarnedFile{"TextOutsideTheCalendar",
                   "Subject: holidays\r\n" + Calendar(kEvent),
                   {"2027-01-01..2027-01-01 Fine"},
                   {"some.ics:1: text outside BEGIN:VCALENDAR … END:VCALENDAR is kept, not read"}},
        // Lines libical cannot read are no reason to leave an event out.
        WarnedFile{"LinesOfNoPropertyAfterAFold",
                   "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:A long\n  name\nDESCRIPTION:folded\n"
                   "\ttwice\n over\nthis is no property\nDTSTART;VALUE=DATE:20270101\nEND:VEVENT\n"
                   "END:VCALENDAR\n",
                   {"2027-01-01..2027-01-01 A long name"},
                   {}},
        WarnedFile{"EmptyValues",
                   Calendar("BEGIN:VEVENT\nSUMMARY:Empty\nDESCRIPTION:\nLOCATION:\nRRULE:\n"
                            "DTSTART;VALUE=DATE:20270101\nEND:VEVENT"),
                   {"2027-01-01..2027-01-01 Empty"},
                   {}}),
    [](const ::testing::TestParamInfo<WarnedFile>& info) { return info.param.name; });

TEST_F(EventFilesTest, AFileThatCannotBeReadIsNamed) {
    // Nothing is written, so the path names no file.
    const EventMarks read =
        ReadEventFiles({Path("missing.csv")}, DateSpan::OfYear(2027), QTimeZone("UTC"));
    // After the full path, the message carries the system's text for a missing file.
    EXPECT_EQ(read.Error,
              QStringLiteral("cannot read %1: No such file or directory").arg(Path("missing.csv")));
}

// ---------------------------------------------------------------------------------------
// CSV.

TEST_F(EventFilesTest, CsvWithHeaderAndQuotedFields) {
    // The file opens with a UTF-8 byte order mark and a header in capitals. One quoted field holds
    // a comma, another holds doubled quotes and a CRLF, and the blank line between rows yields no
    // mark.
    const EventMarks read =
        Read({{"events.csv",
               "\xEF\xBB\xBF"
               "First,Last,Name,Color,Details\r\n"
               "2027-03-10,2027-03-12,\"Conference, Lisbon\",#a0c0ff,\"Talk \"\"Years\"\"\r\n"
               "room 2\"\r\n"
               "\r\n"
               "2026-12-28,2027-01-02,Holidays\r\n"
               "2027-06-01, 2027-06-01 ,Fair,,\r\n"
               "2028-01-05,2028-01-05,Next year\r\n"}},
             2027);
    ASSERT_EQ(read.Error.toStdString(), "");
    // The 2028 row lies outside the 2027 span and is left out. Holidays starts in 2026 but reaches
    // into 2027, so it keeps its whole range. The spaces around Fair's last date are accepted.
    EXPECT_EQ(Described(read.Marks),
              QStringList({"2027-03-10..2027-03-12 Conference, Lisbon",
                           "2026-12-28..2027-01-02 Holidays", "2027-06-01..2027-06-01 Fair"}));
    ASSERT_EQ(read.Marks.size(), 3u);
    // #a0c0ff reads as 160, 192, 255.
    EXPECT_EQ(read.Marks[0].Color, RgbColor(0xa0, 0xc0, 0xff));
    // The doubled quotes become one, and the quoted CRLF comes back as a single newline.
    EXPECT_EQ(read.Marks[0].Details, "Talk \"Years\"\nroom 2");
    // Holidays and Fair have no colour, so they take palette entries 0 and 1; Fair's empty colour
    // field counts as none.
    EXPECT_EQ(read.Marks[1].Color, MarkPalette()[0]);
    EXPECT_EQ(read.Marks[2].Color, MarkPalette()[1]);
}

// Without a header the first row is a mark; palette colours run on across files.
TEST_F(EventFilesTest, CsvWithoutHeaderAfterAnotherFile) {
    // a.csv has no header. b.csv's first row ends in an empty colour field, and its last row has
    // no final newline; all three rows are marks.
    const EventMarks read =
        Read({{"a.csv", "2027-01-01,2027-01-01,New Year\n"},
              {"b.csv", "2027-05-01,2027-05-01,Labour Day,\n2027-01-01,2027-01-01,New Year"}},
             2027);
    ASSERT_EQ(read.Error.toStdString(), "");
    EXPECT_EQ(Described(read.Marks),
              QStringList({"2027-01-01..2027-01-01 New Year", "2027-05-01..2027-05-01 Labour Day",
                           "2027-01-01..2027-01-01 New Year"}));
    ASSERT_EQ(read.Marks.size(), 3u);
    // New Year in a.csv took entry 0, so Labour Day, the next new name, takes entry 1.
    EXPECT_EQ(read.Marks[1].Color, MarkPalette()[1]);
    // The same name in another file keeps its colour: the second New Year gets entry 0 again.
    EXPECT_EQ(read.Marks[2].Color, MarkPalette()[0]);
}

}  // namespace
