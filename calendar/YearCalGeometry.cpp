/*
 * Computes the calendar's pixel layout: block sizes from digit width, row height and gaps, the
 * control's size, the separating lines, the corners of blocks and day cells, and the reverse map
 * from a point to its day cell. Each value is wrapped to 16 bits before a division and when
 * stored, and quotients truncate toward zero.
 */
#include "YearCalGeometry.h"

#include <algorithm>

namespace {

// Division as the 16-bit machine does it: both operands are 16-bit values, the quotient
// truncates toward zero and is wrapped (-32768 div -1 gives -32768).
std::int16_t Div16(std::int16_t dividend, std::int16_t divisor) {
    return Wrap16(static_cast<int>(dividend) / divisor);
}

std::int16_t Mod16(std::int16_t dividend, std::int16_t divisor) {
    return Wrap16(static_cast<int>(dividend) % divisor);
}

}  // namespace

std::int16_t YearCalGeometry::MonthWidthFor(std::int16_t digitWidth, std::uint8_t horzDayGap,
                                            std::uint8_t horzMonthGap, std::uint8_t weekColumns) {
    // Seven day columns plus any week column, each two digits and a day gap wide, then the month
    // gap: digit width 8, gaps 4 and 10 give 20 * 7 + 10 = 150.
    return Wrap16((2 * digitWidth + horzDayGap) * (7 + weekColumns) + horzMonthGap);
}

std::int16_t YearCalGeometry::MonthHeightFor(std::int16_t rowHeight, std::uint8_t vertDayGap,
                                             std::uint8_t vertMonthGap) {
    // Eight rows of text and gap: the title, the weekday header and six weeks.
    return Wrap16((vertDayGap + rowHeight) * 8 + vertMonthGap);
}

std::int16_t YearCalGeometry::ControlWidth() const {
    // A half month gap stands at each edge, and the last block's trailing month and day gaps are
    // not counted.
    return Wrap16(NumColumns * MonthWidth + 2 * (HorzMonthGap / 2) - HorzMonthGap - HorzDayGap);
}

std::int16_t YearCalGeometry::ControlHeight() const {
    return Wrap16(Rows() * MonthHeight + 2 * (VertMonthGap / 2) - VertMonthGap - VertDayGap);
}

std::int16_t YearCalGeometry::VerticalLineX(int i) const {
    return Wrap16(i * MonthWidth + HorzMonthGap / 2 - (HorzDayGap + HorzMonthGap) / 2);
}

std::int16_t YearCalGeometry::HorizontalLineY(int j) const {
    return Wrap16(j * MonthHeight + VertMonthGap / 2 - (VertDayGap + VertMonthGap) / 2 - 1);
}

TPoint YearCalGeometry::BlockOrigin(int month) const {
    // The block counts from FirstMonth: with FirstMonth 4, month 2 is block (2 - 4 + 12) % 12 =
    // 10, which is row 2, column 2 with four columns.
    const int block = (month - FirstMonth + 12) % 12;
    return {Wrap16(HorzMonthGap / 2 + (block % NumColumns) * MonthWidth),
            Wrap16(VertMonthGap / 2 + (block / NumColumns) * MonthHeight)};
}

TPoint YearCalGeometry::CellOrigin(TPoint block, int dayColumn, int weekRow) const {
    // Week rows start at text row 2, below the title and header.
    return {Wrap16(block.X + (WeekColumns + dayColumn) * CellPitch()), RowTop(block, weekRow + 2)};
}

std::optional<YearCalGeometry::Cell> YearCalGeometry::CellAt(std::int16_t x, std::int16_t y) const {
    const std::int16_t pitch = CellPitch();
    const std::int16_t rowPitch = RowPitch();
    if (MonthWidth == 0 || MonthHeight == 0 || pitch == 0 || rowPitch == 0) {
        return std::nullopt;
    }
    // Half a day gap is added first, so each cell answers for its share of the gaps.
    const std::int16_t a = Wrap16(MirroredColumn(x) + HorzDayGap / 2);
    const std::int16_t monthColumn = Div16(a, MonthWidth);
    // A press on a week number counts for the week row's first day column.
    const std::int16_t dayColumn =
        Wrap16(Div16(Wrap16(Mod16(a, MonthWidth) - HorzMonthGap / 2), pitch) - WeekColumns);

    const std::int16_t b = Wrap16(y + VertDayGap / 2);
    const std::int16_t monthRow = Div16(b, MonthHeight);
    // The 2 skips the title and header rows, so a point on them clamps below to week row 0.
    const std::int16_t weekRow =
        Wrap16(Div16(Wrap16(Mod16(b, MonthHeight) - VertMonthGap / 2), rowPitch) - 2);

    const std::int16_t block = Wrap16(monthRow * NumColumns + monthColumn);
    // The block back to its month: with FirstMonth 4, block 10 gives (10 + 3) % 12 + 1 = 2, the
    // inverse of BlockOrigin.
    const int month = (std::clamp<int>(block, 0, 11) + FirstMonth - 1) % 12 + 1;
    return Cell{month, std::clamp<int>(dayColumn, 0, 6), std::clamp<int>(weekRow, 0, 5)};
}
