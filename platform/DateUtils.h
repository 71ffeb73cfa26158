#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

// Whole days in the proleptic Gregorian calendar: 1 is 1 January of the year 1.
// 0 names no day.
using TDateTime = double;

// The run-time library's date conversion error; the message is the library's own text.
class EConvertError : public std::runtime_error {
public:
    EConvertError();
    static const char* const kInvalidDateMessage;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Throws EConvertError unless 1 <= year <= 9999, 1 <= month <= 12 and the day exists.
TDateTime EncodeDate(int year, int month, int day);

// Gives 0, 0, 0 for a day number of 0 or less (and for anything that names no day).
void DecodeDate(TDateTime date, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime date);

// The ISO 8601 week (1..53) of a date: weeks start on Monday, and week 1 is the one
// holding its year's first Thursday. Days outside 1..9999 count too (a calendar's last
// row may reach into January of the year 10000); 0 for a date that is not a number
// or lies ten thousand years away.
int IsoWeekNumber(TDateTime date);

// Today, from the system clock unless a source is set (tests fix the date with it).
TDateTime Date();
void SetTodaySource(std::function<TDateTime()> source);

QString IntToStr(std::int64_t value);

// The run-time library's long month names, month 1..12.
const QString& LongMonthName(int month);
