#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Month lengths shared by every calendar for the whole run, indexed by month 1..12.
// Only February's entry ever changes: each paint writes it for the year it paints.
class TDaysPerMonth {
public:
    std::uint8_t& operator[](int month) { return days_[static_cast<std::size_t>(month - 1)]; }
    std::uint8_t operator[](int month) const { return days_[static_cast<std::size_t>(month - 1)]; }

private:
    std::array<std::uint8_t, 12> days_ = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
};

extern TDaysPerMonth DaysPerMonth;

// The weekday header letters, Sunday first; letter i (1..7) is WeekDayLetters[i - 1].
inline constexpr char WeekDayLetters[] = "DSTQQSS";

// February's length under the Gregorian rule, for any year the calendar may hold.
constexpr std::uint8_t FebruaryLength(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 29 : 28;
}
