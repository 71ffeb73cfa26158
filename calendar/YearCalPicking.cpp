#include <QMetaMethod>
#include <algorithm>

#include "YearCal.h"
#include "YearCal_p.h"

namespace yearcal {

bool TVkYearCalPrivate::PicksDates() const {
    return IsAssigned(&TVkYearCal::OnMouseDown) || IsAssigned(&TVkYearCal::OnClick) ||
           IsAssigned(&TVkYearCal::OnDblClick) || SelectionMode != TVkYearCal::TSelectionMode::None;
}

int TVkYearCalPrivate::DaysInMonthOfYear(int month) const {
    if (month < 1 || month > 12) {
        return 0;
    }
    const int year = YearOfMonth(month);
    return year >= 1 && year <= 9999 ? DaysInMonth(year, month) : 0;
}

int TVkYearCalPrivate::DayOfCell(const YearCalGeometry::Cell& cell) const {
    return cell.WeekRow * 7 + cell.DayColumn + 1 -
           FirstColumnOf(YearOfMonth(cell.Month), cell.Month);
}

bool TVkYearCalPrivate::IsToday(int month, int day) const {
    return YearOfMonth(month) == TodayYear && month == TodayMonth && day == TodayDay;
}

void TVkYearCalPrivate::PressDay(int month, int day) {
    // The press moves the keyboard's day, and that repaint lays the days out in the
    // current font. Where the font changed since the last paint, the days are laid out
    // first, so the press and its release both meet the day where it then stands.
    if (MeasuredDigit() != QSize(DigitWidth, RowHeight)) {
        Calendar->Repaint();
    }
    const QRect cell = Calendar->DayRect(month, day);
    if (!cell.isEmpty()) {
        ControlPrivate(Calendar).ClickAt(cell.center());
    }
}

}  // namespace yearcal

bool TVkYearCal::DateAtPoint(std::int16_t x, std::int16_t y, TDateTime& picked) const {
    const std::optional<YearCalGeometry::Cell> cell = d_->Geometry().CellAt(x, y);
    if (!cell) {
        return false;
    }
    const int year = d_->YearOfMonth(cell->Month);
    // Fails with the date conversion error for a year outside 1..9999.
    const int day = d_->DayOfCell(*cell);
    // February is bounded by this calendar's own year, not by whichever calendar
    // painted last, so a press never names 29 February of a common year.
    const int monthLength = cell->Month == 2 ? FebruaryLength(year) : DaysPerMonth[cell->Month];
    picked = EncodeDate(year, cell->Month, std::clamp(day, 1, monthLength));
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
        DecodeDate(d_->SelectedDate, year, month, day);
        // Nothing picked yet (0) names no day, and encoding it fails: nothing is drawn.
        const int firstColumn = d_->FirstColumnOf(year, month);
        const YearCalGeometry geometry = d_->Geometry();
        const int slot = firstColumn + (day - 1);
        const TPoint cell = geometry.CellOrigin(geometry.BlockOrigin(month), slot % 7, slot / 7);
        // Mirrored with the rest of the picture right to left.
        const std::int16_t left = geometry.MirroredColumn(Wrap16(cell.X - 1));
        const std::int16_t right =
            geometry.MirroredColumn(Wrap16(cell.X + 2 * geometry.DigitWidth + 1));
        const std::int16_t bottom = Wrap16(cell.Y + geometry.RowHeight);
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

QRect TVkYearCal::DayRect(int month, int day) const {
    const YearCalGeometry geometry = d_->Geometry();
    if (day < 1 || day > d_->DaysInMonthOfYear(month) || geometry.CellPitch() <= 0 ||
        geometry.RowPitch() <= 0) {
        return {};
    }
    const int slot = d_->FirstColumnOf(d_->YearOfMonth(month), month) + day - 1;
    const TRect band =
        geometry.CellBand(geometry.CellOrigin(geometry.BlockOrigin(month), slot % 7, slot / 7));
    const int left = geometry.MirroredLeft(Wrap16(band.Left), Wrap16(band.Right - band.Left));
    return QRect(left, band.Top, band.Right - band.Left, band.Bottom - band.Top);
}

void TVkYearCal::MouseDown(TMouseButton button, TShiftState shift, std::int16_t x, std::int16_t y) {
    if (!d_->PicksDates()) {
        return;
    }
    d_->PressPlaced = false;
    TDateTime day = 0;
    if (!DateAtPoint(x, y, day)) {
        return;
    }
    // A day outside MinDate..MaxDate is not picked: nothing but the two mouse events.
    d_->PressPlaced = d_->Allows(day);
    if (d_->PressPlaced) {
        d_->SelectedDate = day;
        if (d_->KeyboardNavigation) {
            // The keyboard goes on from the day picked.
            d_->MoveFocus(d_->SelectedDate);
        }
        if (button == mbLeft) {
            // The selection first: the outline goes over it.
            d_->StartSelection(day, shift);
            DrawPressMarker();
            d_->PressOutlined = true;
        }
    }
    if (d_->IsAssigned(&TVkYearCal::OnMouseDown)) {
        emit OnMouseDown(this, button, shift, x, y, d_->SelectedDate);
    }
}

void TVkYearCal::MouseUp(TMouseButton button, TShiftState shift, std::int16_t x, std::int16_t y) {
    if (button == mbLeft && d_->PressOutlined) {
        d_->PressOutlined = false;
        DrawPressMarker();
    }
    if (button == mbLeft) {
        d_->EndSelection();
    }
    if (d_->IsAssigned(&TVkYearCal::OnMouseUp)) {
        emit OnMouseUp(this, button, shift, x, y, d_->SelectedDate);
    }
}

void TVkYearCal::Click() {
    if (d_->PressPlaced && d_->IsAssigned(&TVkYearCal::OnClick)) {
        emit OnClick(this, d_->SelectedDate);
    }
}

void TVkYearCal::PressCancelled() {
    // The next paint wipes the outline; no release is to draw it again, nor ends a
    // selection begun by the press.
    d_->PressOutlined = false;
    d_->CancelDrag();
}

void TVkYearCal::DblClick() {
    if (d_->PressPlaced && d_->IsAssigned(&TVkYearCal::OnDblClick)) {
        emit OnDblClick(this, d_->SelectedDate);
    }
}
