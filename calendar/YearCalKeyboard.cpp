#include <QKeyEvent>
#include <algorithm>

#include "ErrorReporting.h"
#include "YearCal.h"
#include "YearCalAccessible.h"

TDateTime TVkYearCal::FocusedDate() const {
    if (DaysInMonthOfYear(1) == 0) {
        return 0;
    }
    const TDateTime first = EncodeDate(FYear, 1, 1);
    const TDateTime last = EncodeDate(FYear, 12, 31);
    if (FFocusedDate >= first && FFocusedDate <= last) {
        return FFocusedDate;
    }
    const TDateTime today = Date();
    return today >= first && today <= last ? today : first;
}

void TVkYearCal::MoveFocus(TDateTime date) {
    if (DaysInMonthOfYear(1) == 0) {
        return;
    }
    // The keyboard stays within Year: it neither wraps nor turns the year.
    const TDateTime clamped = std::clamp(date, EncodeDate(FYear, 1, 1), EncodeDate(FYear, 12, 31));
    if (clamped == FocusedDate() && clamped == FFocusedDate) {
        return;
    }
    const TDateTime previous = FocusedDate();
    FFocusedDate = clamped;
    if (hasFocus()) {
        RepaintKeepingPress();
    }
    YearCalAccessible::AnnounceFocusMove(this, previous);
}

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
    if (!FKeyboardNavigation || !isVisible() || !isEnabled()) {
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
            ErrorReporting::Guard([this] { EncodeDate(FYear, 1, 1); });
            event->accept();
        } else {
            TGraphicControl::keyPressEvent(event);
        }
        return;
    }
    std::uint16_t year, month, day;
    DecodeDate(focused, year, month, day);
    // The same day of another month, or its last day where the month is shorter.
    const auto sameDayOf = [&](int otherMonth) {
        otherMonth = std::clamp(otherMonth, 1, 12);
        return EncodeDate(year, otherMonth, std::min<int>(day, DaysInMonth(year, otherMonth)));
    };
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    // Left and Right go to the day drawn on that side, which right to left is the next
    // and the previous day.
    const int rightward = IsRightToLeft() ? -1 : 1;
    switch (key) {
        case Qt::Key_Left:
            MoveFocus(focused - rightward);
            break;
        case Qt::Key_Right:
            MoveFocus(focused + rightward);
            break;
        case Qt::Key_Up:
            MoveFocus(focused - 7);
            break;
        case Qt::Key_Down:
            MoveFocus(focused + 7);
            break;
        case Qt::Key_Home:
            MoveFocus(ctrl ? EncodeDate(year, 1, 1) : EncodeDate(year, month, 1));
            break;
        case Qt::Key_End:
            MoveFocus(ctrl ? EncodeDate(year, 12, 31)
                           : EncodeDate(year, month, DaysInMonth(year, month)));
            break;
        case Qt::Key_PageUp:
            MoveFocus(sameDayOf(month - 1));
            break;
        case Qt::Key_PageDown:
            MoveFocus(sameDayOf(month + 1));
            break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            PressDay(month, day);
            break;
        default:
            TGraphicControl::keyPressEvent(event);
            return;
    }
    event->accept();
}

void TVkYearCal::focusInEvent(QFocusEvent* event) {
    TGraphicControl::focusInEvent(event);
    RepaintKeepingPress();
}

void TVkYearCal::focusOutEvent(QFocusEvent* event) {
    TGraphicControl::focusOutEvent(event);
    RepaintKeepingPress();
}

void TVkYearCal::DrawFocusRect() {
    if (!FKeyboardNavigation || !hasFocus()) {
        return;
    }
    std::uint16_t year, month, day;
    DecodeDate(FocusedDate(), year, month, day);
    const QRect cell = DayRect(month, day);
    if (cell.isEmpty()) {
        return;
    }
    TCanvas& canvas = *Canvas();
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
