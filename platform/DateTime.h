#pragma once

#include <QDate>
#include <cstdint>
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

// Throws EConvertError unless 1 <= year <= 9999, 1 <= month <= 12 and the day exists.
TDateTime EncodeDate(int year, int month, int day);

// Gives 0, 0, 0 for a day number of 0 or less (and for anything that names no day).
void DecodeDate(TDateTime date, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);

// The same day as Qt's date; an invalid QDate for a value that names no day of the years
// 1 to 9999 (0, negative, beyond 31 December 9999, or not a number).
QDate ToQDate(TDateTime date);
// The day Qt's date names, or 0 for an invalid date or one outside the years 1 to 9999.
TDateTime FromQDate(const QDate& date);
