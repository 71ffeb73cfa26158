#include "YearCal.h"
#include "YearCal_p.h"

void TVkYearCal::Paint() {
    TVkYearCalPrivate& d = *d_;
    TCanvas& canvas = *Canvas();
    canvas.Brush().Color = Color();
    canvas.FillRect({0, 0, Width(), Height()});
    canvas.Font().Assign(*Font());
    canvas.Pen().Color = d.LineColor;
    DecodeDate(d.TodayDate(), d.TodayYear, d.TodayMonth, d.TodayDay);

    const YearCalGeometry geometry = d.GeometryFor(canvas.TextExtent(QStringLiteral("8")));
    d.RowHeight = geometry.RowHeight;
    d.DigitWidth = geometry.DigitWidth;
    d.TextsInside.reset();
    d.MonthWidth = geometry.MonthWidth;
    d.MonthHeight = geometry.MonthHeight;

    // A new size invalidates the control, so it is painted again at that size.
    SetHeight(geometry.ControlHeight());
    SetWidth(geometry.ControlWidth());

    if (d.Lines) {
        for (int i = 1; i < d.NumColumns; ++i) {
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

    DaysPerMonth[2] = FebruaryLength(d.YearOfMonth(2));
    d.AnnounceLayout();

    for (int block = 0; block < 12; ++block) {
        const int month = (d.FirstMonth - 1 + block) % 12 + 1;
        const TPoint origin = geometry.BlockOrigin(month);
        DrawMonth(month, Wrap16(origin.X), Wrap16(origin.Y));
    }
    d.DrawFocusRect();
}

void TVkYearCal::DrawMonth(int month, std::int16_t x, std::int16_t y) {
    TVkYearCalPrivate& d = *d_;
    TCanvas& canvas = *Canvas();
    const YearCalGeometry geometry = d.Geometry();
    const TPoint block{x, y};
    const std::int16_t left = geometry.DaysLeft(block);
    const std::int16_t contentWidth = geometry.ContentWidth();

    canvas.Font().SetColor(d.MonthColor);
    const QString& name = MonthTitle(month);
    if (!d.DisplayYear) {
        const std::int16_t nameWidth = Wrap16(canvas.TextExtent(name).width());
        // Truncates toward zero: a name wider than the block starts left of it.
        const std::int16_t nameLeft = Wrap16(left + Wrap16(contentWidth - nameWidth) / 2);
        canvas.TextOut(geometry.MirroredLeft(nameLeft, nameWidth), y, name);
    } else {
        const QString year = IntToStr(d.YearOfMonth(month));
        const std::int16_t yearWidth = Wrap16(canvas.TextExtent(year).width());
        const std::int16_t yearLeft = Wrap16(left + contentWidth - yearWidth);
        canvas.TextOut(geometry.MirroredLeft(yearLeft, yearWidth), y, year);
        // Mirrored, the name ends at the block's right edge.
        const std::int16_t nameWidth =
            geometry.RightToLeft ? Wrap16(canvas.TextExtent(name).width()) : 0;
        canvas.TextOut(geometry.MirroredLeft(left, nameWidth), y, name);
    }

    canvas.Font().SetColor(d.WeekColor);
    const std::int16_t headerTop = geometry.RowTop(block, 1);
    for (int column = 0; column < 7; ++column) {
        const std::int16_t box = geometry.NumberBoxLeft(geometry.CellOrigin(block, column, 0));
        const int weekday = (d.FirstDayOfWeek - 1 + column) % 7 + 1;
        const QString& letter = WeekdayLetter(weekday);
        // One letter stands where one-digit numbers do; a longer header ends where the
        // numbers end.
        const bool oneLetter = d.LocaleNames.WeekdayClusters[static_cast<size_t>(weekday - 1)] <= 1;
        const std::int16_t letterLeft =
            oneLetter ? Wrap16(box + d.DigitWidth)
                      : Wrap16(box + 2 * d.DigitWidth - canvas.TextExtent(letter).width());
        canvas.TextOut(letterLeft, headerTop, letter);
    }

    const int monthYear = d.YearOfMonth(month);
    const int firstColumn = d.FirstColumnOf(monthYear, month);
    const int days = DaysPerMonth[month];
    // Dates only where marks, bounds or a selection ask for them.
    const bool dated = !d.Marks.empty() || d.MinDate != 0 || d.MaxDate != 0 ||
                       d.SelectionMode != TSelectionMode::None;
    const TDateTime first = dated ? EncodeDate(monthYear, month, 1) : 0;
    for (int day = 1; day <= days; ++day) {
        // The shared table may hold 29 February of another calendar's year.
        const bool real = day <= DaysInMonth(monthYear, month);
        d.DrawDay(geometry, block, month, day, firstColumn, dated && real ? first + day - 1 : 0,
                  false);
    }
    if (d.WeekNumbers) {
        d.DrawWeekNumbers(month, block, firstColumn);
    }
}

namespace yearcal {

bool TVkYearCalPrivate::DrawDay(const YearCalGeometry& geometry, TPoint block, int month, int day,
                                int firstColumn, TDateTime date, bool clear) {
    TCanvas& canvas = *Calendar->Canvas();
    const int slot = firstColumn + (day - 1);
    const int column = slot % 7;
    // Sunday's column, wherever the week starts.
    const int sundayColumn = (8 - FirstDayOfWeek) % 7;
    const bool selected = date != 0 && IsSelected(date);
    if (selected) {
        canvas.Font().SetColor(SelectionTextColor);
    } else if (date != 0 && !Allows(date)) {
        canvas.Font().SetColor(DisabledColor);
    } else if (IsToday(month, day)) {
        canvas.Font().SetColor(CurDayColor);
    } else {
        canvas.Font().SetColor(column == sundayColumn ? SundayColor : Calendar->Font()->Color());
    }
    const std::int16_t box = geometry.NumberBoxLeft(geometry.CellOrigin(block, column, slot / 7));
    const std::int16_t top = geometry.RowTop(block, slot / 7 + 2);
    const int right = box + 2 * DigitWidth;
    // One-digit numbers end where two-digit ones do.
    const std::int16_t dayLeft = day <= 9 ? Wrap16(box + DigitWidth) : box;
    const std::span<const std::uint32_t> marks =
        date != 0 ? MarksOfDay(date) : std::span<const std::uint32_t>();
    bool exact = true;
    if (clear && selected) {
        // A number's width rounds up past two digits' widths in some fonts, so its
        // background, on a mark's colour before, may reach into the gap beside the box,
        // where a paint leaves a selected day's background. Past the gap it would be
        // another day's: only a paint draws that as a paint does.
        const int numberRight = dayLeft + canvas.TextExtent(NumberText(day)).width();
        if (numberRight > right) {
            canvas.Brush().Color = Calendar->Color();
            canvas.FillRect(
                {right, top, std::min(numberRight, right + geometry.HorzDayGap), top + RowHeight});
            exact = numberRight <= right + geometry.HorzDayGap;
        }
    }
    if (clear || selected) {
        // Outside a paint the box is drawn anew from its background; a selected day
        // stands on the selection's colour, over its marks.
        canvas.Brush().Color = selected ? SelectionColor : Calendar->Color();
        canvas.FillRect({box, top, right, top + RowHeight});
        canvas.Brush().Color = Calendar->Color();
    }
    if (selected) {
        canvas.Brush().Style = bsClear;
        canvas.TextOut(dayLeft, top, NumberText(day));
        canvas.Brush().Style = bsSolid;
        // Underlines still tell the day's marks.
        if (!marks.empty() && MarkStyle == TVkYearCal::TMarkStyle::Underline) {
            DrawMarkBars({box, top}, marks);
        }
    } else if (marks.empty()) {
        canvas.TextOut(dayLeft, top, NumberText(day));
    } else {
        DrawMarkedDay({box, top}, dayLeft, NumberText(day), marks);
    }
    return exact;
}

bool TVkYearCalPrivate::TextsStayInside() {
    if (!TextsInside) {
        TCanvas& canvas = *Calendar->Canvas();
        // A number's glyphs stay in its extent, beside other days; a header's and a title's
        // stay above the first row of days, one and two rows below their tops.
        constexpr int kFar = 1 << 20;
        const auto above = [](int rows) {
            return QRect(QPoint(-kFar, -kFar), QPoint(kFar, rows - 1));
        };
        const int rowPitch = RowHeight + VertDayGap;
        bool all = true;
        for (int number = 1; all && number <= (WeekNumbers ? 53 : 31); ++number) {
            const QString& text = NumberText(number);
            all = canvas.InkWithin(text, QRect(0, 0, canvas.TextExtent(text).width(), RowHeight));
        }
        for (int weekday = 1; all && weekday <= 7; ++weekday) {
            all = canvas.InkWithin(Calendar->WeekdayLetter(weekday), above(rowPitch));
        }
        for (int month = 1; all && month <= 12; ++month) {
            all = canvas.InkWithin(Calendar->MonthTitle(month), above(2 * rowPitch)) &&
                  canvas.InkWithin(IntToStr(YearOfMonth(month)), above(2 * rowPitch));
        }
        TextsInside = all;
    }
    return *TextsInside;
}

bool TVkYearCalPrivate::RedrawDay(TDateTime date) {
    std::uint16_t year, month, day;
    DecodeDate(date, year, month, day);
    if (year != YearOfMonth(month) || DaysInMonthOfYear(month) == 0) {
        return true;
    }
    const YearCalGeometry geometry = Geometry();
    return DrawDay(geometry, geometry.BlockOrigin(month), month, day, FirstColumnOf(year, month),
                   date, true);
}

void TVkYearCalPrivate::DrawMarkedDay(TPoint box, std::int16_t numberLeft, const QString& number,
                                      std::span<const std::uint32_t> marks) {
    TCanvas& canvas = *Calendar->Canvas();
    const int count = static_cast<int>(std::min<size_t>(marks.size(), 4));
    const int right = box.X + 2 * DigitWidth;
    switch (MarkStyle) {
        case TVkYearCal::TMarkStyle::Fill:
            // The number stands on the last mark's colour.
            canvas.Brush().Color = Marks[marks.back()].Color;
            canvas.TextOut(numberLeft, box.Y, number);
            break;
        case TVkYearCal::TMarkStyle::Stripes: {
            std::array<TColor, 4> bands{};
            for (int i = 0; i < count; ++i) {
                bands[static_cast<size_t>(i)] = ShownMarkColor(marks, i, count);
            }
            canvas.TextOutOnBands(numberLeft, box.Y, number,
                                  {box.X, box.Y, right, box.Y + RowHeight},
                                  std::span(bands).first(static_cast<size_t>(count)));
            break;
        }
        case TVkYearCal::TMarkStyle::Underline:
            canvas.TextOut(numberLeft, box.Y, number);
            DrawMarkBars(box, marks);
            break;
    }
    canvas.Brush().Color = Calendar->Color();
}

TColor TVkYearCalPrivate::ShownMarkColor(std::span<const std::uint32_t> marks, int i,
                                         int shown) const {
    // Beyond the bands or bars there is room for, the last one shows the last mark.
    return Marks[i + 1 == shown ? marks.back() : marks[static_cast<size_t>(i)]].Color;
}

void TVkYearCalPrivate::DrawMarkBars(TPoint box, std::span<const std::uint32_t> marks) {
    TCanvas& canvas = *Calendar->Canvas();
    // Stacked upwards from the box's bottom edge, the first mark on top.
    constexpr int kBar = 2;
    const int bars = static_cast<int>(std::min<size_t>(marks.size(), 3));
    const int topBar = box.Y + RowHeight - kBar * bars;
    for (int i = 0; i < bars; ++i) {
        canvas.Brush().Color = ShownMarkColor(marks, i, bars);
        canvas.FillRect(
            {box.X, topBar + kBar * i, box.X + 2 * DigitWidth, topBar + kBar * (i + 1)});
    }
    canvas.Brush().Color = Calendar->Color();
}

int TVkYearCalPrivate::FirstColumnOf(int year, int month) const {
    // Fails with the date conversion error for a year outside 1..9999.
    return (DayOfWeek(EncodeDate(year, month, 1)) - FirstDayOfWeek + 7) % 7;
}

void TVkYearCalPrivate::DrawWeekNumbers(int month, TPoint block, int firstColumn) {
    TCanvas& canvas = *Calendar->Canvas();
    const YearCalGeometry geometry = Geometry();
    canvas.Font().SetColor(WeekNumberColor);
    const int rows = (firstColumn + DaysPerMonth[month] + 6) / 7;
    const TDateTime rowStart = EncodeDate(YearOfMonth(month), month, 1) - firstColumn;
    for (int row = 0; row < rows; ++row) {
        // A row holds seven consecutive dates and so exactly one Monday: its ISO week
        // names the row.
        const TDateTime start = rowStart + 7 * row;
        const TDateTime monday = start + (9 - DayOfWeek(start)) % 7;
        const int week = IsoWeekNumber(monday);
        const std::int16_t box = geometry.NumberBoxLeft({block.X, 0});
        const std::int16_t left = week <= 9 ? Wrap16(box + DigitWidth) : box;
        canvas.TextOut(left, geometry.RowTop(block, row + 2), NumberText(week));
    }
}

}  // namespace yearcal
