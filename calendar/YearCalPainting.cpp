#include <array>

#include "YearCal.h"

namespace {

const QString& DayText(int day) {
    static const std::array<QString, 32> kTexts = [] {
        std::array<QString, 32> texts;
        for (int d = 1; d < 32; ++d) {
            texts[static_cast<size_t>(d)] = IntToStr(d);
        }
        return texts;
    }();
    return kTexts[static_cast<size_t>(day)];
}

const QString& WeekDayLetter(int column) {
    static const std::array<QString, 7> kLetters = [] {
        std::array<QString, 7> letters;
        for (size_t i = 0; i < letters.size(); ++i) {
            letters[i] = QString(QLatin1Char(WeekDayLetters[i]));
        }
        return letters;
    }();
    return kLetters[static_cast<size_t>(column - 1)];
}

}  // namespace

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
            const std::int16_t x = geometry.VerticalLineX(i);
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

void TVkYearCal::DrawMonth(int month, std::int16_t x, std::int16_t y) {
    TCanvas& canvas = *Canvas();
    const YearCalGeometry geometry = Geometry();
    const TPoint block{x, y};
    const std::int16_t contentWidth = geometry.ContentWidth();

    canvas.Font().SetColor(FMonthColor);
    const QString& name = LongMonthName(month);
    if (!FDisplayYear) {
        const std::int16_t nameWidth = Wrap16(canvas.TextExtent(name).width());
        // Truncates toward zero: a name wider than the block starts left of it.
        canvas.TextOut(Wrap16(x + Wrap16(contentWidth - nameWidth) / 2), y, name);
    } else {
        const QString year = IntToStr(FYear);
        const std::int16_t yearWidth = Wrap16(canvas.TextExtent(year).width());
        canvas.TextOut(Wrap16(x + contentWidth - yearWidth), y, year);
        canvas.TextOut(x, y, name);
    }

    canvas.Font().SetColor(FWeekColor);
    const std::int16_t headerTop = geometry.RowTop(block, 1);
    for (int column = 1; column <= 7; ++column) {
        const TPoint cell = geometry.CellOrigin(block, column - 1, 0);
        canvas.TextOut(Wrap16(cell.X + FDigitWidth), headerTop, WeekDayLetter(column));
    }

    // Fails with the date conversion error for a year outside 1..9999.
    const int firstWeekday = DayOfWeek(EncodeDate(FYear, month, 1));
    const bool todayInThisMonth = FYear == FTodayYear && month == FTodayMonth;
    const int days = DaysPerMonth[month];
    for (int day = 1; day <= days; ++day) {
        const int slot = (firstWeekday - 1) + (day - 1);
        const int column = slot % 7;
        if (todayInThisMonth && day == FTodayDay) {
            canvas.Font().SetColor(FCurDayColor);
        } else {
            canvas.Font().SetColor(column == 0 ? FSundayColor : Font()->Color());
        }
        const TPoint cell = geometry.CellOrigin(block, column, slot / 7);
        // One-digit numbers end where two-digit ones do.
        const std::int16_t left = day <= 9 ? Wrap16(cell.X + FDigitWidth) : Wrap16(cell.X);
        canvas.TextOut(left, cell.Y, DayText(day));
    }
}
