#include "GraphicControl.h"

#include <QEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <algorithm>

#include "GraphicControl_p.h"

namespace yearcal {

TGraphicControlPrivate::TGraphicControlPrivate(TGraphicControl* control)
    : Control(control), Canvas(this) {}

void TGraphicControlPrivate::SetControlStyle(TControlStyle style) {
    Style = style;
    // An opaque control paints every pixel itself: Qt need not erase behind it.
    Control->setAttribute(Qt::WA_OpaquePaintEvent, (style & csOpaque) != 0);
}

void TGraphicControlPrivate::ApplySize() {
    // The library keeps a negative size as given; Qt's geometry cannot be negative.
    Control->resize(std::max(0, Width), std::max(0, Height));
    Control->Invalidate();
}

void TGraphicControlPrivate::UpdateToolTip() {
    Control->setToolTip(ShowHint ? Hint : QString());
}

}  // namespace yearcal

TGraphicControl::TGraphicControl(QWidget* owner)
    : QWidget(owner), d_(std::make_unique<TGraphicControlPrivate>(this)) {
    d_->Font.OnChange = [this] {
        d_->ParentFont = false;
        updateGeometry();
        Invalidate();
        emit FontChanged(&d_->Font);
    };
    connect(this, &QObject::objectNameChanged, this, &TGraphicControl::NameChanged);
    d_->Width = width();
    d_->Height = height();
    d_->SetControlStyle(d_->Style);
    // Qt shows the children of a window that is not shown yet together with it, but a
    // child created on a window that is already shown must be shown by hand.
    if (owner != nullptr) {
        setVisible(d_->Visible);
    }
    // A program gives Qt widgets their fonts with QWidget::setFont, on the widget or on
    // a parent, or with a style sheet; the control never does. Such a font becomes Font,
    // starting with a parent's font that the control is created under.
    d_->TakeQtFont();
}

TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() {
    return &d_->Canvas;
}

int TGraphicControl::Tag() const {
    return d_->Tag;
}

void TGraphicControl::SetTag(int tag) {
    if (tag != d_->Tag) {
        d_->Tag = tag;
        emit TagChanged(tag);
    }
}

void TGraphicControl::SetLeft(int left) {
    move(left, y());
}

void TGraphicControl::SetTop(int top) {
    move(x(), top);
}

void TGraphicControl::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    d_->MovedSincePaint = true;
    if (event->pos().x() != event->oldPos().x()) {
        emit LeftChanged(event->pos().x());
    }
    if (event->pos().y() != event->oldPos().y()) {
        emit TopChanged(event->pos().y());
    }
}

int TGraphicControl::Width() const {
    return d_->Width;
}

void TGraphicControl::SetWidth(int width) {
    if (width != d_->Width) {
        d_->Width = width;
        d_->ApplySize();
        emit WidthChanged(width);
    }
}

int TGraphicControl::Height() const {
    return d_->Height;
}

void TGraphicControl::SetHeight(int height) {
    if (height != d_->Height) {
        d_->Height = height;
        d_->ApplySize();
        emit HeightChanged(height);
    }
}

void TGraphicControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Someone other than the size setters moved the edges (a layout, a form loader).
    if (size() != QSize(std::max(0, d_->Width), std::max(0, d_->Height))) {
        const int oldWidth = d_->Width;
        const int oldHeight = d_->Height;
        d_->Width = width();
        d_->Height = height();
        Invalidate();
        if (d_->Width != oldWidth) {
            emit WidthChanged(d_->Width);
        }
        if (d_->Height != oldHeight) {
            emit HeightChanged(d_->Height);
        }
    }
}

int TGraphicControl::Cursor() const {
    return d_->Cursor;
}

void TGraphicControl::SetCursor(int cursor) {
    if (cursor != d_->Cursor) {
        d_->Cursor = cursor;
        emit CursorChanged(cursor);
    }
}

QString TGraphicControl::Hint() const {
    return d_->Hint;
}

void TGraphicControl::SetHint(const QString& hint) {
    if (hint != d_->Hint) {
        d_->Hint = hint;
        d_->UpdateToolTip();
        emit HintChanged(hint);
    }
}

bool TGraphicControl::ShowHint() const {
    return d_->ShowHint;
}

void TGraphicControl::SetShowHint(bool showHint) {
    d_->ParentShowHint = false;
    if (showHint != d_->ShowHint) {
        d_->ShowHint = showHint;
        d_->UpdateToolTip();
        emit ShowHintChanged(showHint);
    }
}

void TGraphicControl::SetEnabled(bool enabled) {
    if (enabled != Enabled()) {
        setEnabled(enabled);
        Invalidate();
        emit EnabledChanged(enabled);
    }
}

bool TGraphicControl::Visible() const {
    return d_->Visible;
}

void TGraphicControl::SetVisible(bool visible) {
    if (visible == d_->Visible) {
        return;
    }
    d_->Visible = visible;
    // A control without a parent would become a window of its own if shown.
    if (parentWidget() != nullptr || !visible) {
        setVisible(visible);
    }
    emit VisibleChanged(visible);
}

TFont* TGraphicControl::Font() {
    return &d_->Font;
}

const TFont* TGraphicControl::Font() const {
    return &d_->Font;
}

void TGraphicControl::SetFont(TFont* font) {
    if (font != nullptr && font != &d_->Font) {
        d_->Font.Assign(*font);
    }
    d_->ParentFont = false;
}

TColor TGraphicControl::Color() const {
    return d_->Color;
}

void TGraphicControl::SetColor(TColor color) {
    if (color != d_->Color) {
        d_->Color = color;
        d_->ParentColor = false;
        Invalidate();
        emit ColorChanged(color);
    }
}

bool TGraphicControl::ParentFont() const {
    return d_->ParentFont;
}

bool TGraphicControl::ParentColor() const {
    return d_->ParentColor;
}

bool TGraphicControl::ParentShowHint() const {
    return d_->ParentShowHint;
}

void TGraphicControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange && parentWidget() != nullptr) {
        setVisible(d_->Visible);
        // Reparenting a control that was never shown onto a shown parent marks it hidden
        // again after this event, although it is on screen; layouts leave hidden widgets
        // out. Once the reparenting is over, showing it again settles that mark.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (d_->Visible && parentWidget() != nullptr && isHidden()) {
                    setVisible(true);
                }
            },
            Qt::QueuedConnection);
    }
    if (event->type() == QEvent::FontChange) {
        d_->TakeQtFont();
    }
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        d_->CancelPress();
    }
}

void TGraphicControl::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    d_->CancelPress();
}
