/*
 * Checks where TVkYearCal puts each piece of a painted year: the metrics it derives, the control's
 * size, the separating lines, month titles, weekday letters and day numbers. Each test builds a
 * RecordedCalendar, writes properties, calls Paint, then reads the drawing calls the
 * RecordingDevice captured, with private metrics read through Private. With 6-wide digits, 14-high
 * rows and the default gaps, a month block is 150 by 120 and its content 132 wide; most expected
 * positions below are built from these numbers. The last tests cover the leap rule kept in
 * DaysPerMonth, years past the date range, and 16-bit wrapping of the metrics.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "CalendarTesting.h"

using Kind = RecordingDevice::Kind;
using Line = RecordingDevice::Line;

namespace {

// The position a recorded call was drawn at, taken as its first point.
TPoint At(const RecordingDevice::Call& call) {
    return call.Points.front();
}

// One grid layout: the properties written before painting, and the metrics, size and line
// positions the paint must produce; an empty line list means no line is expected on that axis.
struct GridCase {
    const char* name;
    std::uint8_t columns;
    std::uint8_t horzMonthGap;
    bool lines;
    std::int16_t monthWidth, width, height;
    std::vector<int> verticalXs;
    std::vector<int> horizontalYs;
};

// MonthWidth is 14 digits plus 7 horizontal day gaps plus the month gap, 14 * 6 + 7 * 8 + 10 =
// 150, or 149 with a gap of 9. Width is columns times MonthWidth plus twice half the month gap,
// less the day and month gaps: 4 * 150 + 10 - 8 - 10 = 592, and 4 * 149 + 8 - 8 - 9 = 587.
// Vertical lines sit 4 left of each column boundary (150 - 4 = 146), horizontal ones 1 above each
// row boundary (120 - 1 = 119).
const GridCase kGridCases[] = {
    {"example", 4, 10, true, 150, 592, 360, {146, 296, 446}, {119, 239}},
    {"odd month gap", 4, 9, true, 149, 587, 360, {145, 294, 443}, {119, 239}},
    {"one column",
     1,
     10,
     true,
     150,
     142,
     1440,
     {},
     {119, 239, 359, 479, 599, 719, 839, 959, 1079, 1199, 1319}},
    {"six columns", 6, 10, true, 150, 892, 240, {146, 296, 446, 596, 746}, {119}},
    {"no lines", 4, 10, false, 150, 592, 360, {}, {}},
};

class Grid : public testing::TestWithParam<GridCase> {};

}  // namespace

TEST_P(Grid, MetricsSizeAndSeparatingLines) {
    const GridCase& c = GetParam();
    RecordedCalendar recorded;
    TVkYearCal& calendar = recorded.calendar;
    calendar.SetNumColumns(c.columns);
    calendar.SetHorzMonthGap(c.horzMonthGap);
    calendar.SetLines(c.lines);
    recorded.Paint();

    EXPECT_EQ(Private(calendar).DigitWidth, 6);
    EXPECT_EQ(Private(calendar).RowHeight, 14);
    EXPECT_EQ(Private(calendar).MonthWidth, c.monthWidth);
    EXPECT_EQ(Private(calendar).MonthHeight, 120);
    EXPECT_EQ(calendar.Width(), c.width);
    EXPECT_EQ(calendar.Height(), c.height);

    // Vertical lines are expected before horizontal ones, each spanning the whole control, so both
    // the order and the extent of the recorded lines are checked.
    std::vector<Line> expected;
    for (int x : c.verticalXs) {
        expected.push_back({{x, 0}, {x, c.height}, clBlack});
    }
    for (int y : c.horizontalYs) {
        expected.push_back({{0, y}, {c.width, y}, clBlack});
    }
    EXPECT_EQ(recorded.device.Lines(), expected);

    // The background fill comes first and uses the size the paint started with.
    const auto& first = recorded.device.Calls().front();
    EXPECT_EQ(first.What, Kind::FillRect);
    // 100 by 100 is the size a new control is constructed with, though the paint leaves it at
    // another size.
    EXPECT_EQ(first.Rect, (TRect{0, 0, 100, 100}));
    EXPECT_EQ(first.Color, clWindow);
    // Each month draws its title and seven weekday letters, eight texts, and each day of non-leap
    // 1997 draws one number.
    EXPECT_EQ(recorded.Texts().size(), 12u * 8u + 365u);
}

INSTANTIATE_TEST_SUITE_P(Variants, Grid, testing::ValuesIn(kGridCases),
                         [](const testing::TestParamInfo<GridCase>& info) {
                             // Parameter names may hold only letters, digits and underscores, so
                             // spaces become underscores.
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(YearCalLayout, TitlesWeekdayLettersAndBlockOrigins) {
    RecordedCalendar recorded;
    recorded.calendar.SetDisplayYear(true);
    recorded.Paint();

    // The first block starts half the month gaps in (10 div 2 = 5, 8 div 2 = 4); each further
    // column adds 150 and each further row 120, so December, fourth column of the third row,
    // starts at (455, 244).
    const struct {
        int month;
        TPoint origin;
    } blocks[] = {{1, {5, 4}}, {2, {155, 4}}, {5, {5, 124}}, {12, {455, 244}}};
    for (const auto& block : blocks) {
        const auto texts = recorded.MonthTexts(block.month);
        // The year ends at the content's right edge (5 + 132), then the name starts at X.
        EXPECT_EQ(texts[0].Text, "1997");
        EXPECT_EQ(At(texts[0]), (TPoint{block.origin.X + 132 - 24, block.origin.Y}));
        EXPECT_EQ(texts[1].Text, LongMonthName(block.month));
        EXPECT_EQ(At(texts[1]), block.origin);
        EXPECT_EQ(texts[0].Color, clNavy);
        EXPECT_EQ(texts[1].Color, clNavy);
        for (int i = 0; i < 7; ++i) {
            const auto& letter = texts[2 + static_cast<size_t>(i)];
            EXPECT_EQ(letter.Text, QString(QChar(WeekDayLetters[i])));
            // A letter is right-aligned in a two-digit box, one digit (6) in, and columns step by
            // two digits plus the day gap, 2 * 6 + 8 = 20; the letters fill the second row, 14
            // down.
            EXPECT_EQ(At(letter), (TPoint{block.origin.X + 6 + i * 20, block.origin.Y + 14}));
            EXPECT_EQ(letter.Color, clMaroon);
            EXPECT_EQ(letter.Background, clWindow);
        }
    }

    recorded.calendar.SetDisplayYear(false);
    recorded.Paint();
    // Centred over the content width: (132 - 7 * 6) div 2 = 45.
    const auto january = recorded.MonthTexts(1);
    EXPECT_EQ(january[0].Text, "Janeiro");
    EXPECT_EQ(At(january[0]), (TPoint{50, 4}));
}

TEST(YearCalLayout, AMonthNameWiderThanItsBlockStartsLeftOfIt) {
    RecordedCalendar recorded;
    recorded.device.SetTextWidth("Janeiro", 141);  // 9 wider than the content's 132
    recorded.device.SetTextWidth("Abril", 135);    // 3 wider: half of it truncates to 1
    recorded.Paint();
    // Half the overflow, truncated, comes off the origin: Janeiro starts 9 div 2 = 4 left of
    // January's 5, Abril 3 div 2 = 1 left of April's 455.
    EXPECT_EQ(At(recorded.MonthTexts(1)[0]), (TPoint{5 - 4, 4}));
    EXPECT_EQ(At(recorded.MonthTexts(4)[0]), (TPoint{455 - 1, 4}));
}

// Compares each day number's place with QDate's weekday for every month of 1890 to 2110 and of a
// few distant years, including 100, 1582, 1752 and 9999, in QDate's proleptic Gregorian reckoning.
TEST(YearCalLayout, DaysStandInTheirWeekdayColumnsForEveryMonthOfManyYears) {
    std::vector<int> years;
    for (int year = 1890; year <= 2110; ++year) {
        years.push_back(year);
    }
    years.insert(years.end(), {100, 101, 400, 1582, 1752, 9996, 9999});
    RecordedCalendar recorded;
    for (int year : years) {
        recorded.calendar.SetYear(static_cast<std::int16_t>(year));
        recorded.Paint();
        const YearCalGeometry geometry = Private(recorded.calendar).Geometry();
        for (int month = 1; month <= 12; ++month) {
            const QDate first(year, month, 1);
            // Each paint fills DaysPerMonth for the year painted, so after every paint it must
            // agree with QDate's month lengths.
            ASSERT_EQ(DaysPerMonth[month], first.daysInMonth()) << year << "-" << month;
            const TPoint origin = geometry.BlockOrigin(month);
            // Sunday is column 0: Qt's Sunday 7 becomes 0 through % 7, while Monday 1 stays 1.
            const int firstColumn = first.dayOfWeek() % 7;  // Qt counts Monday 1 .. Sunday 7
            const auto texts = recorded.MonthTexts(month);
            for (int day = 1; day <= first.daysInMonth(); ++day) {
                // Day texts follow the title and the seven letters, so day d is text 8 + d - 1.
                const auto& text = texts[8 + static_cast<size_t>(day - 1)];
                const int column = (firstColumn + day - 1) % 7;
                const int week = (firstColumn + day - 1) / 7;
                ASSERT_EQ(first.addDays(day - 1).dayOfWeek() % 7, column);
                // One-digit days shift right by a digit (6) to line up with two-digit ones, and
                // week rows start below the title and letter rows, hence week + 2.
                const TPoint expected{origin.X + column * 20 + (day <= 9 ? 6 : 0),
                                      origin.Y + (week + 2) * 14};
                ASSERT_EQ(text.Text, QString::number(day));
                ASSERT_EQ(At(text), expected) << year << "-" << month << "-" << day;
            }
        }
    }
}

TEST(YearCalLayout, NamedMonthsOf1997) {
    RecordedCalendar recorded;
    recorded.Paint();
    const TColor plain = recorded.calendar.Font()->Color();

    // June begins on a Sunday and takes five week rows.
    const TPoint june{5 + 150, 4 + 120};
    // Day 1 stands in column 0, shifted 6 as a single digit, on the third row, 2 * 14 = 28 down,
    // and takes SundayColor.
    EXPECT_EQ(At(recorded.DayText(6, 1)), (TPoint{june.X + 6, june.Y + 28}));
    EXPECT_EQ(recorded.DayText(6, 1).Color, clRed);
    EXPECT_EQ(recorded.DayText(6, 2).Color, plain);
    // Day 9 (Monday, column 1) is drawn at 20 + 6 and day 10 (Tuesday, column 2) at 40, which is 8
    // + 6 further right.
    EXPECT_EQ(At(recorded.DayText(6, 10)).X, At(recorded.DayText(6, 9)).X + 8 + 6);
    // Day 30 falls in week 4, counted from 0, so on row 4 + 2.
    EXPECT_EQ(At(recorded.DayText(6, 30)).Y, june.Y + (4 + 2) * 14);

    // August begins on a Friday: day 9 is a Saturday, day 10 opens the third week row.
    const TPoint august{5 + 450, 4 + 120};
    // Friday is column 5, so day 10 lands at position 5 + 9 = 14: column 0 of week 2, row 4.
    EXPECT_EQ(At(recorded.DayText(8, 10)), (TPoint{august.X, august.Y + 4 * 14}));
    EXPECT_EQ(recorded.DayText(8, 10).Color, clRed);
    EXPECT_EQ(recorded.DayText(8, 9).Color, plain);

    // March begins on a Saturday: day 1 alone in the first row, 30 and 31 in the sixth.
    const TPoint march{5 + 300, 4};
    EXPECT_EQ(At(recorded.DayText(3, 1)), (TPoint{march.X + 6 * 20 + 6, march.Y + 28}));
    EXPECT_EQ(At(recorded.DayText(3, 2)), (TPoint{march.X + 6, march.Y + 42}));
    // Day 30 lands at position 6 + 29 = 35, column 0 of week 5, row 7; day 31 takes column 1.
    EXPECT_EQ(At(recorded.DayText(3, 30)), (TPoint{march.X, march.Y + 7 * 14}));
    EXPECT_EQ(At(recorded.DayText(3, 31)), (TPoint{march.X + 20, march.Y + 7 * 14}));
    // With nothing marked, no text gets a background other than the window colour.
    for (const auto& text : recorded.Texts()) {
        ASSERT_EQ(text.Background, clWindow);
    }
}

TEST(YearCalLayout, TodayIsMarkedOnlyInItsOwnYear) {
    RecordedCalendar recorded;
    const struct {
        int year, month, day;
        int markedDay;  // in June 1997, 0 for none
    } cases[] = {{1997, 6, 1, 1}, {1997, 6, 14, 14}, {1996, 6, 1, 0}, {1998, 6, 1, 0}};
    for (const auto& c : cases) {
        // SetTodaySource replaces the clock the paint reads today from; the lambda holds the case
        // by reference and is only called within this iteration.
        SetTodaySource([&] { return EncodeDate(c.year, c.month, c.day); });
        recorded.Paint();
        // Today's parts are stored by every paint, even when their year is not the one shown.
        EXPECT_EQ(Private(recorded.calendar).TodayYear, c.year);
        EXPECT_EQ(Private(recorded.calendar).TodayMonth, c.month);
        EXPECT_EQ(Private(recorded.calendar).TodayDay, c.day);
        std::vector<QString> marked;
        for (const auto& text : recorded.Texts()) {
            // Only texts in CurDayColor, clBlue, count as marked.
            if (text.Color == clBlue) {
                marked.push_back(text.Text);
            }
        }
        if (c.markedDay == 0) {
            EXPECT_TRUE(marked.empty());
        } else {
            EXPECT_EQ(marked, std::vector<QString>{QString::number(c.markedDay)});
            // The next day falls back to its usual colour: 2 June, after a Sunday, is plain, while
            // 15 June is a Sunday and red.
            const TColor after = c.markedDay == 1 ? recorded.calendar.Font()->Color() : clRed;
            EXPECT_EQ(recorded.DayText(6, c.markedDay + 1).Color, after);
        }
    }
    // Restores the default source so later tests read the system date.
    SetTodaySource(nullptr);
}

TEST(YearCalLayout, FebruaryFollowsTheLeapRuleOfTheYearPainted) {
    const struct {
        std::int16_t year;
        int february;
    } cases[] = {{1900, 28}, {2000, 29}, {1996, 29}, {1997, 28}, {2100, 28}, {2400, 29}};
    for (const auto& c : cases) {
        RecordedCalendar recorded(c.year);
        recorded.Paint();
        // 1900 and 2100 divide by 100 but not 400 and get 28 days; 2000 and 2400 divide by 400 and
        // get 29.
        EXPECT_EQ(DaysPerMonth[2], c.february) << c.year;
        // February's last text is its last day number.
        EXPECT_EQ(recorded.MonthTexts(2).back().Text, QString::number(c.february));
    }
    // Years before zero follow the same rule.
    EXPECT_EQ(FebruaryLength(-4), 29);
    EXPECT_EQ(FebruaryLength(-100), 28);
    EXPECT_EQ(FebruaryLength(-400), 29);
}

TEST(YearCalLayout, AYearBeyondTheDateRangeFailsInJanuaryAfterTheFrame) {
    // -30868 is what SetYear stores for -32768, as the model tests show.
    for (std::int16_t year : {std::int16_t{10000}, std::int16_t{-30868}, std::int16_t{32767}}) {
        RecordedCalendar recorded(year);
        // Zeroed so the check below proves the paint writes February's length before it fails.
        DaysPerMonth[2] = 0;
        try {
            recorded.Paint();
            ADD_FAILURE() << year << " painted";
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), EConvertError::kInvalidDateMessage);
        }
        // Size and lines, 3 vertical and 2 horizontal for 4 columns and 3 rows, are all done
        // before the failure.
        EXPECT_EQ(recorded.calendar.Width(), 592);
        EXPECT_EQ(recorded.calendar.Height(), 360);
        EXPECT_EQ(recorded.device.Lines().size(), 5u);
        EXPECT_EQ(DaysPerMonth[2], FebruaryLength(year));
        EXPECT_NE(Private(recorded.calendar).TodayYear, 0);
        // January's title and its seven letters, nothing more.
        const auto texts = recorded.Texts();
        ASSERT_EQ(texts.size(), 8u);
        EXPECT_EQ(texts[0].Text, "Janeiro");
        EXPECT_EQ(texts[7].Text, "S");
    }
}

TEST(YearCalLayout, OverflowingMetricsWrapLikeSixteenBitIntegers) {
    // A font whose "8" is 3000 wide: the month width no longer fits in 16 bits.
    RecordingDevice device(3000, 9000);
    TVkYearCal calendar;
    calendar.SetYear(1997);
    calendar.SetHorzDayGap(255);
    calendar.SetVertDayGap(50);
    calendar.SetHorzMonthGap(255);
    calendar.SetVertMonthGap(255);
    calendar.SetNumColumns(1);
    ControlPrivate(calendar).PaintTo(device);
    // 14 * 3000 + 7 * 255 + 255 = 44040 lies beyond 16 bits, so the stored width is compared after
    // Wrap16.
    EXPECT_EQ(Private(calendar).MonthWidth, Wrap16(14 * 3000 + 7 * 255 + 255));
    EXPECT_EQ(Private(calendar).MonthHeight, Wrap16(8 * (9000 + 50) + 255));
    // The usual size formulas, with 254 being twice 255 div 2, wrapped the same way.
    EXPECT_EQ(calendar.Height(), Wrap16(12 * Private(calendar).MonthHeight + 254 - 255 - 50));
    EXPECT_EQ(calendar.Width(), Wrap16(Private(calendar).MonthWidth + 254 - 255 - 255));
    // Every text is still drawn with the wrapped metrics.
    EXPECT_EQ(device.CallsOf(Kind::TextOut).size(), 12u * 8u + 365u);
}
