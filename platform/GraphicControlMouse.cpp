// Mouse input: Qt's mouse events turned into the control's press, release, click and
// double click, in the class library's order, with the mouse captured while the left
// button is held.
#include <QCoreApplication>
#include <QMouseEvent>
#include <cmath>

#include "ErrorReporting_p.h"
#include "GraphicControl_p.h"

namespace {

bool ToMouseButton(Qt::MouseButton button, TMouseButton& result) {
    switch (button) {
        case Qt::LeftButton:
            result = mbLeft;
            return true;
        case Qt::RightButton:
            result = mbRight;
            return true;
        case Qt::MiddleButton:
            result = mbMiddle;
            return true;
        default:
            return false;
    }
}

TShiftState ShiftStateOf(const QMouseEvent* event) {
    TShiftState shift = 0;
    const Qt::KeyboardModifiers keys = event->modifiers();
    const Qt::MouseButtons buttons = event->buttons();
    if (keys & Qt::ShiftModifier)
        shift |= ssShift;
    if (keys & Qt::AltModifier)
        shift |= ssAlt;
    if (keys & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

// Mouse coordinates reach the control as the library's 16-bit integers.
std::int16_t Coordinate16(qreal value) {
    return static_cast<std::int16_t>(static_cast<int>(std::floor(value)));
}

}  // namespace

namespace yearcal {

void TGraphicControlPrivate::ClickAt(QPoint at) {
    const QPointF local(at);
    const QPointF global = Control->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(Control, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(Control, &release);
}

bool TGraphicControlPrivate::IsOurs(const QMouseEvent* event) const {
    // Outside a capture, a mouse message belongs to the control under the mouse.
    return Captured || Control->rect().contains(event->position().toPoint());
}

void TGraphicControlPrivate::DispatchPress(const QMouseEvent* event, TMouseButton button,
                                           TShiftState extra) {
    const TShiftState shift = ShiftStateOf(event) | extra;
    const std::int16_t x = Coordinate16(event->position().x());
    const std::int16_t y = Coordinate16(event->position().y());
    bool failed = true;
    ErrorReporting::Guard([&] {
        Control->MouseDown(button, shift, x, y);
        failed = false;
    });
    if (failed && button == mbLeft) {
        // A press that failed is cancelled at once: the capture ends, and the control gets
        // a left release at (-1, -1) with no keys held, which calls MouseUp and not Click.
        // The real release that follows is routed as any release without capture.
        Captured = false;
        Clicked = false;
        ErrorReporting::Guard([this] { Control->MouseUp(mbLeft, 0, -1, -1); });
    }
}

void TGraphicControlPrivate::CancelPress() {
    // A control disabled or hidden while a button is held gets no release: the capture and
    // the click mark end here, or a later release would click; and whatever the press drew
    // goes with the next paint.
    if (Captured || Clicked) {
        Captured = false;
        Clicked = false;
        Control->Invalidate();
        Control->PressCancelled();
    }
}

}  // namespace yearcal

void TGraphicControl::mousePressEvent(QMouseEvent* event) {
    TMouseButton button;
    if (!ToMouseButton(event->button(), button) || !d_->IsOurs(event)) {
        return;
    }
    if (button == mbLeft) {
        d_->Captured = (d_->Style & csCaptureMouse) != 0;
        d_->Clicked = (d_->Style & csClickEvents) != 0;
    }
    d_->DispatchPress(event, button, 0);
}

void TGraphicControl::mouseDoubleClickEvent(QMouseEvent* event) {
    TMouseButton button;
    if (!ToMouseButton(event->button(), button) || !d_->IsOurs(event)) {
        return;
    }
    if ((d_->Style & csDoubleClicks) == 0) {
        mousePressEvent(event);
        return;
    }
    // The second press of a double click: no click mark, so its release gives no Click.
    if (button == mbLeft) {
        d_->Captured = (d_->Style & csCaptureMouse) != 0;
        ErrorReporting::Guard([this] { DblClick(); });
    }
    d_->DispatchPress(event, button, ssDouble);
}

void TGraphicControl::mouseReleaseEvent(QMouseEvent* event) {
    TMouseButton button;
    if (!ToMouseButton(event->button(), button) || !d_->IsOurs(event)) {
        return;
    }
    const TShiftState shift = ShiftStateOf(event);
    const QPoint at = event->position().toPoint();
    const std::int16_t x = Coordinate16(event->position().x());
    const std::int16_t y = Coordinate16(event->position().y());
    if (button == mbLeft) {
        d_->Captured = false;
        if (d_->Clicked) {
            d_->Clicked = false;
            if (at.x() >= 0 && at.x() < d_->Width && at.y() >= 0 && at.y() < d_->Height) {
                ErrorReporting::Guard([this] { Click(); });
            }
        }
    }
    ErrorReporting::Guard([&] { MouseUp(button, shift, x, y); });
}
