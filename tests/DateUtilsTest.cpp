/*
 * Checks the date helpers against Qt's QDate, used as an independent proleptic Gregorian calendar.
 * It covers day numbers counted from 1 January of year 1 as day 1, decoding them back, weekdays,
 * rejection of dates that name no day, zeros for day numbers outside years 1 to 9999, a settable
 * source for today, and texts of numbers and months. The today test clears its source before it
 * reads the real date.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "DateUtils.h"

namespace {

// Day numbers checked against Qt's own proleptic Gregorian calendar.
TDateTime QtDayNumber(int year, int month, int day) {
    // The difference of Julian days plus 1 makes 1 January of year 1 day 1 and 2 January day 2.
    return static_cast<TDateTime>(QDate(year, month, day).toJulianDay() -
                                  QDate(1, 1, 1).toJulianDay() + 1);
}

}  // namespace

TEST(DateUtils, EncodesDecodesAndNamesWeekdaysLikeAnIndependentCalendar) {
    for (int year : {1, 2, 99, 100, 1582, 1600, 1900, 1996, 1997, 2000, 2024, 9999}) {
        for (int month = 1; month <= 12; ++month) {
            // The month's last day comes from QDate, so 29 February appears in leap years such as
            // 1600 and 2000, never in 100 or 1900.
            for (int day : {1, 15, QDate(year, month, 1).daysInMonth()}) {
                const TDateTime date = EncodeDate(year, month, day);
                ASSERT_EQ(date, QtDayNumber(year, month, day)) << year << "-" << month;
                std::uint16_t y, m, d;
                DecodeDate(date, y, m, d);
                EXPECT_EQ(y, year);
                EXPECT_EQ(m, month);
                EXPECT_EQ(d, day);
                // Qt counts Monday 1 to Sunday 7; % 7 + 1 turns Sunday into 1 and Saturday (6)
                // into 7.
                EXPECT_EQ(DayOfWeek(date), QDate(year, month, day).dayOfWeek() % 7 + 1);
            }
        }
    }
    EXPECT_EQ(EncodeDate(1, 1, 1), 1);
}

TEST(DateUtils, RefusesWhatNamesNoDayWithTheLibrarysMessage) {
    const struct {
        int year, month, day;
    } invalid[] = {{0, 1, 1},    {10000, 1, 1}, {-5, 1, 1},    {1997, 0, 1}, {1997, 13, 1},
                   {1997, 1, 0}, {1997, 2, 29}, {1900, 2, 29}, {1997, 4, 31}};
    for (const auto& c : invalid) {
        try {
            EncodeDate(c.year, c.month, c.day);
            ADD_FAILURE() << c.year << "-" << c.month << "-" << c.day << " was accepted";
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), "Argumento inválido para decodificação de data");
        }
    }
    EXPECT_EQ(EncodeDate(2000, 2, 29), QtDayNumber(2000, 2, 29));
}

TEST(DateUtils, DecodesDayNumbersThatNameNoDayAsZeros) {
    // Years 1 to 9999 hold 3652059 days, so 3652060 is the day after 31 December 9999.
    for (TDateTime date : {0.0, -1.0, -1e300, 1e300, 3652060.0}) {
        std::uint16_t y = 1, m = 1, d = 1;
        DecodeDate(date, y, m, d);
        EXPECT_EQ(y + m + d, 0) << date;
    }
}

TEST(DateUtils, TodayComesFromTheSourceWhenOneIsSet) {
    SetTodaySource([] { return EncodeDate(1997, 6, 1); });
    EXPECT_EQ(Date(), EncodeDate(1997, 6, 1));
    SetTodaySource(nullptr);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(Date(), EncodeDate(today.year(), today.month(), today.day()));
}

TEST(DateUtils, TextsOfNumbersAndMonths) {
    EXPECT_EQ(IntToStr(1997), "1997");
    EXPECT_EQ(IntToStr(-32768), "-32768");
    EXPECT_EQ(LongMonthName(1), "Janeiro");
    EXPECT_EQ(LongMonthName(3), QString::fromUtf8("Março"));
    EXPECT_EQ(LongMonthName(12), "Dezembro");
}
