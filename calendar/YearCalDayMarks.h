#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "YearCal.h"

// Which marks cover each shown day, in the order the marks were given, so a paint asks per
// day instead of walking the marks: built once for the marks and the days shown.
class YearCalDayMarks {
public:
    // The marks of the days `first`..`last` (at most a year's) from `marks`; marks outside
    // them cost a comparison each.
    void Build(const std::vector<TVkYearCal::TDayMark>& marks, TDateTime first, TDateTime last);
    // The indexes into the marks of those covering the day; none for a day not built for.
    std::span<const std::uint32_t> On(TDateTime day) const;

private:
    TDateTime first_ = 0;  // the first day built for
    // Day d's marks are Indexes[Starts[d] .. Starts[d + 1]).
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> indexes_;
};
