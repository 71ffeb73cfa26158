#include "YearCal.h"

void TVkYearCal::Paint() {
    TCanvas& canvas = *Canvas();
    canvas.Brush().Color = Color();
    canvas.FillRect({0, 0, Width(), Height()});
    canvas.Font().Assign(*Font());
    canvas.Pen().Color = FLineColor;
    DecodeDate(Date(), FTodayYear, FTodayMonth, FTodayDay);

    const YearCalGeometry geometry = GeometryFor(canvas.TextExtent(QStringLiteral("8")));
    FRowHeight = geometry.RowHeight;
    FDigitWidth = geometry.DigitWidth;
    FMonthWidth = geometry.MonthWidth;
    FMonthHeight = geometry.MonthHeight;

    // A new size invalidates the control, so it is painted again at that size.
    SetHeight(geometry.ControlHeight());
    SetWidth(geometry.ControlWidth());

    if (FLines) {
        for (int i = 1; i < FNumColumns; ++i) {
            const std::int16_t x = geometry.MirroredColumn(geometry.VerticalLineX(i));
            canvas.MoveTo(x, 0);
            canvas.LineTo(x, Height());
        }
        for (int j = 1; j < geometry.Rows(); ++j) {
            const std::int16_t y = geometry.HorizontalLineY(j);
            canvas.MoveTo(0, y);
            canvas.LineTo(Width(), y);
        }
    }

    DaysPerMonth[2] = FebruaryLength(FYear);
    AnnounceLayout();

    for (int month = 1; month <= 12; ++month) {
        const TPoint origin = geometry.BlockOrigin(month);
        DrawMonth(month, Wrap16(origin.X), Wrap16(origin.Y));
    }
    DrawFocusRect();
}

int TVkYearCal::FirstColumnOf(int year, int month) const {
    // Fails with the date conversion error for a year outside 1..9999.
    return (DayOfWeek(EncodeDate(year, month, 1)) - FFirstDayOfWeek + 7) % 7;
}

void TVkYearCal::DrawMonth(int month, std::int16_t x, std::int16_t y) {
    TCanvas& canvas = *Canvas();
    const YearCalGeometry geometry = Geometry();
    const TPoint block{x, y};
    const std::int16_t left = geometry.DaysLeft(block);
    const std::int16_t contentWidth = geometry.ContentWidth();

    canvas.Font().SetColor(FMonthColor);
    const QString& name = MonthTitle(month);
    if (!FDisplayYear) {
        const std::int16_t nameWidth = Wrap16(canvas.TextExtent(name).width());
        // Truncates toward zero: a name wider than the block starts left of it.
        const std::int16_t nameLeft = Wrap16(left + Wrap16(contentWidth - nameWidth) / 2);
        canvas.TextOut(geometry.MirroredLeft(nameLeft, nameWidth), y, name);
    } else {
        const QString year = IntToStr(FYear);
        const std::int16_t yearWidth = Wrap16(canvas.TextExtent(year).width());
        const std::int16_t yearLeft = Wrap16(left + contentWidth - yearWidth);
        canvas.TextOut(geometry.MirroredLeft(yearLeft, yearWidth), y, year);
        // Mirrored, the name ends at the block's right edge.
        const std::int16_t nameWidth =
            geometry.RightToLeft ? Wrap16(canvas.TextExtent(name).width()) : 0;
        canvas.TextOut(geometry.MirroredLeft(left, nameWidth), y, name);
    }

    canvas.Font().SetColor(FWeekColor);
    const std::int16_t headerTop = geometry.RowTop(block, 1);
    for (int column = 0; column < 7; ++column) {
        const std::int16_t box = geometry.NumberBoxLeft(geometry.CellOrigin(block, column, 0));
        const int weekday = (FFirstDayOfWeek - 1 + column) % 7 + 1;
        const QString& letter = WeekdayLetter(weekday);
        // One letter stands where one-digit numbers do; a longer header ends where the
        // numbers end.
        const bool oneLetter = localeNames_.WeekdayClusters[static_cast<size_t>(weekday - 1)] <= 1;
        const std::int16_t letterLeft =
            oneLetter ? Wrap16(box + FDigitWidth)
                      : Wrap16(box + 2 * FDigitWidth - canvas.TextExtent(letter).width());
        canvas.TextOut(letterLeft, headerTop, letter);
    }

    const int firstColumn = FirstColumnOf(FYear, month);
    // Sunday's column, wherever the week starts.
    const int sundayColumn = (8 - FFirstDayOfWeek) % 7;
    const bool todayInThisMonth = FYear == FTodayYear && month == FTodayMonth;
    const int days = DaysPerMonth[month];
    const TDateTime first = FMarks.empty() ? 0 : EncodeDate(FYear, month, 1);
    for (int day = 1; day <= days; ++day) {
        const int slot = firstColumn + (day - 1);
        const int column = slot % 7;
        if (todayInThisMonth && day == FTodayDay) {
            canvas.Font().SetColor(FCurDayColor);
        } else {
            canvas.Font().SetColor(column == sundayColumn ? FSundayColor : Font()->Color());
        }
        const std::int16_t box =
            geometry.NumberBoxLeft(geometry.CellOrigin(block, column, slot / 7));
        const std::int16_t top = geometry.RowTop(block, slot / 7 + 2);
        // One-digit numbers end where two-digit ones do.
        const std::int16_t dayLeft = day <= 9 ? Wrap16(box + FDigitWidth) : box;
        // A marked day stands on its mark's colour.
        const TColor* mark =
            first != 0 && day <= DaysInMonth(FYear, month) ? MarkOf(first + day - 1) : nullptr;
        if (mark != nullptr) {
            canvas.Brush().Color = *mark;
        }
        canvas.TextOut(dayLeft, top, NumberText(day));
        if (mark != nullptr) {
            canvas.Brush().Color = Color();
        }
    }
    if (FWeekNumbers) {
        DrawWeekNumbers(month, block, firstColumn);
    }
}

void TVkYearCal::DrawWeekNumbers(int month, TPoint block, int firstColumn) {
    TCanvas& canvas = *Canvas();
    const YearCalGeometry geometry = Geometry();
    canvas.Font().SetColor(FWeekNumberColor);
    const int rows = (firstColumn + DaysPerMonth[month] + 6) / 7;
    const TDateTime rowStart = EncodeDate(FYear, month, 1) - firstColumn;
    for (int row = 0; row < rows; ++row) {
        // A row holds seven consecutive dates and so exactly one Monday: its ISO week
        // names the row.
        const TDateTime start = rowStart + 7 * row;
        const TDateTime monday = start + (9 - DayOfWeek(start)) % 7;
        const int week = IsoWeekNumber(monday);
        const std::int16_t box = geometry.NumberBoxLeft({block.X, 0});
        const std::int16_t left = week <= 9 ? Wrap16(box + FDigitWidth) : box;
        canvas.TextOut(left, geometry.RowTop(block, row + 2), NumberText(week));
    }
}
