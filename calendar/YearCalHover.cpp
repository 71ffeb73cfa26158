// What lies under the pointer: the public hit test, the day under the pointer as it moves,
// and the tooltip that tells a day's date and marks.
#include <QHelpEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>
#include <limits>

#include "YearCal.h"
#include "YearCal_p.h"

namespace yearcal {

TDateTime TVkYearCalPrivate::DayAt(QPoint point) const {
    const YearCalGeometry geometry = Geometry();
    constexpr int kLow = std::numeric_limits<std::int16_t>::min();
    constexpr int kHigh = std::numeric_limits<std::int16_t>::max();
    if (geometry.RowHeight <= 0 || geometry.DigitWidth <= 0 || point.x() < kLow ||
        point.x() > kHigh || point.y() < kLow || point.y() > kHigh) {
        return 0;
    }
    const std::optional<YearCalGeometry::Cell> cell =
        geometry.CellAt(Wrap16(point.x()), Wrap16(point.y()));
    if (!cell) {
        return 0;
    }
    // The cell that answers for the point, kept only where its number's box holds the
    // point: a press takes the nearest day, the hit test none.
    const TPoint origin =
        geometry.CellOrigin(geometry.BlockOrigin(cell->Month), cell->DayColumn, cell->WeekRow);
    const int x = geometry.MirroredColumn(Wrap16(point.x()));
    if (x < origin.X || x >= origin.X + 2 * geometry.DigitWidth || point.y() < origin.Y ||
        point.y() >= origin.Y + geometry.RowHeight) {
        return 0;
    }
    // A month whose year is outside 1..9999 has no days.
    const int days = DaysInMonthOfYear(cell->Month);
    const int day = days != 0 ? DayOfCell(*cell) : 0;
    if (day < 1 || day > days) {
        return 0;
    }
    return EncodeDate(YearOfMonth(cell->Month), cell->Month, day);
}

void TVkYearCalPrivate::LeaveDays() {
    if (HoveredDay != 0) {
        HoveredDay = 0;
        emit Calendar->OnDayHover(Calendar, 0);
    }
}

void TVkYearCalPrivate::FollowPointer() {
    const bool follow = DayHints || HoverListeners > 0;
    Calendar->setMouseTracking(follow);
    if (!follow) {
        HoveredDay = 0;
    }
}

}  // namespace yearcal

namespace {

// The day's long date in the calendar's language, then a line for each of its marks.
QString DayHint(const TVkYearCal& calendar, TDateTime date) {
    const QDate day = ToQDate(date);
    QString hint;
    if (TVkYearCal::IsKnownLocale(calendar.Locale())) {
        hint = QLocale(calendar.Locale()).toString(day, QLocale::LongFormat);
    } else {
        const int weekday = day.dayOfWeek() % 7 + 1;  // Qt counts Monday 1 .. Sunday 7
        hint = QStringLiteral("%1, %2 de %3 de %4")
                   .arg(LongWeekdayName({}, weekday))
                   .arg(day.day())
                   .arg(LongMonthName(day.month()))
                   .arg(day.year());
    }
    for (const TVkYearCal::TDayMark& mark : calendar.MarksOn(date)) {
        if (mark.Name.isEmpty() && mark.Details.isEmpty()) {
            continue;
        }
        hint += QLatin1Char('\n') + mark.Name;
        if (!mark.Details.isEmpty()) {
            hint += QStringLiteral(" – ") + mark.Details;
        }
    }
    return hint;
}

}  // namespace

TDateTime TVkYearCal::DateAt(QPoint point) const {
    return d_->DayAt(point);
}

QRect TVkYearCal::DayRect(TDateTime date) const {
    std::uint16_t year, month, day;
    DecodeDate(date, year, month, day);
    return year != 0 && year == d_->YearOfMonth(month) ? DayRect(month, day) : QRect();
}

bool TVkYearCal::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && d_->DayHints) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const TDateTime day = d_->DayAt(help->pos()); day != 0) {
            QToolTip::showText(help->globalPos(), DayHint(*this, day), this, DayRect(day));
            return true;
        }
        // Off the days the control's own hint shows, as without day hints.
    }
    // A calendar disabled under the pointer takes no more mouse input: the pointer is off
    // its days, though Qt sends no leave (as it does for a hidden one).
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        d_->LeaveDays();
    }
    return TGraphicControl::event(event);
}

void TVkYearCal::mouseMoveEvent(QMouseEvent* event) {
    TGraphicControl::mouseMoveEvent(event);
    if (d_->BeforeDrag && (event->buttons() & Qt::LeftButton) != 0) {
        // A range follows the day nearest the pointer, as a press would pick it.
        TDateTime day = 0;
        try {
            const QPoint at = event->position().toPoint();
            if (DateAtPoint(Wrap16(at.x()), Wrap16(at.y()), day)) {
                d_->DragSelection(day);
            }
        } catch (const EConvertError&) {
            // A year without days, set while the button was held: nothing to select.
        }
    }
    if (!hasMouseTracking()) {
        return;
    }
    const TDateTime day = d_->DayAt(event->position().toPoint());
    if (day != d_->HoveredDay) {
        d_->HoveredDay = day;
        emit OnDayHover(this, day);
    }
}

void TVkYearCal::leaveEvent(QEvent* event) {
    TGraphicControl::leaveEvent(event);
    d_->LeaveDays();
}

// Counted as they come and go: Qt tells of a disconnection while it holds the lock that
// asking isSignalConnected would take again.
void TVkYearCal::connectNotify(const QMetaMethod& signal) {
    TGraphicControl::connectNotify(signal);
    if (signal == QMetaMethod::fromSignal(&TVkYearCal::OnDayHover)) {
        ++d_->HoverListeners;
        d_->FollowPointer();
    }
}

void TVkYearCal::disconnectNotify(const QMetaMethod& signal) {
    TGraphicControl::disconnectNotify(signal);
    if (signal == QMetaMethod::fromSignal(&TVkYearCal::OnDayHover)) {
        d_->HoverListeners = std::max(0, d_->HoverListeners - 1);
        d_->FollowPointer();
    } else if (!signal.isValid()) {
        // Every connection of some receiver went at once: counted again once Qt is done.
        QMetaObject::invokeMethod(
            this,
            [this] {
                d_->HoverListeners = d_->IsAssigned(&TVkYearCal::OnDayHover) ? 1 : 0;
                d_->FollowPointer();
            },
            Qt::QueuedConnection);
    }
}
