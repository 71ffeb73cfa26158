#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "DateTime.h"

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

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
