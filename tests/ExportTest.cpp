// The exporter: its options reach the calendar through the accessors, its files hold what
// the screen shows (PNG) or the same texts and lines as vectors (SVG, PDF), and bad input
// fails with one line, exit code 2 and no file.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EventFiles.h"
#include "ExportOptions.h"
#include "ExportWriter.h"
#include "LegendEntries.h"
#include "ScratchFileSystem.h"
#include "Unit1.h"
#include "YearCal_p.h"

// A calendar with published properties the exporter has no code for, of each kind an
// option can set. Like the calendar's own accessors, a setter drops what it refuses.
class TCalendarWithMore : public TVkYearCal {
    Q_OBJECT
    Q_PROPERTY(int RingCount READ RingCount WRITE SetRingCount)
    Q_PROPERTY(bool Shaded READ Shaded WRITE SetShaded)
    Q_PROPERTY(int ShadeColor READ ShadeColor WRITE SetShadeColor)
    Q_PROPERTY(QString Motto READ Motto WRITE SetMotto)
    Q_PROPERTY(TShape Shape READ Shape WRITE SetShape)

public:
    // Q_ENUM registers the names shRound and shSquare with the meta-object, so a generated --shape
    // option can take them by name. The refusal message the tests expect lists them in lower case:
    // "shround and shsquare".
    enum TShape { shRound, shSquare };
    Q_ENUM(TShape)

    int RingCount() const { return rings_; }
    // Values outside 0 to 9 leave the ring count as it was. ReachNewProperties relies on this:
    // "--ring-count 12" must be refused, and afterwards the count must still be the 3 set earlier.
    void SetRingCount(int value) {
        if (value >= 0 && value <= 9) {
            rings_ = value;
        }
    }
    // A bool property becomes a flag. The tests use both the plain form (--shaded) and the --no-
    // form (--no-shaded) on it.
    bool Shaded() const { return shaded_; }
    void SetShaded(bool value) { shaded_ = value; }
    // ReachNewProperties expects this property to accept colour syntax such as #fa0, and to refuse
    // a misspelt name with the colour error message.
    TColor ShadeColor() const { return shadeColor_; }
    void SetShadeColor(TColor value) { shadeColor_ = value; }
    // Any text is stored as given. The test passes "Carpe diem", a value with a space, as one
    // argument.
    QString Motto() const { return motto_; }
    void SetMotto(const QString& value) { motto_ = value; }
    TShape Shape() const { return shape_; }
    void SetShape(TShape value) { shape_ = value; }

private:
    // The starting values are what the properties keep until an option sets them. rings_ starts at
    // 0 and stays at whatever value was last accepted.
    int rings_ = 0;
    bool shaded_ = false;
    TColor shadeColor_ = clBlack;
    QString motto_;
    TShape shape_ = shRound;
};

namespace {

// The result of one child process. exitCode stays -1 when the process did not start, did not
// finish within the time limit or did not exit normally. Every assertion on 0 or 2 then fails,
// rather than reading partial output.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program synchronously in the given working directory, with the parent's environment
// plus LC_ALL=C. Relative file names in the arguments resolve against that directory, and system
// error texts such as "No such file or directory" come out as the tests spell them.
Finished RunProgram(const QString& program, const QStringList& arguments,
                    const QString& directory) {
    QProcess process;
    process.setWorkingDirectory(directory);
    // System error texts in one language, whatever the machine's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    // The arguments are passed as a QStringList. A file name that is not valid text cannot be
    // passed this way, so WritesUnderTheNamesBytes goes through a shell.
    process.start(program, arguments);
    Finished run;
    // waitForFinished also returns false when the process never started. Both that case and a
    // crash return the default Finished, with empty output.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit) {
        return run;
    }
    // Both streams are read only after exit and decoded as UTF-8. The Finished value then holds
    // the child's full messages.
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// YEARCAL_EXPORT is a macro holding the path of the exporter program under test. Every program
// test runs that binary, not the in-process parser.
Finished RunExport(const QStringList& arguments, const QString& directory) {
    return RunProgram(QStringLiteral(YEARCAL_EXPORT), arguments, directory);
}

// Every text a calendar of the year draws, in the order it draws them: per month the
// year when shown, its name, the weekday letters, then its days.
QStringList CalendarTexts(int year, bool displayYear = false) {
    // For 2027 this gives 12 names, 12 × 7 = 84 letters and 365 day numbers, 461 texts in all.
    // With displayYear it gives 12 more year texts, 473 in all. The letters are the same seven in
    // every month.
    QStringList texts;
    for (int month = 1; month <= 12; ++month) {
        // The year text comes before the month name, matching the order in which the calendar
        // draws a shown year.
        if (displayYear) {
            texts << QString::number(year);
        }
        texts << LongMonthName(month);
        // Each character of the literal becomes its own one-letter text. This matches the separate
        // text elements or words the SVG and PDF hold for each weekday letter.
        for (const QChar letter : QStringLiteral("DSTQQSS")) {
            texts << QString(letter);
        }
        // DaysInMonth accounts for leap years. February 2024 adds 29 day texts, February 2027 adds
        // 28.
        for (int day = 1; day <= DaysInMonth(year, month); ++day) {
            texts << QString::number(day);
        }
    }
    return texts;
}

// The exporter's default year is the current one, so tests that run without --year compare against
// this value.
int CurrentYear() {
    return QDate::currentDate().year();
}

// The number of pixels that differ, or -1 when the sizes differ.
qsizetype DifferingPixels(const QImage& a, const QImage& b) {
    // -1 can never equal 0, so EXPECT_EQ(..., 0) also fails when the sizes differ.
    if (a.size() != b.size()) {
        return -1;
    }
    // Both sides are converted to RGB32 first. A palette PNG then compares equal to a true-colour
    // surface with the same colours, whatever the two formats were.
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    qsizetype differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            differing += left.pixel(x, y) != right.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

// Hidden and system entries are included so that a leftover temporary or partial file would show
// up. Sorting by name makes two listings of the same folder compare equal.
QStringList Entries(const QString& directory) {
    return QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// An unreadable file gives an empty array, just as an empty file does. Callers therefore compare
// against known non-empty contents such as "old".
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed open records a fatal failure, but the return it causes only leaves this helper. The
// calling test goes on.
void WriteAll(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// ---------------------------------------------------------------------------------------
// Options, read in-process.

struct OptionCase {
    // Only used as the instance name and by PrintTo. The name must be a valid identifier for
    // gtest.
    std::string name;
    QStringList arguments;
    // Called after parsing with the changed calendar and the resulting job, so a case can check
    // either or both.
    std::function<void(const TVkYearCal&, const ExportJob&)> check;
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportOptionTest : public ::testing::TestWithParam<OptionCase> {};

// Each case starts from a fresh calendar with the stored look for 2030. Only what its arguments
// change differs from those defaults. ParseExportArguments writes calendar options straight into
// the calendar and returns the rest in the job.
TEST_P(ExportOptionTest, ReachesTheCalendarOrTheJob) {
    const OptionCase& c = GetParam();
    TVkYearCal calendar;
    ApplyStoredLook(calendar, 2030);
    const ParsedArguments parsed = ParseExportArguments(c.arguments, calendar);
    // ASSERT stops the case before check runs on a job that was never filled. The parser's own
    // error text is printed alongside.
    ASSERT_EQ(parsed.What, ParsedArguments::Action::Export) << parsed.Error.toStdString();
    c.check(calendar, parsed.Job);
}

using Cal = const TVkYearCal&;
using Job = const ExportJob&;

// The final lambda names each instance after OptionCase::name, for example
// Export/ExportOptionTest.Year/Year.
INSTANTIATE_TEST_SUITE_P(
    Export, ExportOptionTest,
    ::testing::Values(
        OptionCase{"DefaultsOnly",
                   {"year.png"},
                   [](Cal c, Job job) {
                       // Without --year the 2030 from ApplyStoredLook stays in place. For a plain
                       // ASCII name, Output and OutputPath hold the same text.
                       EXPECT_EQ(c.Year(), 2030);
                       EXPECT_EQ(job.Output, "year.png");
                       EXPECT_EQ(job.OutputPath, "year.png");
                       EXPECT_EQ(job.Format, ExportFormat::Png);
                       // No --today leaves Today empty, which the help text describes as the
                       // system date. "--today none" gives 0 instead, which means no day is
                       // highlighted.
                       EXPECT_FALSE(job.Today.has_value());
                       EXPECT_EQ(job.Scale, 1);
                       EXPECT_EQ(job.Page, QPageSize::A4);
                       EXPECT_EQ(job.Orientation, QPageLayout::Landscape);
                   }},
        OptionCase{"Year",
                   {"--year", "2027", "y.svg"},
                   [](Cal c, Job job) {
                       // The format comes from the name's suffix alone. Here .svg gives Svg, with
                       // no format option.
                       EXPECT_EQ(c.Year(), 2027);
                       EXPECT_EQ(job.Format, ExportFormat::Svg);
                   }},
        // The accessor's own mapping, as in the window.
        OptionCase{
            "TwoDigitYear", {"--year=97", "y.png"}, [](Cal c, Job) { EXPECT_EQ(c.Year(), 1997); }},
        OptionCase{"Columns",
                   {"--num-columns", "6", "y.png"},
                   [](Cal c, Job) { EXPECT_EQ(c.NumColumns(), 6); }},
        OptionCase{"Font",
                   {"--font-name", "DejaVu Serif", "--font-size", "12", "--font-color",
                    "clGrayText", "y.png"},
                   [](Cal c, Job) {
                       // The font size is stored as a negative pixel height. 12 points read back
                       // as -16, that is 12 × 4 / 3.
                       EXPECT_EQ(c.Font()->Name(), "DejaVu Serif");
                       EXPECT_EQ(c.Font()->Height(), -16);
                       EXPECT_EQ(c.Font()->Color(), clGrayText);
                   }},
        OptionCase{
            "ColourForms",
            {"--color", "white", "--month-color", "ClTeal", "--week-color", "#102030",
             "--sunday-color", "-6", "--cur-day-color", "0xFF00", "--line-color", "255", "y.png"},
            [](Cal c, Job) {
                // Each argument uses a different colour syntax. "ClTeal" shows that constant names
                // are matched in any case. "-6", "0xFF00" and "255" are read as TColor numbers,
                // which hold red in the low byte, so 255 is clRed and 0xFF00 is clLime. "#102030"
                // maps to RgbColor(0x10, 0x20, 0x30).
                EXPECT_EQ(c.Color(), clWhite);
                EXPECT_EQ(c.MonthColor(), clTeal);
                EXPECT_EQ(c.WeekColor(), RgbColor(0x10, 0x20, 0x30));
                EXPECT_EQ(c.SundayColor(), clWindow);
                EXPECT_EQ(c.CurDayColor(), clLime);
                EXPECT_EQ(c.LineColor(), clRed);
            }},
        // SVG names, #rgb and #aarrggbb; the names the constants share with SVG agree.
        OptionCase{"SvgColours",
                   {"--color", "orange", "--month-color", "#fa0", "--week-color", "#ff102030",
                    "--sunday-color", "Beige", "--line-color", "gray", "--mark",
                    "2030-05-01=#80ff80", "y.png"},
                   [](Cal c, Job) {
                       // "#fa0" doubles each digit to ff aa 00. "#ff102030" is taken because its
                       // alpha is ff. "gray" must give the same value as the constant clGray.
                       EXPECT_EQ(c.Color(), RgbColor(255, 165, 0));
                       EXPECT_EQ(c.MonthColor(), RgbColor(0xff, 0xaa, 0x00));
                       EXPECT_EQ(c.WeekColor(), RgbColor(0x10, 0x20, 0x30));
                       EXPECT_EQ(c.SundayColor(), RgbColor(245, 245, 220));
                       EXPECT_EQ(c.LineColor(), clGray);
                       // ASSERT so that front() is never called on an empty list.
                       ASSERT_EQ(c.Marks().size(), 1u);
                       EXPECT_EQ(c.Marks().front().Color, RgbColor(0x80, 0xff, 0x80));
                   }},
        OptionCase{"Flags",
                   {"--no-lines", "--display-year", "y.png"},
                   [](Cal c, Job) {
                       EXPECT_FALSE(c.Lines());
                       EXPECT_TRUE(c.DisplayYear());
                   }},
        OptionCase{"GapsAtTheirLimits",
                   {"--vert-day-gap", "50", "--horz-day-gap", "1", "--vert-month-gap", "255",
                    "--horz-month-gap", "1", "y.png"},
                   [](Cal c, Job) {
                       // Each value is at a bound that the bad-input cases also test. The vertical
                       // day gap takes 0 to 50, the other gaps take 1 to 255.
                       EXPECT_EQ(c.VertDayGap(), 50);
                       EXPECT_EQ(c.HorzDayGap(), 1);
                       EXPECT_EQ(c.VertMonthGap(), 255);
                       EXPECT_EQ(c.HorzMonthGap(), 1);
                   }},
        OptionCase{"SmallestScale",
                   {"--scale", "0.25", "y.png"},
                   [](Cal, Job job) { EXPECT_EQ(job.Scale, 0.25); }},
        OptionCase{"TodayAndScale",
                   {"--today", "2024-02-29", "--scale", "1.5", "y.PNG"},
                   [](Cal, Job job) {
                       // The upper-case suffix .PNG still selects PNG. Today is stored as the
                       // calendar's day number for the leap day.
                       EXPECT_EQ(job.Today, EncodeDate(2024, 2, 29));
                       EXPECT_EQ(job.Scale, 1.5);
                   }},
        OptionCase{
            "NoToday", {"--today", "none", "y.png"}, [](Cal, Job job) { EXPECT_EQ(job.Today, 0); }},
        OptionCase{"Page",
                   {"--page", "letter", "--portrait", "y.pdf"},
                   [](Cal, Job job) {
                       // "letter" is matched in any case. --portrait overrides the default
                       // Landscape.
                       EXPECT_EQ(job.Format, ExportFormat::Pdf);
                       EXPECT_EQ(job.Page, QPageSize::Letter);
                       EXPECT_EQ(job.Orientation, QPageLayout::Portrait);
                   }},
        OptionCase{"LocaleWeeksAndMarks",
                   {"--locale", "de_DE", "--first-day-of-week", "2", "--week-numbers",
                    "--week-number-color", "navy", "--mark", "1997-12-24..1997-12-26=yellow",
                    "--mark", "1997-12-25=red", "y.png"},
                   [](Cal c, Job) {
                       // The locale is kept exactly as written. Marks keep the order given, even
                       // when they overlap. A single date becomes a mark whose first and last days
                       // are the same.
                       EXPECT_EQ(c.Locale(), "de_DE");
                       EXPECT_EQ(c.FirstDayOfWeek(), 2);
                       EXPECT_TRUE(c.WeekNumbers());
                       EXPECT_EQ(c.WeekNumberColor(), clNavy);
                       using Mark = TVkYearCal::TDayMark;
                       EXPECT_EQ(c.Marks(),
                                 (std::vector<Mark>{
                                     {EncodeDate(1997, 12, 24), EncodeDate(1997, 12, 26), clYellow},
                                     {EncodeDate(1997, 12, 25), EncodeDate(1997, 12, 25), clRed}}));
                   }},
        // The calendar's own check, which knows POSIX as Qt's C locale.
        OptionCase{"LocalePosix",
                   {"--locale", "POSIX", "y.png"},
                   [](Cal c, Job) { EXPECT_EQ(c.Locale(), "POSIX"); }},
        // Options take effect in the order given.
        OptionCase{"LaterOptionWins",
                   {"--portrait", "--no-lines", "--num-columns=2", "--landscape", "--lines",
                    "--num-columns", "3", "y.pdf"},
                   [](Cal c, Job job) {
                       // Each option overwrites what an earlier one set: --landscape undoes
                       // --portrait, --lines undoes --no-lines, and the second column count
                       // replaces the first.
                       EXPECT_EQ(job.Orientation, QPageLayout::Landscape);
                       EXPECT_TRUE(c.Lines());
                       EXPECT_EQ(c.NumColumns(), 3);
                   }},
        OptionCase{"MarkStyleInAnyCase",
                   {"--mark-style", "Stripes", "y.png"},
                   [](Cal c, Job) { EXPECT_EQ(c.MarkStyle(), TVkYearCal::TMarkStyle::Stripes); }},
        OptionCase{"Legend", {"--legend", "y.svg"}, [](Cal, Job job) { EXPECT_TRUE(job.Legend); }},
        // Dates as written; none lifts a bound given before.
        OptionCase{"Bounds",
                   {"--min-date", "2030-03-10", "--max-date", "2030-12-31", "--max-date", "none",
                    "--max-date", "2030-03-20", "--disabled-color", "lime", "y.png"},
                   [](Cal c, Job) {
                       // "none" clears the 2030-12-31 bound, and the later 2030-03-20 then sets it
                       // again.
                       EXPECT_EQ(c.MinDate(), EncodeDate(2030, 3, 10));
                       EXPECT_EQ(c.MaxDate(), EncodeDate(2030, 3, 20));
                       EXPECT_EQ(c.DisabledColor(), clLime);
                   }},
        // Twelve months from any month, and days drawn as selected.
        OptionCase{"PeriodAndSelection",
                   {"--first-month", "9", "--selection", "2027-12-30..2028-01-02",
                    "--selection-color", "lime", "--selection-text-color", "navy", "y.png"},
                   [](Cal c, Job) {
                       // The selection may cross a year boundary. Giving --selection puts the
                       // calendar in Range mode.
                       EXPECT_EQ(c.FirstMonth(), 9);
                       EXPECT_EQ(c.SelectionMode(), TVkYearCal::TSelectionMode::Range);
                       EXPECT_EQ(c.SelectedRange(),
                                 (TVkYearCal::TDateRange{EncodeDate(2027, 12, 30),
                                                         EncodeDate(2028, 1, 2)}));
                       EXPECT_EQ(c.SelectionColor(), clLime);
                       EXPECT_EQ(c.SelectionTextColor(), clNavy);
                   }},
        OptionCase{"SelectionOfOneDayThenNone",
                   {"--selection", "2027-05-01", "--selection", "none", "y.png"},
                   [](Cal c, Job) { EXPECT_EQ(c.SelectedRange(), TVkYearCal::TDateRange{}); }},
        OptionCase{"FileAfterDoubleDash",
                   {"--", "--odd.svg"},
                   [](Cal, Job job) { EXPECT_EQ(job.Output, "--odd.svg"); }}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// The exporter takes a locale name exactly when the calendar shows that locale's names,
// and empty, which asks for the built-in ones.
TEST(ExportLocale, IsTakenWhereTheCalendarKnowsIt) {
    // The list mixes names the calendar may or may not know, plus malformed ones. The test does
    // not decide which are valid; it asks IsKnownLocale and requires the exporter to agree with
    // it.
    for (const char* name :
         {"", "C", "POSIX", "en_US", "de_DE", "ja_JP", "pt", "xx_YY", "en_", "12", "de_DE.UTF-8"}) {
        SCOPED_TRACE(name);
        TVkYearCal calendar;
        ApplyStoredLook(calendar, 2030);
        const ParsedArguments parsed =
            ParseExportArguments(QStringList({"--locale", name, "y.png"}), calendar);
        const bool known = TVkYearCal::IsKnownLocale(QString::fromLatin1(name));
        // *name == '\0' picks out the empty name, which is always taken because it selects the
        // built-in names. Every other name is taken exactly when IsKnownLocale accepts it.
        EXPECT_EQ(parsed.What == ParsedArguments::Action::Export, known || *name == '\0')
            << parsed.Error.toStdString();
        if (parsed.What == ParsedArguments::Action::Export) {
            // An accepted name reaches the calendar unchanged, without being normalised.
            EXPECT_EQ(calendar.Locale(), QString::fromLatin1(name));
        }
    }
    // Pins POSIX as a known locale. Without this, the loop above would accept a calendar that
    // refused POSIX, as long as the exporter refused it too.
    EXPECT_TRUE(TVkYearCal::IsKnownLocale("POSIX")) << "the case the two checks once split on";
}

// A property published later gets its option from the meta-object alone: named in kebab
// case, read as its type, refused when the accessor drops the value.
TEST(ExportGeneratedOptions, ReachNewProperties) {
    // None of these options has code in the exporter. Each comes from TCalendarWithMore's
    // properties. Named in kebab case, RingCount becomes --ring-count and ShadeColor becomes
    // --shade-color. --num-columns is checked alongside to show the base class's options still
    // work.
    TCalendarWithMore calendar;
    ApplyStoredLook(calendar, 2030);
    ParsedArguments parsed = ParseExportArguments(
        QStringList({"--ring-count", "3", "--shaded", "--shade-color", "#fa0", "--motto",
                     "Carpe diem", "--shape", "shSquare", "--num-columns", "2", "y.png"}),
        calendar);
    ASSERT_EQ(parsed.What, ParsedArguments::Action::Export) << parsed.Error.toStdString();
    EXPECT_EQ(calendar.RingCount(), 3);
    EXPECT_TRUE(calendar.Shaded());
    EXPECT_EQ(calendar.ShadeColor(), RgbColor(0xff, 0xaa, 0x00));
    EXPECT_EQ(calendar.Motto(), "Carpe diem");
    EXPECT_EQ(calendar.Shape(), TCalendarWithMore::shSquare);
    EXPECT_EQ(calendar.NumColumns(), 2);

    // The same calendar is parsed again. Shaded was true from the first parse, so this proves
    // --no-shaded turns it off.
    parsed = ParseExportArguments(QStringList({"--no-shaded", "y.png"}), calendar);
    ASSERT_EQ(parsed.What, ParsedArguments::Action::Export) << parsed.Error.toStdString();
    EXPECT_FALSE(calendar.Shaded());

    // Each pair is the option with its value and the exact single-line error. A non-number
    // ("three") and an out-of-range number (12) give the same RingCount message. The enum lists
    // its names, and the colour gives the general colour message.
    const std::vector<std::pair<QStringList, QString>> refused = {
        {{"--ring-count", "12"},
         "--ring-count 12: the calendar's RingCount does not take this value"},
        {{"--ring-count", "three"},
         "--ring-count three: the calendar's RingCount does not take this value"},
        {{"--shape", "shOval"}, "--shape shOval: accepted values are shround and shsquare"},
        {{"--shade-color", "biege"},
         "--shade-color biege: accepted values are colour names such as clSilver or silver, "
         "#rrggbb and TColor numbers"},
    };
    for (const auto& [arguments, message] : refused) {
        // "y.png" is appended so the option is the only thing wrong with the arguments.
        parsed = ParseExportArguments(arguments + QStringList({"y.png"}), calendar);
        EXPECT_EQ(parsed.What, ParsedArguments::Action::Error);
        EXPECT_EQ(parsed.Error, message);
    }
    // The refused values ran against the calendar that already held 3. It must not have been
    // changed by any of them.
    EXPECT_EQ(calendar.RingCount(), 3) << "a refused value changed the property";
}

// The file is the bytes of the argument that is the file, also where another argument
// reads as the same text.
TEST(ExportGeneratedOptions, FileIsTheBytesGiven) {
    // Each case gives the arguments as raw bytes. The file name and the --title value differ only
    // in bytes that do not read as text, so the file argument must be found by its position, not
    // by its text. The third case shows that after "--" a name beginning with "--" is the file.
    const std::vector<std::pair<QByteArrayList, QByteArray>> cases = {
        {{"--title", "\xff.png", "\xfe.png"}, "\xfe.png"},
        {{"\xfe.png", "--title", "\xff.png"}, "\xfe.png"},
        {{"--title", "\xff.png", "--", "--\xfe.png"}, "--\xfe.png"},
    };
    for (const auto& [arguments, file] : cases) {
        TVkYearCal calendar;
        ApplyStoredLook(calendar, 2030);
        const ParsedArguments parsed = ParseExportArguments(arguments, calendar);
        ASSERT_EQ(parsed.What, ParsedArguments::Action::Export) << parsed.Error.toStdString();
        EXPECT_EQ(parsed.Job.OutputPath, file);
    }
}

// The defaults are the demonstration window's stored calendar, read from the real window.
TEST(ExportDefaults, AreTheDemonstrationWindowsStoredCalendar) {
    // Builds the real demonstration form, so the comparison uses the window's stored calendar, not
    // a copy of its values.
    CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    const TVkYearCal& stored = *Form1->VkYearCal1;
    TVkYearCal calendar;
    ApplyStoredLook(calendar, 1997);
    EXPECT_EQ(calendar.Font()->Name(), stored.Font()->Name());
    EXPECT_EQ(calendar.Font()->Height(), stored.Font()->Height());
    EXPECT_EQ(calendar.Font()->Color(), stored.Font()->Color());
    EXPECT_EQ(calendar.Font()->Style(), stored.Font()->Style());
    // Properties are compared through the meta-object by name. Each one checked must read the same
    // as in the window.
    for (const char* property : {"Color", "DisplayYear", "MonthColor", "SundayColor", "WeekColor",
                                 "CurDayColor", "LineColor", "NumColumns", "Year", "VertDayGap",
                                 "HorzDayGap", "VertMonthGap", "HorzMonthGap", "Lines"}) {
        EXPECT_EQ(calendar.property(property), stored.property(property)) << property;
    }
    // The form is deleted and the globals are cleared, so later tests that call CreateForm start
    // from nothing. SetMainForm(nullptr) drops the pointer to the deleted form.
    delete Form1;
    Form1 = nullptr;
    SetMainForm(nullptr);
}

// ---------------------------------------------------------------------------------------
// The program.

TEST(ExportProgram, HelpListsEveryOptionWithItsDefault) {
    // An empty folder after the run shows that --help writes no file.
    QTemporaryDir directory;
    const Finished run = RunExport({"--help"}, directory.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("Usage: yearcal-export [options] FILE\n"));
    EXPECT_TRUE(Entries(directory.path()).isEmpty());
    const QStringList lines = run.out.split('\n');
    // Option lines begin with two spaces, the option and a space. The first match is returned, or
    // an empty string. Entries such as "--mark-style fill|stripes|underline" include the value
    // syntax, so they match only the line with that exact start.
    const auto lineOf = [&](const QString& option) {
        for (const QString& line : lines) {
            if (line.startsWith("  " + option + ' ')) {
                return line;
            }
        }
        return QString();
    };
    // The year's default depends on the date, so it is built from CurrentYear. The other texts are
    // the exact tails the help lines must end with.
    const std::vector<std::pair<QString, QString>> defaults = {
        {"--year", QStringLiteral("(default %1, the current year)").arg(CurrentYear())},
        {"--num-columns", "(default 4)"},
        {"--font-name", "(default Arial)"},
        {"--font-size", "(default 8)"},
        {"--font-color", "(default clWindowText)"},
        {"--color", "(default clSilver)"},
        {"--month-color", "(default clNavy)"},
        {"--week-color", "(default clMaroon)"},
        {"--sunday-color", "(default clRed)"},
        {"--cur-day-color", "(default clBlue)"},
        {"--line-color", "(default clBlack)"},
        {"--lines", "(default)"},
        {"--no-display-year", "(default)"},
        {"--vert-day-gap", "(default 0)"},
        {"--horz-day-gap", "(default 8)"},
        {"--vert-month-gap", "(default 8)"},
        {"--horz-month-gap", "(default 10)"},
        {"--locale", "(default empty)"},
        {"--first-day-of-week", "(default 1)"},
        {"--no-week-numbers", "(default)"},
        {"--week-number-color", "(default clGray)"},
        {"--mark", "(default none)"},
        {"--today", "(default the system date)"},
        {"--scale", "(default 1)"},
        {"--page", "(default A4)"},
        {"--landscape", "(default)"},
        {"--mark-style fill|stripes|underline", "(default fill)"},
        {"--events FILE", "(default none)"},
        {"--min-date YYYY-MM-DD|none", "(default none)"},
        {"--max-date YYYY-MM-DD|none", "(default none)"},
        {"--disabled-color COLOR", "(default clGrayText)"},
    };
    for (const auto& [option, shown] : defaults) {
        // A missing option gives an empty line, which cannot end with a non-empty text. So a
        // missing option fails here too.
        EXPECT_TRUE(lineOf(option).endsWith(shown))
            << option.toStdString() << ": " << lineOf(option).toStdString();
    }
    // These options have no default of their own to show; they only need a line.
    for (const QString option :
         {"--no-lines", "--display-year", "--portrait", "--legend", "--help"}) {
        EXPECT_FALSE(lineOf(option).isEmpty()) << option.toStdString();
    }
}

// At ratio 1 the file is the demonstration window's calendar at start-up, pixel for pixel;
// at ratio 2 it is the calendar's own picture at that ratio.
TEST(ExportProgram, PngIsWhatTheDemonstrationWindowShows) {
    // The window reads today from this source. Fixing it at 1997-06-10 makes the window highlight
    // the same day the exporter gets from --today.
    SetTodaySource([] { return EncodeDate(1997, 6, 10); });
    CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    // Once the window is exposed, a few rounds of event processing let pending layout and paint
    // events finish before the surface is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    TVkYearCal& shown = *Form1->VkYearCal1;
    // Both assertions must hold for the comparison to mean anything: the surface starts at the
    // calendar's top-left corner, and it has the calendar's full size.
    ASSERT_EQ(ControlPrivate(shown).SurfaceOrigin(), QPoint(0, 0));
    ASSERT_EQ(ControlPrivate(shown).Surface().size(), shown.size())
        << "the whole calendar is on screen";

    QTemporaryDir directory;
    // An existing file is replaced once the new one is complete.
    WriteAll(directory.filePath("year.png"), "old");
    Finished run =
        RunExport({"--year", "1997", "--today", "1997-06-10", "year.png"}, directory.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    const QImage png(directory.filePath("year.png"));
    // The file written by the separate exporter process must equal the on-screen surface pixel for
    // pixel.
    EXPECT_EQ(DifferingPixels(png, ControlPrivate(shown).Surface()), 0);

    run = RunExport({"--year", "1997", "--today", "1997-06-10", "--scale", "2", "year2.png"},
                    directory.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage doubled(directory.filePath("year2.png"));
    // The scale multiplies both sides, so a 2× export of a W × H calendar is 2W × 2H.
    EXPECT_EQ(doubled.size(), shown.size() * 2);
    // PaintToImage(2) is the calendar's own 2× picture. The export must match it exactly, not a
    // resampling of the 1× one.
    EXPECT_EQ(DifferingPixels(doubled, shown.PaintToImage(2)), 0);
    EXPECT_EQ(Entries(directory.path()), QStringList({"year.png", "year2.png"}));

    delete Form1;
    Form1 = nullptr;
    SetMainForm(nullptr);
    // Resets the today source so later tests see the real date again.
    SetTodaySource(nullptr);
}

// Texts are texts in drawing order, lines are lines, nothing is an image; today is marked
// in the current-day colour and nowhere else.
TEST(ExportProgram, SvgHoldsTheTextsAndLinesAsVectors) {
    // Today is 2027-03-10, so exactly one day text should carry the current-day colour.
    QTemporaryDir directory;
    const Finished run =
        RunExport({"--year", "2027", "--today", "2027-03-10", "year.svg"}, directory.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    QFile file(directory.filePath("year.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    QStringList texts;
    QStringList blueTexts;
    int lines = 0;
    int images = 0;
    // Only start elements matter. readElementText then consumes the whole element, including any
    // child elements' text, so a text split into tspans still counts once.
    while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringView name = svg.name();
        if (name == u"text") {
            // The fill is read before readElementText, which moves the reader past this start
            // element and its attributes. #0000ff is the default current-day colour clBlue.
            const bool blue = svg.attributes().value("fill") == u"#0000ff";
            texts << svg.readElementText(QXmlStreamReader::IncludeChildElements);
            if (blue) {
                // The entry records the text and its index among all texts, so both the day and
                // its place are checked.
                blueTexts << QStringLiteral("%1@%2").arg(texts.back()).arg(texts.size() - 1);
            }
        } else if (name == u"polyline" || name == u"line" || name == u"path") {
            ++lines;
        } else if (name == u"image") {
            ++images;
        }
    }
    ASSERT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    const QStringList expected = CalendarTexts(2027);
    EXPECT_EQ(texts, expected);
    // March 10th: after January, February and March's own name and letters.
    const qsizetype march10 = (1 + 7 + 31) + (1 + 7 + 28) + (1 + 7) + 9;
    EXPECT_EQ(blueTexts, QStringList({QStringLiteral("10@%1").arg(march10)}));
    // With the default 4 columns, 12 months make 3 rows, which gives 3 vertical and 2 horizontal
    // separators.
    EXPECT_EQ(lines, 3 + 2) << "three lines between four columns, two between three rows";
    EXPECT_EQ(images, 0);
}

// One PDF page case: arguments before the file name, the expected page size, and whether year
// texts are expected in the calendar.
struct PageCase {
    std::string name;
    QStringList arguments;
    // In PostScript points, 72 to the inch.
    QSizeF points;  // the page, width by height
    bool displayYear = false;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportPdfTest : public ::testing::TestWithParam<PageCase> {};

// The year defaults to the current one (the titles show it where the year is displayed).
// pdftotext -raw reads the texts in the order they
// were drawn: month by month, name, letters, days.
TEST_P(ExportPdfTest, HoldsTheYearAsTextCentredOnThePage) {
    // The three poppler tools are looked up on PATH. The case is skipped, not failed, when any of
    // them is missing.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftotext.isEmpty() || pdfinfo.isEmpty() || pdftoppm.isEmpty()) {
        GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo, pdftoppm) is not installed";
    }
    const PageCase& c = GetParam();
    QTemporaryDir directory;
    // --today none avoids a highlighted day, and --no-title keeps heading words out of the text,
    // so the words are the calendar's alone.
    Finished run = RunExport(
        QStringList({"--today", "none", "--no-title"}) + c.arguments + QStringList({"year.pdf"}),
        directory.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    run = RunProgram(pdftotext, {"-raw", "year.pdf", "-"}, directory.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // pdftotext puts line breaks and spaces between words. Splitting on any whitespace and
    // dropping empty parts gives one word per drawn text.
    const QStringList words = run.out.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    EXPECT_EQ(words, CalendarTexts(CurrentYear(), c.displayYear));

    const QByteArray pdf = ReadAll(directory.filePath("year.pdf"));
    // Latin-1 maps each byte to one character, so the binary file can be searched as text. No
    // image XObject may appear anywhere in it.
    EXPECT_FALSE(QString::fromLatin1(pdf).contains(QRegularExpression("/Subtype\\s*/Image")));

    run = RunProgram(pdfinfo, {"year.pdf"}, directory.path());
    const QRegularExpressionMatch size =
        QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(run.out);
    ASSERT_TRUE(size.hasMatch()) << run.out.toStdString();
    // A tolerance of one point allows for rounding, for example A4's 841.89 × 595.28 against 842 ×
    // 595.
    EXPECT_NEAR(size.captured(1).toDouble(), c.points.width(), 1);
    EXPECT_NEAR(size.captured(2).toDouble(), c.points.height(), 1);

    // At 72 pixels per inch a pixel is a point. The calendar's background is the only
    // thing that is not white: it fills the 10 mm margins one way and is centred.
    run = RunProgram(pdftoppm, {"-r", "72", "-png", "-singlefile", "year.pdf", "page"},
                     directory.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage page =
        QImage(directory.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    QRect painted;
    // The painted rectangle grows to cover every pixel that is not pure white. It ends up as the
    // bounding box of the calendar's background.
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixel(x, y) != qRgb(255, 255, 255)) {
                painted |= QRect(x, y, 1, 1);
            }
        }
    }
    // 10 mm is 10 / 25.4 inches, times 72, which is about 28.35 points, and so 28.35 pixels at 72
    // dpi.
    const double margin = 10 / 25.4 * 72;
    const int left = painted.left();
    const int right = page.width() - 1 - painted.right();
    const int top = painted.top();
    const int bottom = page.height() - 1 - painted.bottom();
    // Centred means equal margins on opposite sides, to within 2 pixels.
    EXPECT_LE(std::abs(left - right), 2) << left << " " << right;
    EXPECT_LE(std::abs(top - bottom), 2) << top << " " << bottom;
    // The calendar fills the page in one direction, so the smaller margin is the 10 mm one. The
    // margin in the other direction may only be larger.
    EXPECT_NEAR(std::min(left, top), margin, 1.5);
    EXPECT_GE(std::max(left, top), margin - 1.5);
}

// The sizes are width by height. Landscape A4 is 842 × 595 and landscape A3 is 1191 × 842.
// Portrait Letter is 612 × 792 and portrait Legal is 612 × 1008.
INSTANTIATE_TEST_SUITE_P(
    Export, ExportPdfTest,
    ::testing::Values(PageCase{"A4LandscapeByDefault", {}, {842, 595}},
                      // Two columns make the calendar taller than wide: it fills the page's height.
                      PageCase{"A3TwoColumns", {"--page", "A3", "--num-columns", "2"}, {1191, 842}},
                      PageCase{"LetterPortraitWithYear",
                               {"--page", "Letter", "--portrait", "--display-year"},
                               {612, 792},
                               true},
                      PageCase{"LegalPortrait", {"--page=legal", "--portrait"}, {612, 1008}}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return info.param.name; });

// One heading case: extra arguments, the heading's words in order, and how many month titles share
// the first row.
struct HeadingCase {
    std::string name;
    QStringList arguments;
    QStringList heading;  // its words
    int columns;
};

void PrintTo(const HeadingCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportPdfHeadingTest : public ::testing::TestWithParam<HeadingCase> {};

// The heading stands above the calendar, centred on the page; a portrait page has three
// columns of months unless they are given.
TEST_P(ExportPdfHeadingTest, NamesTheYearAboveTheCalendar) {
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) {
        GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
    }
    const HeadingCase& c = GetParam();
    QTemporaryDir directory;
    // The year is fixed at 2027 so the default heading is the word "2027". --today none keeps the
    // colour of one day from changing.
    Finished run = RunExport(QStringList({"--year", "2027", "--today", "none"}) + c.arguments +
                                 QStringList({"year.pdf"}),
                             directory.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    run = RunProgram(pdftotext, {"-raw", "year.pdf", "-"}, directory.path());
    // The heading is drawn first, so its words come before all of the calendar's.
    EXPECT_EQ(run.out.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts),
              c.heading + CalendarTexts(2027));

    // -bbox writes XHTML with one <word> element per word and its box, and a <page> element with
    // the page's width.
    run = RunProgram(pdftotext, {"-bbox", "year.pdf", "-"}, directory.path());
    const QRegularExpressionMatch page =
        QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\"")).match(run.out);
    ASSERT_TRUE(page.hasMatch()) << run.out.toStdString();
    QRectF headingBox;
    qreal calendarTop = 1e9;
    std::vector<qreal> titleRows;  // the top of each month's name
    // The pattern expects the attributes in the order xMin, yMin, xMax, yMax, followed directly by
    // the word's text.
    QRegularExpressionMatchIterator words =
        QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                                          "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<"))
            .globalMatch(run.out);
    while (words.hasNext()) {
        const QRegularExpressionMatch word = words.next();
        const QRectF box(QPointF(word.captured(1).toDouble(), word.captured(2).toDouble()),
                         QPointF(word.captured(3).toDouble(), word.captured(4).toDouble()));
        // Words are told apart by their text. In these cases no heading word is also a month name,
        // a weekday letter or a day number.
        if (c.heading.contains(word.captured(5))) {
            headingBox |= box;
        } else {
            calendarTop = std::min(calendarTop, box.top());
        }
        // Each month name marks the top of its month. Months in the same row share that top, to
        // within half a point.
        for (int month = 1; month <= 12; ++month) {
            if (word.captured(5) == LongMonthName(month)) {
                titleRows.push_back(box.top());
            }
        }
    }
    ASSERT_EQ(titleRows.size(), 12u);
    // The number of month titles level with the first title is the number of columns. For example,
    // 4 columns give rows of 4.
    EXPECT_EQ(std::count_if(titleRows.begin(), titleRows.end(),
                            [&](qreal top) { return std::abs(top - titleRows.front()) < 0.5; }),
              c.columns);
    if (!c.heading.isEmpty()) {
        EXPECT_LT(headingBox.bottom(), calendarTop);
        // The heading's centre must lie within one point of the middle of the page.
        EXPECT_NEAR(headingBox.center().x(), page.captured(1).toDouble() / 2, 1);
    }
}

// Portrait pages default to 3 columns, but an explicit --num-columns 4 is kept. NoTitle has no
// heading words, so the heading checks are skipped.
INSTANTIATE_TEST_SUITE_P(
    Export, ExportPdfHeadingTest,
    ::testing::Values(
        HeadingCase{"TheYearByDefault", {}, {"2027"}, 4},
        HeadingCase{"TitleGiven", {"--title", "Férias de 2027"}, {"Férias", "de", "2027"}, 4},
        HeadingCase{"NoTitle", {"--no-title"}, {}, 4},
        HeadingCase{"PortraitThreeColumns", {"--portrait"}, {"2027"}, 3},
        HeadingCase{"PortraitColumnsGiven", {"--portrait", "--num-columns", "4"}, {"2027"}, 4}),
    [](const ::testing::TestParamInfo<HeadingCase>& info) { return info.param.name; });

// The texts of an SVG file's text elements, in order.
QStringList SvgTexts(const QString& path) {
    // A file that cannot be read is a non-fatal failure. The empty list then also fails the
    // caller's comparison.
    QFile file(path);
    QStringList texts;
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return texts;
    }
    QXmlStreamReader svg(&file);
    while (!svg.atEnd()) {
        if (svg.readNext() == QXmlStreamReader::StartElement && svg.name() == u"text") {
            texts << svg.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    return texts;
}

// Parses and renders in-process, with no file written. The arguments are placed after --today
// none, so the rendered picture highlights no day. A parse failure is recorded and returns a null
// image.
QImage RenderedPng(const QStringList& arguments) {
    TVkYearCal calendar;
    ApplyStoredLook(calendar, 2027);
    const ParsedArguments parsed =
        ParseExportArguments(QStringList({"--today", "none"}) + arguments, calendar);
    if (parsed.What != ParsedArguments::Action::Export) {
        ADD_FAILURE() << parsed.Error.toStdString();
        return {};
    }
    // RenderExport hands back the encoded bytes, which are decoded here as PNG.
    return QImage::fromData(RenderExport(calendar, parsed.Job).Contents, "PNG");
}

// A PNG or an SVG is the calendar alone unless a title is given; then the title stands
// above the calendar's own pixels or texts.
TEST(ExportHeading, OnPngAndSvgOnlyWhenGiven) {
    // The same arguments with and without --title. Any difference between the two pictures is the
    // title's doing.
    const QImage plain = RenderedPng({"y.png"});
    const QImage titled = RenderedPng({"--title", "Plano", "y.png"});
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(titled.isNull());
    EXPECT_EQ(titled.width(), plain.width());
    ASSERT_GT(titled.height(), plain.height());
    // The extra height is the title band. Below it, the titled picture must equal the plain one
    // pixel for pixel.
    const int band = titled.height() - plain.height();
    EXPECT_EQ(DifferingPixels(titled.copy(0, band, plain.width(), plain.height()), plain), 0);
    const QImage top =
        titled.copy(0, 0, titled.width(), band).convertToFormat(QImage::Format_RGB32);
    qsizetype navy = 0;
    for (int y = 0; y < top.height(); ++y) {
        for (int x = 0; x < top.width(); ++x) {
            // qRgb(0, 0, 128) is the default month colour clNavy. At least one pixel of the band
            // must have it.
            navy += top.pixel(x, y) == qRgb(0, 0, 128) ? 1 : 0;
        }
    }
    EXPECT_GT(navy, 0) << "no title in the month titles' colour";

    QTemporaryDir directory;
    const Finished run =
        RunExport({"--year", "2027", "--title", "Plano", "year.svg"}, directory.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // In SVG the title is the first text, and the calendar's texts follow unchanged.
    EXPECT_EQ(SvgTexts(directory.filePath("year.svg")),
              QStringList({"Plano"}) + CalendarTexts(2027));
}

// One PNG case: how to build the image, and whether a palette file is expected.
struct PngCase {
    const char* name;
    std::function<QImage()> image;
    bool palette;
};

void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.name;
}

// An image of `colours` colours, each a run of pixels, each colour's alpha from `alpha`.
QImage Colours(int colours, QImage::Format format, const std::function<int(int)>& alpha) {
    // The image is 64 pixels wide. There are enough rows for all the colours plus spare rows of
    // background. For 257 colours, (257 + 63) / 64 + 3 = 8 rows, and colour 256 lands at (0, 5) as
    // (0, 40, 255). The background is colour 0. Each i from 1 gets a distinct value, because i /
    // 256 changes the green part when i % 256 repeats.
    QImage image(64, (colours + 63) / 64 + 3, format);
    image.fill(QColor(192, 192, 192, alpha(0)));
    for (int i = 1; i < colours; ++i) {
        image.setPixelColor(i % 64, i / 64 + 1,
                            QColor(i % 256, i / 256 * 40, 255 - i % 256, alpha(i)));
    }
    return image;
}

class ExportPngTest : public ::testing::TestWithParam<PngCase> {};

// Read back, every pixel is what Qt's PNG writer gives without a palette (the image's
// ARGB value, transparency included), and so is the resolution; with at most 256 colours
// the file holds a palette.
TEST_P(ExportPngTest, ReadsBackAsWithoutAPalette) {
    // Qt's own writer encodes the same image, and that file's decoded pixels are the reference.
    // EncodePng's output must decode to the same pixels, keep the resolution, and use a palette
    // exactly when the case says so.
    QImage image = GetParam().image();
    // Different values for x and y, so a swapped pair or a lost resolution fails.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(7559);
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const QImage expected = QImage::fromData(plain, "PNG");
    const QImage back = QImage::fromData(EncodePng(image), "PNG");
    ASSERT_EQ(back.size(), image.size());
    // Qt decodes a palette PNG as Indexed8, which shows whether EncodePng wrote one.
    EXPECT_EQ(back.format() == QImage::Format_Indexed8, GetParam().palette);
    EXPECT_EQ(back.dotsPerMeterX(), 3780);
    EXPECT_EQ(back.dotsPerMeterY(), 7559);
    qsizetype differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            differing += back.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

// kOpaque makes every colour opaque. kSomeSeeThrough cycles i % 3 through alpha 255, 128 and 0, so
// a third of the colours are fully transparent and a third are half transparent.
const auto kOpaque = [](int) { return 255; };
const auto kSomeSeeThrough = [](int i) { return i % 3 == 0 ? 255 : i % 3 == 1 ? 128 : 0; };

INSTANTIATE_TEST_SUITE_P(
    Export, ExportPngTest,
    ::testing::Values(
        PngCase{"TheCalendar",
                [] {
                    // A painted calendar with marks, at a fractional scale, is expected to need a
                    // palette.
                    TVkYearCal calendar;
                    ApplyStoredLook(calendar, 2027);
                    calendar.MarkDays(EncodeDate(2027, 2, 8), EncodeDate(2027, 2, 20), clYellow);
                    return calendar.PaintToImage(1.5);
                },
                true},
        PngCase{"TransparentAndHalfTransparent",
                [] { return Colours(200, QImage::Format_ARGB32, kSomeSeeThrough); }, true},
        PngCase{"Premultiplied",
                [] { return Colours(200, QImage::Format_ARGB32_Premultiplied, kSomeSeeThrough); },
                true},
        PngCase{"Exactly256", [] { return Colours(256, QImage::Format_RGB32, kOpaque); }, true},
        PngCase{"257Colours", [] { return Colours(257, QImage::Format_RGB32, kOpaque); }, false},
        PngCase{"ManySeeThrough",
                [] { return Colours(1000, QImage::Format_ARGB32, kSomeSeeThrough); }, false}),
    [](const ::testing::TestParamInfo<PngCase>& info) { return info.param.name; });

// The exporter's own file: the calendar's pixels, with a palette.
TEST(ExportPng, IsTheCalendarsPictureWithAPalette) {
    // RenderedPng passes --today none. The calendar drawn for comparison therefore also has no
    // today, so the two can match exactly.
    const QImage png = RenderedPng({"y.png"});
    EXPECT_EQ(png.format(), QImage::Format_Indexed8);
    TVkYearCal calendar;
    ApplyStoredLook(calendar, 2027);
    calendar.SetToday(TVkYearCal::NoToday);
    EXPECT_EQ(DifferingPixels(png, calendar.PaintToImage(1)), 0);
}

// The days outside --min-date..--max-date are drawn in --disabled-color, today and Sundays
// among them; those within keep their colours. The PNG is the calendar's picture, so its
// days stand where the calendar lays them out.
TEST(ExportBounds, PngDrawsTheDaysOutsideInTheDisabledColour) {
    // Today, 2027-03-05, lies before --min-date. It must still be drawn in the disabled colour,
    // not the current-day colour.
    QTemporaryDir directory;
    const Finished run =
        RunExport({"--year", "2027", "--today", "2027-03-05", "--min-date", "2027-03-10",
                   "--max-date", "2027-03-20", "--disabled-color", "lime", "year.png"},
                  directory.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage png = QImage(directory.filePath("year.png")).convertToFormat(QImage::Format_RGB32);
    // This calendar is used only for its size and DayRect, which give where each day's cell sits
    // in the exported picture.
    TVkYearCal layout;
    ApplyStoredLook(layout, 2027);
    ASSERT_EQ(layout.PaintToImage(1).size(), png.size());
    // Lime over silver: green well above red and blue, which no other colour drawn has.
    const auto limeIn = [&](const QRect& cell) {
        int lime = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QRgb pixel = png.pixel(x, y);
                lime += qGreen(pixel) - std::max(qRed(pixel), qBlue(pixel)) > 64 ? 1 : 0;
            }
        }
        return lime;
    };
    // The bounds are inclusive. March 10th and 20th are inside, March 9th and 21st are outside,
    // and January 1st and December 31st test the year's two ends.
    const struct {
        int month, day;
        bool outside;
    } days[] = {{1, 1, true},   {3, 5, true},   {3, 7, true},  {3, 9, true},  {3, 10, false},
                {3, 14, false}, {3, 20, false}, {3, 21, true}, {12, 31, true}};
    for (const auto& d : days) {
        const QRect cell = layout.DayRect(d.month, d.day);
        ASSERT_FALSE(cell.isEmpty());
        EXPECT_EQ(limeIn(cell) > 0, d.outside) << d.day << "/" << d.month;
    }
}

// One refused command line and the message expected after the "yearcal-export: " prefix.
struct BadInput {
    std::string name;
    QStringList arguments;
    QString message;
};

void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

// Beside the output an existing file, a folder and a plain file: afterwards the folder
// holds exactly what it held, and the existing file is unchanged.
void ExpectFailureLeavesNothing(const QStringList& arguments, const QString& message) {
    // keep.png exists, so a refused output named keep.png must not touch it. folder.png and
    // plain.txt are the targets of the folder and parent-is-a-file cases.
    QTemporaryDir directory;
    WriteAll(directory.filePath("keep.png"), "old");
    WriteAll(directory.filePath("plain.txt"), "");
    ASSERT_TRUE(QDir(directory.path()).mkdir("folder.png"));
    const QStringList before = Entries(directory.path());

    const Finished run = RunExport(arguments, directory.path());
    EXPECT_EQ(run.exitCode, 2);
    // The whole of stderr must be this one line. stdout stays empty and the folder's listing is
    // unchanged.
    EXPECT_EQ(run.err, "yearcal-export: " + message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Entries(directory.path()), before);
    EXPECT_EQ(ReadAll(directory.filePath("keep.png")), "old");
}

class ExportBadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(ExportBadInputTest, GivesOneLineExitCode2AndNoFile) {
    ExpectFailureLeavesNothing(GetParam().arguments, GetParam().message);
}

// Sizes the settings give: beyond the 16-bit layout, and beyond what a PNG may hold.
TEST(ExportProgram, PicturesBeyondTheirLimitsFailWithoutAFile) {
    // An empty size hint is the calendar's way of saying the layout overflowed. The ASSERT checks
    // that 1600 points still causes that before the exporter is asked.
    TVkYearCal calendar;
    ApplyStoredLook(calendar, CurrentYear());
    calendar.Font()->SetSize(1600);
    ASSERT_TRUE(calendar.sizeHint().isEmpty()) << "the layout no longer wraps at 1600 points";
    ExpectFailureLeavesNothing({"--font-size", "1600", "keep.png"},
                               "keep.png: the calendar is too large to lay out with these "
                               "settings (over 32767 pixels)");

    calendar.Font()->SetSize(200);
    // At 200 points and scale 16 the picture is over 100 million pixels. The message must give its
    // size as the size hint times 16, for example 16W × 16H.
    const QSize size = calendar.sizeHint() * 16;
    ASSERT_GT(qint64{size.width()} * size.height(), 100'000'000);
    ExpectFailureLeavesNothing({"--scale", "16", "--font-size", "200", "keep.png"},
                               QStringLiteral("keep.png: the picture would be %1 x %2 pixels; PNG "
                                              "output is limited to 100 million pixels")
                                   .arg(size.width())
                                   .arg(size.height()));
}

// Each case runs the exporter in a folder prepared by ExpectFailureLeavesNothing. Years above 9999
// get a message quoting the calendar's own error text, while years below 1 or not a number get the
// accepted range. A PNG that is too large is covered by the test above.
INSTANTIATE_TEST_SUITE_P(
    Export, ExportBadInputTest,
    ::testing::Values(
        BadInput{"UnknownOption",
                 {"--frobnicate", "keep.png"},
                 "unknown option --frobnicate (see --help)"},
        BadInput{"UnknownShortOption", {"-x", "keep.png"}, "unknown option -x (see --help)"},
        BadInput{"MissingValue", {"keep.png", "--year"}, "--year: missing value (N)"},
        BadInput{"FlagWithValue", {"--lines=yes", "keep.png"}, "--lines takes no value"},
        BadInput{"ColumnsRefused",
                 {"--num-columns", "5", "keep.png"},
                 "--num-columns 5: accepted values are 1, 2, 3, 4 and 6"},
        BadInput{"VertDayGapRefused",
                 {"--vert-day-gap", "51", "keep.png"},
                 "--vert-day-gap 51: accepted values are 0 to 50"},
        BadInput{"HorzDayGapZero",
                 {"--horz-day-gap", "0", "keep.png"},
                 "--horz-day-gap 0: accepted values are 1 to 255"},
        // 300 would reach a byte-wide accessor as 44, which it takes.
        BadInput{"HorzMonthGapBeyondAByte",
                 {"--horz-month-gap", "300", "keep.png"},
                 "--horz-month-gap 300: accepted values are 1 to 255"},
        BadInput{"VertMonthGapNotANumber",
                 {"--vert-month-gap", "8px", "keep.png"},
                 "--vert-month-gap 8px: accepted values are 1 to 255"},
        BadInput{"YearAbove9999",
                 {"--year", "10000", "keep.png"},
                 "--year 10000: the calendar draws the years 1 to 9999 (\"Argumento inválido "
                 "para decodificação de data\")"},
        BadInput{"YearBeyond16Bits",
                 {"--year", "65536", "keep.png"},
                 "--year 65536: the calendar draws the years 1 to 9999 (\"Argumento inválido "
                 "para decodificação de data\")"},
        // The accessor would map these to 1895, 1900 and -1.
        BadInput{"YearNegative",
                 {"--year", "-5", "keep.png"},
                 "--year -5: accepted values are the years 1 to 9999 (below 100, 1900 is added)"},
        BadInput{"YearZero",
                 {"--year", "0", "keep.png"},
                 "--year 0: accepted values are the years 1 to 9999 (below 100, 1900 is added)"},
        BadInput{"YearMappedBelow1",
                 {"--year", "-1901", "keep.png"},
                 "--year -1901: accepted values are the years 1 to 9999 (below 100, 1900 is "
                 "added)"},
        BadInput{"YearNotANumber",
                 {"--year", "next", "keep.png"},
                 "--year next: accepted values are the years 1 to 9999 (below 100, 1900 is "
                 "added)"},
        BadInput{"FontSizeNotANumber",
                 {"--font-size", "8.5", "keep.png"},
                 "--font-size 8.5: accepted values are whole numbers of points from 1"},
        BadInput{"FontSizeZero",
                 {"--font-size", "0", "keep.png"},
                 "--font-size 0: accepted values are whole numbers of points from 1"},
        BadInput{"FontSizeNegative",
                 {"--font-size=-3", "keep.png"},
                 "--font-size -3: accepted values are whole numbers of points from 1"},
        // A slip of a name; "beige" itself is an SVG name.
        BadInput{"ColourUnknown",
                 {"--color", "biege", "keep.png"},
                 "--color biege: accepted values are colour names such as clSilver or silver, "
                 "#rrggbb and TColor numbers"},
        // The calendar's colours are opaque: a half-transparent one cannot be drawn as asked.
        BadInput{"ColourHalfTransparent",
                 {"--color", "#80ff8080", "keep.png"},
                 "--color #80ff8080: colours are opaque: #aarrggbb is accepted with aa = ff"},
        BadInput{"MarkColourTransparent",
                 {"--mark", "1997-01-01=transparent", "keep.png"},
                 "--mark 1997-01-01=transparent: colours are opaque: #aarrggbb is accepted "
                 "with aa = ff"},
        BadInput{"ColourShortHex",
                 {"--line-color", "#12345", "keep.png"},
                 "--line-color #12345: accepted values are colour names such as clSilver or "
                 "silver, #rrggbb and TColor numbers"},
        BadInput{"TodayNoSuchDay",
                 {"--today", "1997-02-29", "keep.png"},
                 "--today 1997-02-29: accepted values are a date YYYY-MM-DD of the years 0001 "
                 "to 9999, and none"},
        BadInput{"TodayOtherFormat",
                 {"--today", "10/06/1997", "keep.png"},
                 "--today 10/06/1997: accepted values are a date YYYY-MM-DD of the years 0001 "
                 "to 9999, and none"},
        // Qt's ISO reading alone would take the date and ignore the time.
        BadInput{"TodayWithATime",
                 {"--today", "1997-06-10T12:00", "keep.png"},
                 "--today 1997-06-10T12:00: accepted values are a date YYYY-MM-DD of the years "
                 "0001 to 9999, and none"},
        // Bounds take dates as --today does, not the calendar's day numbers.
        BadInput{"MinDateNoSuchDay",
                 {"--min-date", "2027-02-29", "keep.png"},
                 "--min-date 2027-02-29: accepted values are a date YYYY-MM-DD of the years "
                 "0001 to 9999, and none"},
        BadInput{"MaxDateDayNumber",
                 {"--max-date", "740000", "keep.png"},
                 "--max-date 740000: accepted values are a date YYYY-MM-DD of the years 0001 "
                 "to 9999, and none"},
        BadInput{"MinDateAfter9999",
                 {"--min-date", "10000-01-01", "keep.png"},
                 "--min-date 10000-01-01: accepted values are a date YYYY-MM-DD of the years "
                 "0001 to 9999, and none"},
        BadInput{"MaxDateYearZero",
                 {"--max-date", "0000-12-31", "keep.png"},
                 "--max-date 0000-12-31: accepted values are a date YYYY-MM-DD of the years "
                 "0001 to 9999, and none"},
        // The calendar would move the other bound along; here it is a slip.
        BadInput{"MaxDateBeforeMinDate",
                 {"--min-date", "2027-05-01", "--max-date", "2027-03-01", "keep.png"},
                 "--max-date 2027-03-01: lies before --min-date 2027-05-01"},
        BadInput{"MinDateAfterMaxDate",
                 {"--max-date", "2027-03-01", "--min-date", "2027-03-02", "keep.png"},
                 "--min-date 2027-03-02: lies after --max-date 2027-03-01"},
        BadInput{"FirstMonth13",
                 {"--first-month", "13", "keep.png"},
                 "--first-month 13: accepted values are 1 to 12"},
        BadInput{"SelectionNoSuchDay",
                 {"--selection", "2027-02-01..2027-02-29", "keep.png"},
                 "--selection 2027-02-01..2027-02-29: accepted values are YYYY-MM-DD[..YYYY-MM-DD] "
                 "with dates of the years 0001 to 9999, and none"},
        BadInput{"LocaleUnknown",
                 {"--locale", "xx_YY", "keep.png"},
                 "--locale xx_YY: accepted values are locale names such as en_US, de_DE or "
                 "ja_JP"},
        BadInput{"MarkStyleUnknown",
                 {"--mark-style", "dots", "keep.png"},
                 "--mark-style dots: accepted values are fill, stripes and underline"},
        BadInput{"FirstDayOfWeekRefused",
                 {"--first-day-of-week", "8", "keep.png"},
                 "--first-day-of-week 8: accepted values are 1 (Sunday) to 7 (Saturday)"},
        BadInput{"MarkWithoutColour",
                 {"--mark", "1997-01-01", "keep.png"},
                 "--mark 1997-01-01: accepted values are YYYY-MM-DD[..YYYY-MM-DD]=COLOR with "
                 "dates of the years 0001 to 9999"},
        BadInput{"MarkNoSuchDay",
                 {"--mark", "1997-01-01..1997-02-30=red", "keep.png"},
                 "--mark 1997-01-01..1997-02-30=red: accepted values are "
                 "YYYY-MM-DD[..YYYY-MM-DD]=COLOR with dates of the years 0001 to 9999"},
        BadInput{"ScaleZero",
                 {"--scale", "0", "keep.png"},
                 "--scale 0: accepted values are numbers from 0.25 to 16"},
        // Once painted, a picture of no pixels.
        BadInput{"ScaleTooSmall",
                 {"--scale", "0.001", "keep.png"},
                 "--scale 0.001: accepted values are numbers from 0.25 to 16"},
        BadInput{"PageUnknown",
                 {"--page", "A5", "keep.pdf"},
                 "--page A5: accepted values are A4, A3, Letter and Legal"},
        BadInput{"PageForPng",
                 {"--page", "A3", "keep.png"},
                 "--page A3: only for PDF output, not for keep.png"},
        BadInput{"ScaleForSvg",
                 {"--scale", "2", "keep.svg"},
                 "--scale 2: only for PNG output, not for keep.svg"},
        BadInput{"UnknownSuffix",
                 {"keep.jpg"},
                 "keep.jpg: unknown file type; the name must end in .png, .svg or .pdf"},
        BadInput{"NoFile", {"--year", "2027"}, "missing output FILE (see --help)"},
        BadInput{"TwoFiles", {"a.png", "b.png"}, "one output FILE only, not a.png, b.png"},
        BadInput{"NoSuchFolder",
                 {"missing/year.png"},
                 "cannot write missing/year.png: No such file or directory"},
        BadInput{"TargetIsAFolder",
                 {"folder.png"},
                 "cannot write folder.png: it is a directory, not a regular file"},
        BadInput{"ParentIsAFile",
                 {"plain.txt/year.png"},
                 "cannot write plain.txt/year.png: Not a directory"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// Events files and the legend.

// Without --legend, and with a legend of no marks, the files are byte for byte those the
// exporter wrote before it had events or a legend (tests/golden/export-*.png, written by
// it; YEARCAL_WRITE_GOLDEN=1 writes them anew).
TEST(ExportLegend, WithoutMarksToListThePngIsAsBefore) {
    // Each golden file is checked against two runs: plain, and with --legend. With no events there
    // is nothing to list, so both runs must give the same bytes.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"export-2027.png", {"--year", "2027", "--today", "2027-03-10"}},
        {"export-2027-titled-x2.png",
         {"--year", "2027", "--today", "none", "--title", "Plano", "--scale", "2", "--num-columns",
          "3"}},
    };
    QTemporaryDir directory;
    for (const auto& [golden, arguments] : cases) {
        // YEARCAL_GOLDEN_DIR is a macro holding the folder of the stored files.
        const QString path = QStringLiteral(YEARCAL_GOLDEN_DIR "/") + golden;
        for (const QStringList& more : {QStringList(), QStringList({"--legend"})}) {
            SCOPED_TRACE((golden + ' ' + more.join(' ')).toStdString());
            const Finished run =
                RunExport(arguments + more + QStringList({"out.png"}), directory.path());
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            const QByteArray written = ReadAll(directory.filePath("out.png"));
            // Only the run without --legend rewrites the golden file. The --legend run is then
            // still compared against it.
            if (qEnvironmentVariableIsSet("YEARCAL_WRITE_GOLDEN") && more.isEmpty()) {
                WriteAll(path, written);
            }
            // EXPECT_TRUE on == keeps a mismatch from printing both PNGs' bytes; only the path is
            // shown.
            EXPECT_TRUE(written == ReadAll(path)) << "the PNG differs from " << path.toStdString();
        }
    }
}

// A planner's events: an all-day event in the palette's first colour and one with its own.
const QByteArray kPlanner =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:Carnaval\r\n"
    "DTSTART;VALUE=DATE:20270208\r\nDTEND;VALUE=DATE:20270210\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nSUMMARY:F\xc3\xa9rias\r\nDTSTART;VALUE=DATE:20270720\r\n"
    "DTEND;VALUE=DATE:20270815\r\nCOLOR:darkorange\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// DTEND of an all-day event is the day after the last one, so 20270208 to 20270210 shows as the
// 8th to the 9th. The en dash is part of the expected texts.
const QStringList kPlannerLegend = {"Carnaval", "8–9 Fev", "Férias", "20 Jul – 14 Ago"};

// Each test gets a fresh folder holding planner.ics. Export puts its fixed options first, so a
// test's own arguments can override them, since the later option wins.
class ExportEventsTest : public ::testing::Test {
protected:
    void SetUp() override { WriteAll(directory_.filePath("planner.ics"), kPlanner); }
    Finished Export(const QStringList& arguments) {
        return RunExport(
            QStringList({"--year", "2027", "--today", "none", "--events", "planner.ics"}) +
                arguments,
            directory_.path());
    }
    QString Path(const QString& name) const { return directory_.filePath(name); }

private:
    QTemporaryDir directory_;
};

// The calendar's pixels stay as they are, and below them the legend shows each mark's
// colour.
TEST_F(ExportEventsTest, PngLegendShowsTheSwatchesUnderTheCalendar) {
    // The plain picture is made with the same events, so it shows the same marks. Only the legend
    // band differs.
    Finished run = Export({"plain.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = Export({"--legend", "legend.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage plain(Path("plain.png"));
    const QImage legend = QImage(Path("legend.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(legend.width(), plain.width());
    ASSERT_GT(legend.height(), plain.height());
    EXPECT_EQ(DifferingPixels(legend.copy(0, 0, plain.width(), plain.height()), plain), 0);
    const auto count = [&](QRgb color) {
        qsizetype found = 0;
        // Only the rows below the calendar's height are searched, which is the legend band.
        for (int y = plain.height(); y < legend.height(); ++y) {
            for (int x = 0; x < legend.width(); ++x) {
                found += legend.pixel(x, y) == color ? 1 : 0;
            }
        }
        return found;
    };
    // ToQColor turns the palette's first TColor into a QColor, resolving it against a default
    // QPalette.
    const QColor palette = ToQColor(MarkPalette()[0], QPalette());
    EXPECT_GT(count(palette.rgb()), 0) << "no swatch of Carnaval's colour";
    // qRgb(255, 140, 0) is the CSS colour darkorange, which Férias' COLOR asks for.
    EXPECT_GT(count(qRgb(255, 140, 0)), 0) << "no swatch of darkorange";
}

// The legend's names and dates are texts, after the calendar's, in date order.
TEST_F(ExportEventsTest, SvgLegendHoldsTheNamesAsText) {
    const Finished run = Export({"--legend", "year.svg"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Carnaval comes before Férias because the legend is in date order.
    EXPECT_EQ(SvgTexts(Path("year.svg")), CalendarTexts(2027) + kPlannerLegend);
}

TEST_F(ExportEventsTest, PdfLegendHoldsTheNamesAsText) {
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) {
        GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
    }
    Finished run = Export({"--legend", "--no-title", "year.pdf"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = RunProgram(pdftotext, {"-raw", Path("year.pdf"), "-"}, Path("."));
    const QStringList words = run.out.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    // pdftotext splits the legend on spaces, so "20 Jul – 14 Ago" becomes five words. Joining and
    // splitting on spaces gives the same words.
    EXPECT_EQ(words, CalendarTexts(2027) + kPlannerLegend.join(' ').split(' '));
}

// The files are read once every option is, for the year given last, and --mark's marks
// stay above theirs.
TEST_F(ExportEventsTest, AreReadForTheFinalYearUnderTheCommandLinesMarks) {
    // The first event lies in 2027 and the second in 2028. Only the 2028 one may be marked,
    // because --year 2028 comes after --events.
    WriteAll(Path("dates.csv"), "2027-05-01,2027-05-01,May Day\n2028-05-01,2028-05-02,May Days\n");
    TVkYearCal calendar;
    ApplyStoredLook(calendar, 2030);
    const ParsedArguments parsed =
        ParseExportArguments(QStringList({"--mark", "2028-05-02=red", "--events", Path("dates.csv"),
                                          "--year", "2028", "y.png"}),
                             calendar);
    ASSERT_EQ(parsed.What, ParsedArguments::Action::Export) << parsed.Error.toStdString();
    using Mark = TVkYearCal::TDayMark;
    // The file's mark comes first and the --mark one after it, even though --mark was given first
    // on the command line.
    EXPECT_EQ(calendar.Marks(),
              (std::vector<Mark>{
                  {EncodeDate(2028, 5, 1), EncodeDate(2028, 5, 2), MarkPalette()[0], "May Days"},
                  {EncodeDate(2028, 5, 2), EncodeDate(2028, 5, 2), clRed}}));
}

// Twelve months from September take the events of both years they show, and the legend
// and the PDF's heading name those years.
TEST_F(ExportEventsTest, AreReadForTheMonthsShownFromAnyFirstMonth) {
    TVkYearCal calendar;
    ApplyStoredLook(calendar, 2030);
    ParsedArguments parsed = ParseExportArguments(
        QStringList({"--year", "2026", "--events", Path("planner.ics"), "y.png"}), calendar);
    ASSERT_EQ(parsed.What, ParsedArguments::Action::Export) << parsed.Error.toStdString();
    // January to December 2026 holds none of the planner's 2027 events.
    EXPECT_TRUE(calendar.Marks().empty());
    // From September 2026 the period runs to August 2027, which covers both events. Because the
    // months span two years, the legend's dates include the year.
    parsed = ParseExportArguments(QStringList({"--year", "2026", "--first-month", "9", "--events",
                                               Path("planner.ics"), "y.png"}),
                                  calendar);
    ASSERT_EQ(parsed.What, ParsedArguments::Action::Export) << parsed.Error.toStdString();
    QStringList legend;
    for (const LegendEntry& entry : LegendEntries(calendar)) {
        legend << entry.Name << entry.Dates;
    }
    EXPECT_EQ(legend,
              QStringList({"Carnaval", "8–9 Fev 2027", "Férias", "20 Jul 2027 – 14 Ago 2027"}));

    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) {
        GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
    }
    // Only the heading is checked here, so no events file is needed.
    Finished run = RunExport({"--year", "2026", "--first-month", "9", "year.pdf"}, Path("."));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = RunProgram(pdftotext, {"-raw", Path("year.pdf"), "-"}, Path("."));
    // The heading is drawn first, so the raw text begins with the span of the two years.
    EXPECT_TRUE(run.out.startsWith("2026–2027")) << run.out.left(40).toStdString();
}

// A file that cannot be read, a bad line of a CSV file or a text that is no calendar fails
// before anything is written.
TEST_F(ExportEventsTest, BadFilesFailWithoutAFile) {
    WriteAll(Path("bad.csv"), "first,last,name,color\n2027-01-01,2027-01-01,A,blurple\n");
    WriteAll(Path("notes.ics"), "just some notes\n");
    WriteAll(Path("cut.ics"), "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:2027\n");
    // Opening a FIFO for reading waits for a writer. The exporter must refuse it by its type, or
    // RunProgram would time out with exitCode -1.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo.ics")).constData(), 0600), 0);
    const std::vector<std::pair<QString, QString>> cases = {
        {"bad.csv",
         "bad.csv:2: unknown colour blurple (opaque CSS colours only: a name such as orange, or "
         "#rrggbb)"},
        {"notes.ics", "notes.ics:1: there is no BEGIN:VCALENDAR: this is not a calendar file"},
        {"cut.ics",
         "cut.ics:1: the file ends inside BEGIN:VCALENDAR of this line: it seems cut off"},
        {"missing.ics", "cannot read missing.ics: No such file or directory"},
        // Refused at once, not waited on for a writer.
        {"fifo.ics", "cannot read fifo.ics: it is a FIFO, not a calendar file"},
    };
    // The listing includes planner.ics and the bad inputs. Nothing may be added to it by any run.
    const QStringList before = Entries(Path("."));
    for (const auto& [file, message] : cases) {
        // Each failing events file is tried with all three formats. The events are read and
        // refused before any output is opened.
        for (const QString output : {"year.png", "year.svg", "year.pdf"}) {
            SCOPED_TRACE((file + ' ' + output).toStdString());
            const Finished run = Export({"--events", file, "--legend", output});
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.err.toStdString(), "yearcal-export: " + message.toStdString() + "\n");
            EXPECT_EQ(Entries(Path(".")), before);
        }
    }
}

// What a calendar file holds and cannot show is said on stderr; the rest is drawn.
TEST_F(ExportEventsTest, WarningsAreSaidAndTheRestIsDrawn) {
    WriteAll(Path("mixed.ics"),
             "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:2027xx\nSUMMARY:Lost\nEND:VEVENT\n"
             "BEGIN:VEVENT\nDTSTART;VALUE=DATE:20270310\nSUMMARY:Shown\nDESCRIPTION:\n"
             "END:VEVENT\nEND:VCALENDAR\n");
    const Finished run =
        Export({"--year", "2027", "--events", "mixed.ics", "--legend", "year.svg"});
    // A warning does not fail the export; the exit code is still 0.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err.toStdString(),
              "yearcal-export: warning: mixed.ics:3: the event \"Lost\" is kept in the file but "
              "not shown: its DTSTART cannot be read\n");
    QFile svg(Path("year.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray drawn = svg.readAll();
    // The raw bytes are searched, so a text split across elements would not be found.
    EXPECT_TRUE(drawn.contains("Shown"));
    EXPECT_FALSE(drawn.contains("Lost"));
}

// ---------------------------------------------------------------------------------------
// Saving: whole or not at all, under the name given, never over what is not a file.

// The type of what the name leads to, without following a last link.
mode_t TypeOf(const QString& path) {
    // lstat reports the link itself rather than what it points to. A missing path gives 0, which
    // is no type.
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// A FIFO, a device reached through a link and a folder stay what they are.
TEST(ExportSaving, RefusesTargetsThatAreNotRegularFiles) {
    // make creates the target in the temporary folder and reports success. type is the file type
    // it must still have afterwards, and kind is the word used in the error message.
    struct Target {
        const char* name;
        std::function<bool(const QString& path)> make;
        mode_t type;
        const char* kind;
    };
    const Target targets[] = {
        {"pipe.png", [](const QString& path) { return ::mkfifo(qPrintable(path), 0644) == 0; },
         S_IFIFO, "a FIFO"},
        // Made here rather than linked to /dev/null, which a faulty exporter running as root
        // would replace.
        {"null.svg",
         [](const QString& path) {
             // A failed make records a failure for that target and moves on to the next one.
             return ::mknod(qPrintable(path), S_IFCHR | 0666, makedev(1, 3)) == 0;
         },
         S_IFCHR, "a device"},
        {"folder.pdf", [](const QString& path) { return QDir().mkdir(path); }, S_IFDIR,
         "a directory"},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        QTemporaryDir directory;
        const QString path = directory.filePath(target.name);
        if (!target.make(path)) {
            ADD_FAILURE_AT(__FILE__, __LINE__) << "cannot make " << target.name;
            continue;
        }
        // The bare name runs in the target's folder, so the target is exactly the file the
        // exporter is given.
        const Finished run = RunExport({target.name}, directory.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.toStdString(),
                  QStringLiteral("yearcal-export: cannot write %1: it is %2, not a "
                                 "regular file\n")
                      .arg(target.name, target.kind)
                      .toStdString());
        // The same type after the run shows the target was neither replaced nor renamed over.
        EXPECT_EQ(TypeOf(path), target.type);
        // A single entry shows no temporary file was left beside the target.
        EXPECT_EQ(Entries(directory.path()), QStringList({target.name}));
    }
}

// The names in a folder as the system holds them; QDir drops names that are not text.
QByteArrayList RawEntries(const QByteArray& folder) {
    // readdir gives names as raw bytes, in no fixed order. The callers compare against a single
    // name only.
    QByteArrayList names;
    if (DIR* listing = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(listing)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..") {
                names << name;
            }
        }
        ::closedir(listing);
    }
    return names;
}

// A name that is not valid UTF-8 is the name written, new or replaced; Qt alone would
// write it as U+FFFD U+FFFD.png.
TEST(ExportSaving, WritesUnderTheNamesBytes) {
    QTemporaryDir directory;
    const QByteArray folder = QFile::encodeName(directory.path());
    // The path is built as bytes, so the name is never converted to text.
    const QByteArray path = folder + "/\xff\xfe.png";
    // QTemporaryDir cannot remove what it cannot name.
    const auto removeFile = qScopeGuard([&path] { ::unlink(path.constData()); });
    // umask has no read-only form, so it is set and restored to learn the current mask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The first pass creates the file. The second makes it 0600, then has the exporter replace it.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing" : "new");
        if (existing) {
            ASSERT_EQ(::chmod(path.constData(), 0600), 0);
        }
        // QProcess passes arguments as text, so a shell passes the bytes.
        const Finished run =
            RunProgram(QStringLiteral("/bin/sh"),
                       {"-c", "exec \"$0\" --today none \"$(printf '\\377\\376.png')\"",
                        QStringLiteral(YEARCAL_EXPORT)},
                       directory.path());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(RawEntries(folder), QByteArrayList({"\xff\xfe.png"}));
        struct stat status {};
        ASSERT_EQ(::stat(path.constData(), &status), 0) << "no file of the name given";
        EXPECT_TRUE(S_ISREG(status.st_mode));
        // A replaced file keeps its permissions.
        EXPECT_EQ(status.st_mode & 0777, existing ? 0600u : 0666u & ~mask);
        QFile file;
        // The file is opened by its raw bytes and QFile takes over the descriptor, because opening
        // by QString would change the name.
        const int descriptor = ::open(path.constData(), O_RDONLY);
        ASSERT_GE(descriptor, 0);
        ASSERT_TRUE(file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        EXPECT_FALSE(QImage::fromData(file.readAll(), "PNG").isNull());
    }
}

// One disk case: the output name, and whether a copy of it is already on the disk before it fills.
struct FullDiskCase {
    std::string name;
    QString file;
    bool existing;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportFullDiskTest : public ::testing::TestWithParam<FullDiskCase> {
protected:
    // Mount returns the reason it cannot set up the scratch file system, and the test is skipped
    // with that reason.
    void SetUp() override {
        if (const QString why = disk_.Mount(); !why.isEmpty()) {
            GTEST_SKIP() << why.toStdString();
        }
    }
    QString Path(const QString& name) const { return disk_.Path(name); }
    QString Folder() const { return disk_.Folder(); }
    void Fill() { disk_.Fill(); }

private:
    ScratchFileSystem disk_;
};

// The PNG and the PDF are smaller than 16 KiB, so they fit in QFileDevice's buffer: there
// the failure shows only when the file is flushed.
TEST_P(ExportFullDiskTest, FailsWithTheSystemsReasonAndKeepsTheOldFile) {
    const FullDiskCase& c = GetParam();
    QByteArray old;
    // The existing file is a real export of 2026, made elsewhere. It differs from the 2027 file
    // the run would write, so any change to it can be seen.
    if (c.existing) {
        QTemporaryDir elsewhere;
        const Finished run = RunExport({"--year", "2026", c.file}, elsewhere.path());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        old = ReadAll(elsewhere.filePath(c.file));
        ASSERT_FALSE(old.isEmpty());
        WriteAll(Path(c.file), old);
    }
    // The disk is filled after the old file is in place, so only the new file lacks room.
    Fill();
    const QStringList before = Entries(Folder());

    const Finished run = RunExport({"--year", "2027", c.file}, Folder());
    EXPECT_EQ(run.exitCode, 2);
    // With LC_ALL=C the system's reason reads exactly "No space left on device".
    EXPECT_EQ(run.err.toStdString(), "yearcal-export: cannot write " + c.file.toStdString() +
                                         ": No space left on device\n");
    EXPECT_EQ(Entries(Folder()), before);
    if (c.existing) {
        EXPECT_EQ(ReadAll(Path(c.file)), old) << "the existing file changed";
    }
}

// Each format is tried both as a new name and over an existing file.
INSTANTIATE_TEST_SUITE_P(Export, ExportFullDiskTest,
                         ::testing::Values(FullDiskCase{"NewPng", "year.png", false},
                                           FullDiskCase{"ExistingPng", "keep.png", true},
                                           FullDiskCase{"NewSvg", "year.svg", false},
                                           FullDiskCase{"ExistingSvg", "keep.svg", true},
                                           FullDiskCase{"NewPdf", "year.pdf", false},
                                           FullDiskCase{"ExistingPdf", "keep.pdf", true}),
                         [](const ::testing::TestParamInfo<FullDiskCase>& info) {
                             return info.param.name;
                         });

}  // namespace

#include "ExportTest.moc"
