#include <QKeyEvent>
#include <algorithm>

#include "ErrorReporting_p.h"
#include "YearCal.h"
#include "YearCalAccessible.h"
#include "YearCal_p.h"

TDateTime TVkYearCal::FocusedDate() const {
    const auto [first, last] = d_->PickableDays();
    if (first > last) {
        return 0;
    }
    if (d_->KeyboardDay >= first && d_->KeyboardDay <= last) {
        return d_->KeyboardDay;
    }
    const TDateTime today = d_->TodayDate();
    return today >= first && today <= last ? today : first;
}

namespace yearcal {

void TVkYearCalPrivate::MoveFocus(TDateTime date) {
    const auto [first, last] = PickableDays();
    if (first > last) {
        return;
    }
    // The keyboard stays on the shown days that may be picked: it neither wraps nor
    // turns the year.
    const TDateTime clamped = std::clamp(date, first, last);
    const TDateTime previous = Calendar->FocusedDate();
    if (clamped == previous && clamped == KeyboardDay) {
        return;
    }
    KeyboardDay = clamped;
    if (Calendar->hasFocus()) {
        RepaintKeepingPress();
    }
    YearCalAccessible::AnnounceFocusMove(Calendar, previous);
}

void TVkYearCalPrivate::DrawFocusRect() {
    if (!KeyboardNavigation || !Calendar->hasFocus()) {
        return;
    }
    std::uint16_t year, month, day;
    DecodeDate(Calendar->FocusedDate(), year, month, day);
    const QRect cell = Calendar->DayRect(month, day);
    if (cell.isEmpty()) {
        return;
    }
    TCanvas& canvas = *Calendar->Canvas();
    const TPen previous = canvas.Pen();
    canvas.Pen().Style = psDot;
    const TPoint corners[] = {{cell.left(), cell.top()},
                              {cell.right(), cell.top()},
                              {cell.right(), cell.bottom()},
                              {cell.left(), cell.bottom()},
                              {cell.left(), cell.top()}};
    canvas.Polyline(corners);
    canvas.Pen() = previous;
}

}  // namespace yearcal

void TVkYearCal::setVisible(bool visible) {
    TGraphicControl::setVisible(visible);
    // Qt passes a hidden widget's focus along the focus chain, which leads back to the
    // calendar itself when it is the only widget there that takes focus.
    if (!visible && window()->focusWidget() == this) {
        clearFocus();
    }
}

void TVkYearCal::keyPressEvent(QKeyEvent* event) {
    // Keys still reach a focused widget that is hidden; a calendar that cannot be seen or
    // used picks nothing.
    if (!d_->KeyboardNavigation || !isVisible() || !isEnabled()) {
        TGraphicControl::keyPressEvent(event);
        return;
    }
    const TDateTime focused = FocusedDate();
    const int key = event->key();
    const bool picks = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (focused == 0) {
        // A year without days has nothing to move to; picking in it fails as a click
        // does, with the date conversion error.
        if (picks) {
            ErrorReporting::Guard([this] { EncodeDate(d_->Year, d_->FirstMonth, 1); });
            event->accept();
        } else {
            TGraphicControl::keyPressEvent(event);
        }
        return;
    }
    std::uint16_t year, month, day;
    DecodeDate(focused, year, month, day);
    // A pair, not a structured binding: clang before 16 cannot capture one in a lambda.
    const std::pair<TDateTime, TDateTime> shown = d_->ShownDays();
    const TDateTime shownFirst = shown.first;
    const TDateTime shownLast = shown.second;
    // The same day of the month before or after, or its last day where that month is
    // shorter; no move where that month is not shown.
    const auto sameDayOf = [&](int step) {
        const int index = year * 12 + (month - 1) + step;
        const int otherYear = index / 12;
        const int otherMonth = index % 12 + 1;
        if (otherYear < 1 || otherYear > 9999) {
            return focused;
        }
        const TDateTime date = EncodeDate(otherYear, otherMonth,
                                          std::min<int>(day, DaysInMonth(otherYear, otherMonth)));
        return date >= shownFirst && date <= shownLast ? date : focused;
    };
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    // Left and Right go to the day drawn on that side, which right to left is the next
    // and the previous day.
    const int rightward = d_->IsRightToLeft() ? -1 : 1;
    switch (key) {
        case Qt::Key_Left:
            d_->MoveFocus(focused - rightward);
            break;
        case Qt::Key_Right:
            d_->MoveFocus(focused + rightward);
            break;
        case Qt::Key_Up:
            d_->MoveFocus(focused - 7);
            break;
        case Qt::Key_Down:
            d_->MoveFocus(focused + 7);
            break;
        case Qt::Key_Home:
            d_->MoveFocus(ctrl ? shownFirst : EncodeDate(year, month, 1));
            break;
        case Qt::Key_End:
            d_->MoveFocus(ctrl ? shownLast : EncodeDate(year, month, DaysInMonth(year, month)));
            break;
        case Qt::Key_PageUp:
            d_->MoveFocus(sameDayOf(-1));
            break;
        case Qt::Key_PageDown:
            d_->MoveFocus(sameDayOf(1));
            break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (d_->KeySelecting) {
                // A range grown with Shift and the arrows ends here.
                d_->KeySelecting = false;
                emit OnSelectRange(this, d_->Selection.First, d_->Selection.Last);
            } else {
                d_->PressDay(month, day);
            }
            break;
        case Qt::Key_Escape:
            if (d_->SelectionMode == TSelectionMode::None || d_->Selection.First == 0) {
                TGraphicControl::keyPressEvent(event);
                return;
            }
            ClearSelection();
            break;
        default:
            TGraphicControl::keyPressEvent(event);
            return;
    }
    if (!picks && key != Qt::Key_Escape) {
        d_->SelectByKey(focused, (event->modifiers() & Qt::ShiftModifier) != 0);
    }
    event->accept();
}

void TVkYearCal::focusInEvent(QFocusEvent* event) {
    TGraphicControl::focusInEvent(event);
    d_->RepaintKeepingPress();
}

void TVkYearCal::focusOutEvent(QFocusEvent* event) {
    TGraphicControl::focusOutEvent(event);
    d_->RepaintKeepingPress();
}
