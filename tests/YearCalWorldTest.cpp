// Languages, first weekdays, ISO week numbers and marked days.
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "CalendarTesting.h"

using Kind = RecordingDevice::Kind;

namespace {

TPoint At(const RecordingDevice::Call& call) {
    return call.Points.front();
}

std::string Text(TDateTime date) {
    std::uint16_t y, m, d;
    DecodeDate(date, y, m, d);
    return std::to_string(d) + "/" + std::to_string(m) + "/" + std::to_string(y);
}

// Where QDate says a day stands: its column counted from the first weekday, and its row.
struct Place {
    int column;
    int row;
};
Place PlaceOf(const QDate& date, int firstDayOfWeek) {
    const int sundayFirst = date.dayOfWeek() % 7;  // Qt counts Monday 1 .. Sunday 7
    const int column = (sundayFirst - (firstDayOfWeek - 1) + 7) % 7;
    const QDate first(date.year(), date.month(), 1);
    const int firstColumn = (first.dayOfWeek() % 7 - (firstDayOfWeek - 1) + 7) % 7;
    return {column, (firstColumn + date.day() - 1) / 7};
}

}  // namespace

TEST(YearCalWorld, EveryFirstWeekdayPlacesEveryMonthOfTheYears) {
    // The Gregorian calendar repeats every 400 years: the first and last 400 hold every
    // pattern of weekdays and lengths; a sample between catches what grows with the year.
    std::vector<int> years;
    for (int year = 1; year <= 9999; ++year) {
        if (year <= 400 || year >= 9600 || year % 13 == 0) {
            years.push_back(year);
        }
    }
    RecordedCalendar recorded;
    for (int firstDay = 1; firstDay <= 7; ++firstDay) {
        recorded.calendar.SetFirstDayOfWeek(firstDay);
        for (int year : years) {
            // Below 100 the year is reached through the two-digit mapping's 1900 offset.
            recorded.calendar.SetYear(static_cast<std::int16_t>(year < 100 ? year - 1900 : year));
            ASSERT_EQ(recorded.calendar.Year(), year);
            recorded.Paint();
            const YearCalGeometry geometry = Private(recorded.calendar).Geometry();
            for (int month = 1; month <= 12; ++month) {
                const QDate first(year, month, 1);
                const TPoint origin = geometry.BlockOrigin(month);
                const auto texts = recorded.MonthTexts(month);
                // The header starts with the first weekday's letter.
                ASSERT_EQ(texts[1].Text, QString(QLatin1Char("DSTQQSS"[firstDay - 1])));
                for (const QDate& day : {first, first.addDays(first.daysInMonth() - 1)}) {
                    const Place place = PlaceOf(day, firstDay);
                    const TPoint expected{origin.X + place.column * 20 + (day.day() <= 9 ? 6 : 0),
                                          origin.Y + (place.row + 2) * 14};
                    ASSERT_EQ(At(texts[8 + static_cast<size_t>(day.day() - 1)]), expected)
                        << day.toString(Qt::ISODate).toStdString() << " first weekday " << firstDay;
                }
            }
        }
    }
}

TEST(YearCalWorld, SundaysKeepTheirColourWhereverTheyStand) {
    RecordedCalendar recorded;
    recorded.calendar.SetFirstDayOfWeek(2);  // Monday first
    recorded.Paint();
    const TColor plain = recorded.calendar.Font()->Color();
    for (int day = 1; day <= 31; ++day) {
        const bool sunday = QDate(1997, 1, day).dayOfWeek() == 7;
        EXPECT_EQ(recorded.DayText(1, day).Color, sunday ? clRed : plain) << day;
    }
    // Sunday's column is the last one now.
    EXPECT_EQ(At(recorded.DayText(1, 5)).X, 5 + 6 * 20 + 6);
}

TEST(YearCalWorld, PressesAndOutlinesFollowTheFirstWeekday) {
    const struct {
        TPoint press;
        bool weekNumbers;
        std::string date;
    } presses[] = {
        {{70, 65}, false, "16/1/1997"},   // Thursday of the third row
        {{10, 35}, false, "1/1/1997"},    // the empty Monday before the 1st
        {{128, 91}, false, "31/1/1997"},  // the empty Sunday after the last day
        {{278, 91}, false, "28/2/1997"},
        {{128, 77}, false, "26/1/1997"},  // Sunday, the fourth row's last column
        {{8, 65}, true, "13/1/1997"},     // a week number: the first day of its row
        {{8, 35}, true, "1/1/1997"},
    };
    for (const auto& p : presses) {
        RecordedCalendar recorded;
        recorded.calendar.SetFirstDayOfWeek(2);
        recorded.calendar.SetWeekNumbers(p.weekNumbers);
        recorded.Paint();
        QObject::connect(&recorded.calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
        ControlPrivate(recorded.calendar).SetDeviceOverride(&recorded.device);
        QWidget window;
        recorded.calendar.setParent(&window);
        window.show();
        recorded.device.Clear();
        QTest::mousePress(&recorded.calendar, Qt::LeftButton, {}, QPoint(p.press.X, p.press.Y));
        EXPECT_EQ(Text(recorded.calendar.SelectedDate()), p.date) << p.press.X << "," << p.press.Y;
        // The outline frames the day where it was drawn.
        std::uint16_t y, m, d;
        DecodeDate(recorded.calendar.SelectedDate(), y, m, d);
        const auto outlines = recorded.device.CallsOf(Kind::Polyline);
        ASSERT_EQ(outlines.size(), 1u);
        ControlPrivate(recorded.calendar).SetDeviceOverride(nullptr);
        recorded.Paint();
        const TPoint drawn = At(recorded.DayText(m, d));
        const int left = drawn.X - (d <= 9 ? 6 : 0);
        EXPECT_EQ(outlines[0].Points, (std::vector<TPoint>{{left - 1, drawn.Y},
                                                           {left + 13, drawn.Y},
                                                           {left + 13, drawn.Y + 14},
                                                           {left - 1, drawn.Y + 14}}));
        recorded.calendar.setParent(nullptr);
    }
}

namespace {

// What the week numbers of a painted year show against QDate's ISO weeks, which reach
// past the years the calendar encodes.
struct WeekNumbersSeen {
    bool week53 = false;
    bool januaryInLastYearsWeek = false;
    bool decemberInNextYearsWeek = false;
};

void ExpectIsoWeekNumbers(RecordedCalendar& recorded, int year, int firstDay,
                          WeekNumbersSeen& seen) {
    recorded.calendar.SetFirstDayOfWeek(firstDay);
    recorded.calendar.SetYear(static_cast<std::int16_t>(year < 100 ? year - 1900 : year));
    ASSERT_NO_THROW(recorded.Paint()) << year << " first weekday " << firstDay;
    const auto texts = recorded.Texts();
    size_t at = 0;
    for (int month = 1; month <= 12; ++month) {
        const QDate first(year, month, 1);
        const int firstColumn = PlaceOf(first, firstDay).column;
        const int rows = (firstColumn + first.daysInMonth() + 6) / 7;
        at += 1 + 7 + static_cast<size_t>(first.daysInMonth());
        const TPoint origin = Private(recorded.calendar).Geometry().BlockOrigin(month);
        for (int row = 0; row < rows; ++row, ++at) {
            const QDate rowStart = first.addDays(7 * row - firstColumn);
            QDate monday = rowStart;
            while (monday.dayOfWeek() != 1) {
                monday = monday.addDays(1);
            }
            int weekYear = 0;
            const int week = monday.weekNumber(&weekYear);
            ASSERT_LT(at, texts.size()) << year << "-" << month << " first weekday " << firstDay;
            ASSERT_EQ(texts[at].Text, QString::number(week))
                << year << "-" << month << " row " << row << " first weekday " << firstDay;
            ASSERT_EQ(texts[at].Color, clGray);
            ASSERT_EQ(At(texts[at]),
                      (TPoint{origin.X + (week <= 9 ? 6 : 0), origin.Y + (row + 2) * 14}));
            seen.week53 = seen.week53 || week == 53;
            seen.januaryInLastYearsWeek =
                seen.januaryInLastYearsWeek || (month == 1 && weekYear < year);
            seen.decemberInNextYearsWeek =
                seen.decemberInNextYearsWeek || (month == 12 && weekYear > year);
        }
    }
    ASSERT_EQ(at, texts.size());
}

}  // namespace

TEST(YearCalWorld, WeekNumbersAreTheIsoWeeksOfTheRowsMondays) {
    RecordedCalendar recorded;
    recorded.calendar.SetWeekNumbers(true);
    WeekNumbersSeen seen;
    for (int firstDay : {1, 2}) {
        for (int year = 1600; year <= 2400; ++year) {
            ExpectIsoWeekNumbers(recorded, year, firstDay, seen);
        }
    }
    EXPECT_TRUE(seen.week53 && seen.januaryInLastYearsWeek && seen.decemberInNextYearsWeek);
}

TEST(YearCalWorld, WeekNumbersAtBothEndsOfTheYearsForEveryFirstWeekday) {
    // The first row of the year 1 and the last row of 9999 hold days the calendar cannot
    // encode (in the years 0 and 10000); the years near them hold 53-week years.
    for (const auto& [from, to] : {std::pair{1, 12}, std::pair{9988, 9999}}) {
        RecordedCalendar recorded;
        recorded.calendar.SetWeekNumbers(true);
        WeekNumbersSeen seen;
        for (int firstDay = 1; firstDay <= 7; ++firstDay) {
            for (int year = from; year <= to; ++year) {
                ExpectIsoWeekNumbers(recorded, year, firstDay, seen);
            }
        }
        EXPECT_TRUE(seen.week53 && seen.januaryInLastYearsWeek && seen.decemberInNextYearsWeek)
            << from << ".." << to;
    }
}

TEST(YearCalWorld, WeekNumbersWidenEveryBlockByOneCell) {
    RecordedCalendar recorded;
    recorded.Paint();
    const int width = recorded.calendar.Width();
    recorded.calendar.SetWeekNumbers(true);
    recorded.Paint();
    EXPECT_EQ(Private(recorded.calendar).MonthWidth, 170);
    EXPECT_EQ(recorded.calendar.Width(), width + 4 * 20);
    // Days move right by one cell; the title stays centred over them.
    EXPECT_EQ(At(recorded.DayText(1, 15)), (TPoint{5 + 20 + 3 * 20, 4 + 4 * 14}));
}

TEST(YearCalWorld, LocalesNameMonthsAndWeekdaysAndUnknownOnesFallBack) {
    const struct {
        const char* locale;
        const char* january;
        const char* march;
        const char* header;  // Sunday first
    } locales[] = {
        // Narrow names that tell the days apart are the headers; where two days share
        // one, the shortest prefixes of the short names that differ.
        {"en_US", "January", "March", "Su|Mo|Tu|We|Th|Fr|Sa"},
        {"de_DE", "Januar", "März", "So|Mo|Di|Mi|Do|Fr|Sa"},
        {"fr_FR", "janvier", "mars", "di|lu|ma|me|je|ve|sa"},
        {"es_ES", "enero", "marzo", "D|L|M|X|J|V|S"},
        {"ja_JP", "1月", "3月", "日|月|火|水|木|金|土"},
        {"ar_EG", "يناير", "مارس", "ح|ن|ث|ر|خ|ج|س"},
        // Vowel signs stay with their letters.
        {"hi_IN", "जनवरी", "मार्च", "र|सो|मं|बु|गु|शु|श"},
        {"ta_IN", "ஜனவரி", "மார்ச்", "ஞா|தி|செ|பு|வி|வெ|ச"},
        {"bn_BD", "জানুয়ারী", "মার্চ", "র|সো|ম|বু|বৃ|শু|শ"},
        {"th_TH", "มกราคม", "มีนาคม", "อา|จ|อ|พ|พฤ|ศ|ส"},
        {"xx_YY", "Janeiro", "Março", "D|S|T|Q|Q|S|S"},
        {"not a locale!", "Janeiro", "Março", "D|S|T|Q|Q|S|S"},
        {"", "Janeiro", "Março", "D|S|T|Q|Q|S|S"},
    };
    for (const auto& l : locales) {
        RecordedCalendar recorded;
        recorded.calendar.SetLocale(QString::fromUtf8(l.locale));
        EXPECT_EQ(recorded.calendar.Locale(), QString::fromUtf8(l.locale));
        recorded.Paint();
        EXPECT_EQ(recorded.MonthTexts(1)[0].Text, QString::fromUtf8(l.january)) << l.locale;
        EXPECT_EQ(recorded.MonthTexts(3)[0].Text, QString::fromUtf8(l.march)) << l.locale;
        QStringList header;
        for (size_t i = 1; i <= 7; ++i) {
            header << recorded.MonthTexts(1)[i].Text;
        }
        EXPECT_EQ(header.join('|').toStdString(), l.header) << l.locale;
    }
    // The year still shows in digits.
    RecordedCalendar recorded;
    recorded.calendar.SetLocale("ar_EG");
    recorded.calendar.SetDisplayYear(true);
    recorded.Paint();
    EXPECT_EQ(recorded.MonthTexts(1)[0].Text, "1997");
}

TEST(YearCalWorld, EveryLocalesHeadersAreDistinctWholeCharactersOfItsDayNames) {
    TVkYearCal calendar;
    const QList<QLocale> all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_GT(all.size(), 100);
    for (const QLocale& listed : all) {
        // A name stands for one script of its language: read the locale it names.
        const QLocale locale(listed.name());
        calendar.SetLocale(locale.name());
        if (!TVkYearCal::IsKnownLocale(locale.name())) {
            continue;
        }
        std::set<QString> seen;
        for (int weekday = 1; weekday <= 7; ++weekday) {
            const QString& header = calendar.WeekdayLetter(weekday);
            const int qtDay = weekday == 1 ? 7 : weekday - 1;
            const QString narrow = locale.standaloneDayName(qtDay, QLocale::NarrowFormat);
            const QString shortName = locale.standaloneDayName(qtDay, QLocale::ShortFormat);
            ASSERT_FALSE(header.isEmpty()) << locale.name().toStdString() << " " << weekday;
            // The whole narrow name, or a prefix of the short name that ends where one of
            // its characters does.
            const bool wholeNarrow = header == narrow;
            QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, shortName);
            boundaries.setPosition(header.size());
            EXPECT_TRUE(wholeNarrow || (shortName.startsWith(header) && boundaries.isAtBoundary()))
                << locale.name().toStdString() << " " << weekday << ": " << header.toStdString();
            seen.insert(header);
        }
        EXPECT_EQ(seen.size(), 7u) << locale.name().toStdString();
    }
}

TEST(YearCalWorld, RightToLeftLocalesMirrorBlocksColumnsPressesAndOutlines) {
    // he_IL writes Western digits, ar_EG its own; both are mirrored the same way.
    for (const char* name : {"he_IL", "ar_EG"}) {
        RecordedCalendar ltr, rtl;
        for (RecordedCalendar* r : {&ltr, &rtl}) {
            r->calendar.SetWeekNumbers(true);
            r->calendar.SetDisplayYear(true);
        }
        rtl.calendar.SetLocale(name);
        ltr.Paint();
        rtl.Paint();
        // Sizes stay as they are.
        const int width = ltr.calendar.Width();
        ASSERT_EQ(rtl.calendar.Width(), width);
        ASSERT_EQ(rtl.calendar.Height(), ltr.calendar.Height());
        const QLocale locale(name);

        // Vertical lines stand on the mirrored pixel columns; horizontal ones stay.
        std::vector<RecordingDevice::Line> mirrored;
        for (const auto& line : ltr.device.Lines()) {
            const bool vertical = line.From.X == line.To.X;
            mirrored.push_back(vertical
                                   ? RecordingDevice::Line{{width - 1 - line.From.X, line.From.Y},
                                                           {width - 1 - line.To.X, line.To.Y},
                                                           line.Color}
                                   : line);
        }
        EXPECT_EQ(rtl.device.Lines(), mirrored) << name;

        // Each two-digit box of January's days and week numbers (which follow them) is
        // mirrored; inside it a number keeps its place.
        const auto textsL = ltr.Texts();
        const auto textsR = rtl.Texts();
        for (size_t at = 2 + 7; at < 2 + 7 + 31 + 5; ++at) {
            const int number = textsL[at].Text.toInt();
            const int inBox = number <= 9 ? 6 : 0;
            const int ltrBox = At(textsL[at]).X - inBox;
            EXPECT_EQ(At(textsR[at]), (TPoint{width - ltrBox - 12 + inBox, At(textsL[at]).Y}))
                << name << " text " << at;
            EXPECT_EQ(textsR[at].Text, locale.toString(number)) << name << " text " << at;
        }
        // The month name ends at the block's right edge, the year starts at its left.
        const auto titleL = ltr.MonthTexts(1);
        const auto titleR = rtl.MonthTexts(1);
        EXPECT_EQ(At(titleR[0]).X, width - At(titleL[0]).X - 4 * 6) << name;  // "1997"
        EXPECT_EQ(At(titleR[1]).X, width - At(titleL[1]).X - titleR[1].Text.size() * 6) << name;

        // A press at the mirrored point names the same day and outlines it mirrored.
        for (const TPoint press : {TPoint{70, 65}, TPoint{10, 35}, TPoint{8, 65}}) {
            std::vector<TPoint> outlines[2];
            TDateTime dates[2];
            int side = 0;
            for (RecordedCalendar* r : {&ltr, &rtl}) {
                QObject::connect(&r->calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
                ControlPrivate(r->calendar).SetDeviceOverride(&r->device);
                QWidget window;
                r->calendar.setParent(&window);
                window.show();
                r->device.Clear();
                const int x = r == &rtl ? width - 1 - press.X : press.X;
                QTest::mouseClick(&r->calendar, Qt::LeftButton, {}, QPoint(x, press.Y));
                dates[side] = r->calendar.SelectedDate();
                outlines[side++] = r->device.CallsOf(Kind::Polyline).front().Points;
                ControlPrivate(r->calendar).SetDeviceOverride(nullptr);
                r->calendar.setParent(nullptr);
            }
            EXPECT_EQ(Text(dates[1]), Text(dates[0])) << name << " " << press.X;
            for (TPoint& p : outlines[0]) {
                p.X = width - 1 - p.X;
            }
            EXPECT_EQ(outlines[1], outlines[0]) << name << " " << press.X;
        }
        // The cells that screen readers and the focus rectangle use are mirrored too.
        const QRect cellL = ltr.calendar.DayRect(3, 15);
        const QRect cellR = rtl.calendar.DayRect(3, 15);
        EXPECT_EQ(cellR,
                  QRect(width - 1 - cellL.right(), cellL.top(), cellL.width(), cellL.height()))
            << name;
    }
}

TEST(YearCalWorld, MarkedDaysStandOnTheirColourAndLaterMarksWin) {
    RecordedCalendar recorded;
    TVkYearCal& calendar = recorded.calendar;
    // Across a year's end in either order, across a month's end, and overlapping.
    EXPECT_TRUE(calendar.MarkDays(EncodeDate(1997, 1, 2), EncodeDate(1996, 12, 30), clYellow));
    EXPECT_TRUE(calendar.MarkDays(EncodeDate(1997, 2, 27), EncodeDate(1997, 3, 2), clLime));
    EXPECT_TRUE(calendar.MarkDays(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 1), clAqua));
    EXPECT_TRUE(calendar.MarkDays(EncodeDate(1997, 12, 31), EncodeDate(1998, 1, 3), clFuchsia));
    ASSERT_EQ(calendar.Marks().size(), 4u);
    EXPECT_EQ(calendar.Marks()[0].First, EncodeDate(1996, 12, 30));
    recorded.Paint();
    const struct {
        int month, day;
        TColor background;
    } days[] = {{1, 1, clYellow}, {1, 2, clYellow},   {1, 3, clWindow},   {2, 26, clWindow},
                {2, 27, clLime},  {2, 28, clLime},    {3, 1, clAqua},     {3, 2, clLime},
                {3, 3, clWindow}, {12, 30, clWindow}, {12, 31, clFuchsia}};
    for (const auto& d : days) {
        EXPECT_EQ(recorded.DayText(d.month, d.day).Background, d.background)
            << d.month << "/" << d.day;
    }
    // Only day numbers take a mark's colour.
    EXPECT_EQ(recorded.MonthTexts(1)[0].Background, clWindow);

    calendar.ClearMarks();
    EXPECT_TRUE(calendar.Marks().empty());
    recorded.Paint();
    EXPECT_EQ(recorded.DayText(1, 1).Background, clWindow);
}

TEST(YearCalWorld, BadMarksAreRefusedAndEachChangeRepaintsOnce) {
    ShownCalendar shown;
    TVkYearCal& calendar = *shown.calendar;
    const double lastDay = EncodeDate(9999, 12, 31);
    const double nan = std::nan("");
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double first, last;
    } refused[] = {
        {0, 10},        {-5, 3},       {5, 0},     {1, lastDay + 1}, {lastDay + 1, lastDay + 9},
        {nan, 5},       {5, nan},      {nan, nan}, {infinity, 5},    {5, infinity},
        {-infinity, 5}, {5, -infinity}};
    int paints = ControlPrivate(calendar).PaintCount();
    for (const auto& r : refused) {
        EXPECT_FALSE(calendar.MarkDays(r.first, r.last, clYellow)) << r.first << ".." << r.last;
    }
    EXPECT_TRUE(calendar.Marks().empty());
    EXPECT_EQ(ControlPrivate(calendar).PaintCount(), paints);
    calendar.ClearMarks();  // nothing to clear
    EXPECT_EQ(ControlPrivate(calendar).PaintCount(), paints);

    EXPECT_TRUE(calendar.MarkDays(1, lastDay, clYellow));
    EXPECT_EQ(ControlPrivate(calendar).PaintCount(), ++paints);
    calendar.ClearMarks();
    EXPECT_EQ(ControlPrivate(calendar).PaintCount(), ++paints);
}
