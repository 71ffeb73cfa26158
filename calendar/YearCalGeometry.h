#pragma once

#include <cstdint>
#include <optional>

#include "Geometry.h"

// The layout works in 16-bit signed integers: compute wide, then wrap where a 16-bit
// machine would have (before every division and at every stored result).
constexpr std::int16_t Wrap16(std::int64_t value) {
    return static_cast<std::int16_t>(value);
}

// Where everything of a calendar stands, from the metrics of its last paint and its
// layout properties. Painting, hit testing and the press outline all use it.
struct YearCalGeometry {
    std::int16_t RowHeight = 0;
    std::int16_t DigitWidth = 0;
    std::int16_t MonthWidth = 0;
    std::int16_t MonthHeight = 0;
    std::uint8_t NumColumns = 4;
    std::uint8_t VertDayGap = 0;
    std::uint8_t HorzDayGap = 0;
    std::uint8_t VertMonthGap = 0;
    std::uint8_t HorzMonthGap = 0;
    // 1 when a column of week numbers stands left of each block's day columns.
    std::uint8_t WeekColumns = 0;
    // The month of the first block; the others follow it round the year.
    std::uint8_t FirstMonth = 1;
    // Right to left, the picture is the left-to-right one mirrored pixel for pixel, the
    // texts still written as they read. Everything below is left to right; the Mirrored
    // functions turn it round.
    bool RightToLeft = false;
    // The width mirrored across: the control's, which its last paint gave it from that
    // paint's layout, so a press meets the picture even after a layout property changed.
    std::int16_t MirrorWidth = 0;

    static std::int16_t MonthWidthFor(std::int16_t digitWidth, std::uint8_t horzDayGap,
                                      std::uint8_t horzMonthGap, std::uint8_t weekColumns = 0);
    static std::int16_t MonthHeightFor(std::int16_t rowHeight, std::uint8_t vertDayGap,
                                       std::uint8_t vertMonthGap);

    // From one day column of a block to the next.
    std::int16_t CellPitch() const { return Wrap16(2 * DigitWidth + HorzDayGap); }
    // From one text row of a block to the next.
    std::int16_t RowPitch() const { return Wrap16(RowHeight + VertDayGap); }
    // From the left edge of a block's first day column to the right edge of its seventh.
    std::int16_t ContentWidth() const { return Wrap16(7 * CellPitch() - HorzDayGap); }
    // Where a block's first day column begins: right of its week numbers, if any.
    std::int16_t DaysLeft(TPoint block) const {
        return Wrap16(block.X + WeekColumns * CellPitch());
    }
    int Rows() const { return 12 / NumColumns; }

    // The control's size that holds the grid exactly.
    std::int16_t ControlWidth() const;
    std::int16_t ControlHeight() const;
    // Separating lines: vertical line i (1..NumColumns-1), horizontal line j (1..Rows-1).
    std::int16_t VerticalLineX(int i) const;
    std::int16_t HorizontalLineY(int j) const;

    // The top-left corner of month m's title (m = 1..12), in its block after FirstMonth.
    TPoint BlockOrigin(int month) const;
    // The top-left corner of a day cell: day column 0 (the first) .. 6, week row 0..5.
    TPoint CellOrigin(TPoint block, int dayColumn, int weekRow) const;
    // The corner of the weekday letter or text row `row` (0 title, 1 header, 2.. weeks).
    std::int16_t RowTop(TPoint block, int row) const { return Wrap16(block.Y + row * RowPitch()); }

    // The points whose hit test falls in a day cell's own column and row: the cell
    // widened by its share of the gaps around it.
    TRect CellBand(TPoint cellOrigin) const {
        const int left = cellOrigin.X - HorzDayGap / 2;
        const int top = cellOrigin.Y - VertDayGap / 2;
        return {left, top, left + CellPitch(), top + RowPitch()};
    }

    // The pixel column that shows what column x shows left to right (either way round).
    std::int16_t MirroredColumn(std::int16_t x) const {
        return RightToLeft ? Wrap16(MirrorWidth - 1 - x) : x;
    }
    // The left edge of a box `width` pixels wide whose left edge is x left to right.
    std::int16_t MirroredLeft(std::int16_t x, std::int16_t width) const {
        return RightToLeft ? Wrap16(MirrorWidth - x - width) : x;
    }
    // The left edge of the box that a day cell's two digits fill.
    std::int16_t NumberBoxLeft(TPoint cellOrigin) const {
        return MirroredLeft(cellOrigin.X, Wrap16(2 * DigitWidth));
    }

    struct Cell {
        int Month;      // 1..12, the month of the block
        int DayColumn;  // 0 (the first) .. 6
        int WeekRow;    // 0..5
    };
    // The day cell that answers for a point; nothing when a divisor is 0 (no paint yet,
    // or a font that measures nothing).
    std::optional<Cell> CellAt(std::int16_t x, std::int16_t y) const;
};
