/*
 * Puts, for each day of the built range, the indexes of the marks covering it into one flat array
 * with a start offset per day. Build counts each day's marks, turns the counts into offsets by a
 * running sum, then writes each mark's index into its days' slots in mark order. On slices out one
 * day, and gives nothing until Build has run.
 */
#include "YearCalDayMarks.h"

#include <algorithm>

void YearCalDayMarks::Build(const std::vector<TVkYearCal::TDayMark>& marks, TDateTime first,
                            TDateTime last) {
    first_ = first;
    const std::size_t days = static_cast<std::size_t>(last - first) + 1;
    // Counted first, then placed: two passes over the marks and one array for all days.
    starts_.assign(days + 1, 0);
    for (const TVkYearCal::TDayMark& mark : marks) {
        if (mark.Last < first || mark.First > last) {
            continue;
        }
        const auto from = static_cast<std::size_t>(std::max(mark.First, first) - first);
        const auto to = static_cast<std::size_t>(std::min(mark.Last, last) - first);
        for (std::size_t day = from; day <= to; ++day) {
            // Counting one slot ahead makes the running sum leave starts_[d] as day d's offset:
            // over three days, mark 0 on days 0..1 and mark 1 on day 1 count 0,1,2,0 and sum to
            // 0,1,3,3.
            ++starts_[day + 1];
        }
    }
    for (std::size_t day = 0; day < days; ++day) {
        starts_[day + 1] += starts_[day];
    }
    indexes_.resize(starts_[days]);
    std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const TVkYearCal::TDayMark& mark = marks[i];
        if (mark.Last < first || mark.First > last) {
            continue;
        }
        const auto from = static_cast<std::size_t>(std::max(mark.First, first) - first);
        const auto to = static_cast<std::size_t>(std::min(mark.Last, last) - first);
        for (std::size_t day = from; day <= to; ++day) {
            indexes_[next[day]++] = static_cast<std::uint32_t>(i);
        }
    }
}

std::span<const std::uint32_t> YearCalDayMarks::On(TDateTime day) const {
    const double offset = day - first_;
    // Negated so that a NaN offset also gives no marks; a day past the last built one reaches
    // starts_.size().
    if (!(offset >= 0 && offset + 1 < static_cast<double>(starts_.size()))) {
        return {};
    }
    const auto dayOfYear = static_cast<std::size_t>(offset);
    return std::span<const std::uint32_t>(indexes_).subspan(
        starts_[dayOfYear], starts_[dayOfYear + 1] - starts_[dayOfYear]);
}
