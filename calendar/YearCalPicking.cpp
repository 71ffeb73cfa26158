#include <QMetaMethod>
#include <algorithm>

#include "YearCal.h"

template <typename Signal>
bool TVkYearCal::IsAssigned(Signal signal) const {
    return isSignalConnected(QMetaMethod::fromSignal(signal));
}

bool TVkYearCal::PicksDates() const {
    return IsAssigned(&TVkYearCal::OnMouseDown) || IsAssigned(&TVkYearCal::OnClick) ||
           IsAssigned(&TVkYearCal::OnDblClick);
}

bool TVkYearCal::DateAtPoint(std::int16_t x, std::int16_t y) {
    const std::optional<YearCalGeometry::Cell> cell = Geometry().CellAt(x, y);
    if (!cell) {
        return false;
    }
    // Fails with the date conversion error for a year outside 1..9999.
    const int firstColumn = FirstColumnOf(FYear, cell->Month);
    // February is bounded by this calendar's own year, not by whichever calendar
    // painted last, so a press never names 29 February of a common year.
    const int monthLength = cell->Month == 2 ? FebruaryLength(FYear) : DaysPerMonth[cell->Month];
    const int day = cell->WeekRow * 7 + cell->DayColumn + 1 - firstColumn;
    FSelectedDate = EncodeDate(FYear, cell->Month, std::clamp(day, 1, monthLength));
    return true;
}

void TVkYearCal::DrawPressMarker() {
    TCanvas& canvas = *Canvas();
    struct RestoreCopyMode {
        TPen& pen;
        ~RestoreCopyMode() { pen.Mode = pmCopy; }
    };
    try {
        std::uint16_t year, month, day;
        DecodeDate(FSelectedDate, year, month, day);
        // Nothing picked yet (0) names no day, and encoding it fails: nothing is drawn.
        const int firstColumn = FirstColumnOf(year, month);
        const YearCalGeometry geometry = Geometry();
        const int slot = firstColumn + (day - 1);
        const TPoint cell = geometry.CellOrigin(geometry.BlockOrigin(month), slot % 7, slot / 7);
        // Mirrored with the rest of the picture right to left.
        const std::int16_t left = geometry.MirroredColumn(Wrap16(cell.X - 1));
        const std::int16_t right = geometry.MirroredColumn(Wrap16(cell.X + 2 * FDigitWidth + 1));
        const std::int16_t bottom = Wrap16(cell.Y + FRowHeight);
        // A bracket open to the left; each segment leaves out its end point, so drawing
        // it twice with exclusive-or restores every pixel.
        const TPoint bracket[] = {{left, cell.Y}, {right, cell.Y}, {right, bottom}, {left, bottom}};
        RestoreCopyMode restore{canvas.Pen()};
        canvas.Pen().Mode = pmXor;
        canvas.Polyline(bracket);
    } catch (...) {
        // The outline is decoration: whatever stops it leaves the press to go on.
    }
}

int TVkYearCal::DaysInMonthOfYear(int month) const {
    if (FYear < 1 || FYear > 9999 || month < 1 || month > 12) {
        return 0;
    }
    return DaysInMonth(FYear, month);
}

QRect TVkYearCal::DayRect(int month, int day) const {
    const YearCalGeometry geometry = Geometry();
    if (day < 1 || day > DaysInMonthOfYear(month) || geometry.CellPitch() <= 0 ||
        geometry.RowPitch() <= 0) {
        return {};
    }
    const int slot = FirstColumnOf(FYear, month) + day - 1;
    const TRect band =
        geometry.CellBand(geometry.CellOrigin(geometry.BlockOrigin(month), slot % 7, slot / 7));
    const int left = geometry.MirroredLeft(Wrap16(band.Left), Wrap16(band.Right - band.Left));
    return QRect(left, band.Top, band.Right - band.Left, band.Bottom - band.Top);
}

bool TVkYearCal::IsToday(int month, int day) const {
    return FYear == FTodayYear && month == FTodayMonth && day == FTodayDay;
}

void TVkYearCal::PressDay(int month, int day) {
    const QRect cell = DayRect(month, day);
    if (!cell.isEmpty()) {
        ClickAt(cell.center());
    }
}

void TVkYearCal::MouseDown(TMouseButton button, TShiftState shift, std::int16_t x, std::int16_t y) {
    if (!PicksDates()) {
        return;
    }
    pressPlaced_ = false;
    pressPlaced_ = DateAtPoint(x, y);
    if (!pressPlaced_) {
        return;
    }
    if (FKeyboardNavigation) {
        // The keyboard goes on from the day picked.
        MoveFocus(FSelectedDate);
    }
    if (button == mbLeft) {
        DrawPressMarker();
        pressOutlined_ = true;
    }
    if (IsAssigned(&TVkYearCal::OnMouseDown)) {
        emit OnMouseDown(this, button, shift, x, y, FSelectedDate);
    }
}

void TVkYearCal::MouseUp(TMouseButton button, TShiftState shift, std::int16_t x, std::int16_t y) {
    if (button == mbLeft && pressOutlined_) {
        pressOutlined_ = false;
        DrawPressMarker();
    }
    if (IsAssigned(&TVkYearCal::OnMouseUp)) {
        emit OnMouseUp(this, button, shift, x, y, FSelectedDate);
    }
}

void TVkYearCal::Click() {
    if (pressPlaced_ && IsAssigned(&TVkYearCal::OnClick)) {
        emit OnClick(this, FSelectedDate);
    }
}

void TVkYearCal::PressCancelled() {
    // The next paint wipes the outline; no release is to draw it again.
    pressOutlined_ = false;
}

void TVkYearCal::DblClick() {
    if (pressPlaced_ && IsAssigned(&TVkYearCal::OnDblClick)) {
        emit OnDblClick(this, FSelectedDate);
    }
}
