#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "YearCal.h"

// Which marks cover each day of one year, in the order the marks were given, so a paint
// asks per day instead of walking the marks: built once for the marks and the year.
class YearCalDayMarks {
public:
    // The marks of the days of `year` (1..9999) from `marks`; marks outside it cost a
    // comparison each.
    void Build(const std::vector<TVkYearCal::TDayMark>& marks, int year);
    // The indexes into the marks of those covering the day; none for a day of another year.
    std::span<const std::uint32_t> On(TDateTime day) const;

private:
    TDateTime first_ = 0;  // 1 January of the year built for
    // Day d's marks are Indexes[Starts[d] .. Starts[d + 1]).
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> indexes_;
};
