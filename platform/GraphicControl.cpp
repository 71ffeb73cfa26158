#include "GraphicControl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ErrorReporting.h"
#include "ImageDevice.h"
#include "PainterDevice.h"

namespace {

// Without a parent window to clip it, a control's surface is still bounded.
constexpr int kLargestSurface = 8192;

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

TGraphicControl::TGraphicControl(QWidget* owner) : QWidget(owner), canvas_(this) {
    font_.OnChange = [this] {
        parentFont_ = false;
        updateGeometry();
        Invalidate();
    };
    width_ = width();
    height_ = height();
    SetControlStyle(style_);
    // Qt shows the children of a window that is not shown yet together with it, but a
    // child created on a window that is already shown must be shown by hand.
    if (owner != nullptr) {
        setVisible(visible_);
    }
    // A program gives Qt widgets their fonts with QWidget::setFont, on the widget or on
    // a parent, or with a style sheet; the control never does. Such a font becomes Font,
    // starting with a parent's font that the control is created under.
    TakeQtFont();
}

void TGraphicControl::TakeQtFont() {
    // Set on the control itself, the font is the control's own; from a parent, it counts
    // only while the control still takes its parent's font, and only when someone chose
    // it: the application's default font is not the control's default.
    const bool own = testAttribute(Qt::WA_SetFont) || !styleSheet().isEmpty();
    const QFont qtFont = font();
    if (!own && (!parentFont_ || qtFont == QApplication::font(this))) {
        return;
    }
    TFont taken;
    taken.Assign(font_);
    taken.SetName(qtFont.family());
    taken.SetHeight(
        qtFont.pixelSize() > 0
            ? -qtFont.pixelSize()
            : -static_cast<int>(std::lround(qtFont.pointSizeF() * font_.PixelsPerInch() / 72)));
    taken.SetStyle(static_cast<TFontStyles>(
        (font_.Style() & ~(fsBold | fsItalic | fsUnderline | fsStrikeOut)) |
        (qtFont.bold() ? fsBold : 0) | (qtFont.italic() ? fsItalic : 0) |
        (qtFont.underline() ? fsUnderline : 0) | (qtFont.strikeOut() ? fsStrikeOut : 0)));
    font_.Assign(taken);
    if (!own) {
        // Taken, not set: the font still comes from the parent.
        parentFont_ = true;
    }
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::SetLeft(int left) {
    move(left, y());
}

void TGraphicControl::SetTop(int top) {
    move(x(), top);
}

void TGraphicControl::SetWidth(int width) {
    if (width != width_) {
        width_ = width;
        ApplySize();
    }
}

void TGraphicControl::SetHeight(int height) {
    if (height != height_) {
        height_ = height;
        ApplySize();
    }
}

void TGraphicControl::ApplySize() {
    // The library keeps a negative size as given; Qt's geometry cannot be negative.
    resize(std::max(0, width_), std::max(0, height_));
    Invalidate();
}

void TGraphicControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Someone other than the size setters moved the edges (a layout, a form loader).
    if (size() != QSize(std::max(0, width_), std::max(0, height_))) {
        width_ = width();
        height_ = height();
        Invalidate();
    }
}

void TGraphicControl::SetHint(const QString& hint) {
    hint_ = hint;
    UpdateToolTip();
}

void TGraphicControl::SetShowHint(bool showHint) {
    parentShowHint_ = false;
    showHint_ = showHint;
    UpdateToolTip();
}

void TGraphicControl::UpdateToolTip() {
    setToolTip(showHint_ ? hint_ : QString());
}

void TGraphicControl::SetEnabled(bool enabled) {
    if (enabled != Enabled()) {
        setEnabled(enabled);
        Invalidate();
    }
}

void TGraphicControl::SetVisible(bool visible) {
    if (visible == visible_) {
        return;
    }
    visible_ = visible;
    // A control without a parent would become a window of its own if shown.
    if (parentWidget() != nullptr || !visible) {
        setVisible(visible);
    }
}

void TGraphicControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange && parentWidget() != nullptr) {
        setVisible(visible_);
        // Reparenting a control that was never shown onto a shown parent marks it hidden
        // again after this event, although it is on screen; layouts leave hidden widgets
        // out. Once the reparenting is over, showing it again settles that mark.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (visible_ && parentWidget() != nullptr && isHidden()) {
                    setVisible(true);
                }
            },
            Qt::QueuedConnection);
    }
    if (event->type() == QEvent::FontChange) {
        TakeQtFont();
    }
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        CancelPress();
    }
}

void TGraphicControl::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    CancelPress();
}

void TGraphicControl::CancelPress() {
    // A control disabled or hidden while a button is held gets no release: the capture and
    // the click mark end here, or a later release would click; and whatever the press drew
    // goes with the next paint.
    if (captured_ || clicked_) {
        captured_ = false;
        clicked_ = false;
        Invalidate();
        PressCancelled();
    }
}

void TGraphicControl::SetFont(TFont* font) {
    if (font != nullptr && font != &font_) {
        font_.Assign(*font);
    }
    parentFont_ = false;
}

void TGraphicControl::SetColor(TColor color) {
    if (color != color_) {
        color_ = color;
        parentColor_ = false;
        Invalidate();
    }
}

void TGraphicControl::TakeParentValues() {
    // Found by name, so any ancestor that publishes the property serves.
    const auto publisher = [this](const char* name) -> QWidget* {
        for (QWidget* ancestor = parentWidget(); ancestor != nullptr;
             ancestor = ancestor->parentWidget()) {
            if (ancestor->metaObject()->indexOfProperty(name) >= 0) {
                return ancestor;
            }
        }
        return nullptr;
    };
    if (parentShowHint_) {
        if (const QWidget* parent = publisher("ShowHint")) {
            showHint_ = parent->property("ShowHint").toBool();
            UpdateToolTip();
        }
    }
    if (parentColor_) {
        if (const QWidget* parent = publisher("Color")) {
            const TColor color = parent->property("Color").toInt();
            if (color != color_) {
                color_ = color;
                Invalidate();
            }
        }
    }
    if (parentFont_) {
        if (const QWidget* parent = publisher("Font")) {
            if (const auto* font = parent->property("Font").value<TFont*>()) {
                font_.Assign(*font);
                // Taken, not set: the font still comes from the parent.
                parentFont_ = true;
            }
        }
    }
}

bool TGraphicControl::IsPropertyStored(const char* name) const {
    const QByteArray property(name);
    if (property == "Font") {
        return !parentFont_;
    }
    if (property == "Color") {
        return !parentColor_;
    }
    if (property == "ShowHint") {
        return !parentShowHint_;
    }
    return true;
}

void TGraphicControl::SetControlStyle(TControlStyle style) {
    style_ = style;
    // An opaque control paints every pixel itself: Qt need not erase behind it.
    setAttribute(Qt::WA_OpaquePaintEvent, (style & csOpaque) != 0);
}

void TGraphicControl::Repaint() {
    if (!isVisible() || parentWidget() == nullptr) {
        surfaceStale_ = true;
        return;
    }
    PaintNow();
    if (deviceOverride_ == nullptr) {
        Present(rect());
    }
}

void TGraphicControl::PaintNow() {
    if (deviceOverride_ != nullptr) {
        ErrorReporting::Guard([this] { PaintTo(*deviceOverride_); });
        return;
    }
    RenderSurface();
}

void TGraphicControl::Invalidate() {
    surfaceStale_ = true;
    update();
    PaintLaterIfEmpty();
}

void TGraphicControl::PaintLaterIfEmpty() {
    if (paintQueued_ || !size().isEmpty() || (width_ > 0 && height_ > 0)) {
        return;
    }
    paintQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            paintQueued_ = false;
            // Sizing itself again is all this paint is for; a size that comes back
            // invalidates, and Qt paints the rest.
            if (surfaceStale_ && isVisible() && parentWidget() != nullptr) {
                PaintNow();
            }
        },
        Qt::QueuedConnection);
}

void TGraphicControl::PaintTo(DrawingDevice& device) {
    struct Unbind {
        TCanvas& canvas;
        DrawingDevice* previous;
        ~Unbind() { canvas.Bind(previous); }
    } unbind{canvas_, canvas_.Bound()};
    canvas_.Bind(&device);
    ++paintCount_;
    Paint();
}

void TGraphicControl::SettleSize() {
    // A paint that only measures: a control that sizes itself as it paints has its size
    // before the paint that counts.
    ImageDevice measure(nullptr, {}, palette());
    PaintTo(measure);
}

void TGraphicControl::PaintTo(QPainter& painter) {
    SettleSize();
    PainterDevice device(painter, palette());
    PaintTo(device);
}

QImage TGraphicControl::PaintToImage(qreal ratio) {
    SettleSize();
    const QRect part(0, 0, std::max(0, width_), std::max(0, height_));
    if (part.isEmpty()) {
        return {};
    }
    QImage image(ImageDevice::DeviceRectFor(part, ratio).size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    ImageDevice device(&image, QPoint(0, 0), palette());
    PaintTo(device);
    return image;
}

void TGraphicControl::SetDeviceOverride(DrawingDevice* device) {
    deviceOverride_ = device;
    // Bound for good, so drawing outside a paint reaches it as well.
    canvas_.Bind(device);
}

QRect TGraphicControl::VisiblePart() const {
    QRect part = rect();
    if (const QWidget* parent = parentWidget()) {
        part &= QRect(mapFromParent(QPoint(0, 0)), parent->size());
    } else {
        part &= QRect(0, 0, kLargestSurface, kLargestSurface);
    }
    return part;
}

void TGraphicControl::RenderSurface() {
    const QRect part = VisiblePart();
    // At a device pixel ratio above 1 the surface holds the device pixels, so texts are
    // rasterised at the screen's resolution instead of being scaled up.
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize = ImageDevice::DeviceRectFor(part, ratio).size();
    if (surface_.size() != deviceSize || surface_.devicePixelRatio() != ratio) {
        surface_ = part.isEmpty() ? QImage() : QImage(deviceSize, QImage::Format_RGB32);
        surface_.setDevicePixelRatio(ratio);
        surface_.fill(Qt::black);
    }
    surfacePart_ = part;
    surfaceStale_ = false;
    ImageDevice device(&surface_, part.topLeft(), palette());
    ErrorReporting::Guard([&] { PaintTo(device); });
}

bool TGraphicControl::event(QEvent* event) {
    if (event->type() == QEvent::DynamicPropertyChange) {
        // A form sets the stored font parts as dynamic properties, in their stored order.
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        ApplyFontPart(font_, name, property(name.constData()));
    }
    return QWidget::event(event);
}

void TGraphicControl::Present(const QRect& area) {
    const QRect shown = area & rect();
    if (shown.isEmpty() || !isVisible()) {
        return;
    }
    // Qt's synchronous repaint also paints whatever else of the window is due; a stale
    // surface stays due, so the invalidation it stands for is not lost.
    const bool stale = surfaceStale_;
    presenting_ = true;
    repaint(shown);
    presenting_ = false;
    if (stale) {
        surfaceStale_ = true;
        update();
    }
}

void TGraphicControl::paintEvent(QPaintEvent* event) {
    if (!presenting_ && (surfaceStale_ || surfacePart_ != VisiblePart() ||
                         surface_.devicePixelRatio() != devicePixelRatioF())) {
        RenderSurface();
    }
    const QRect area = event->rect() & surfacePart_;
    if (area.isEmpty() || surface_.isNull()) {
        return;
    }
    QPainter painter(this);
    const qreal ratio = surface_.devicePixelRatio();
    const QRect target = ImageDevice::DeviceRectFor(area, ratio);
    const QRect source =
        target.translated(-ImageDevice::DeviceRectFor(surfacePart_, ratio).topLeft());
    // Device pixel for device pixel: no scaling, whatever the ratio.
    painter.scale(1 / ratio, 1 / ratio);
    painter.drawImage(QRectF(target), surface_, QRectF(source));
}

std::unique_ptr<DrawingDevice> TGraphicControl::OpenCanvasDevice() {
    auto device = std::make_unique<ImageDevice>(&surface_, surfacePart_.topLeft(), palette());
    device->TrackDrawnArea(&canvasDrawn_);
    return device;
}

void TGraphicControl::CanvasDeviceClosed() {
    const QRect drawn = canvasDrawn_;
    canvasDrawn_ = QRect();
    Present(drawn);
}

void TGraphicControl::ClickAt(QPoint at) {
    const QPointF local(at);
    const QPointF global = mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(this, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(this, &release);
}

bool TGraphicControl::IsOurs(const QMouseEvent* event) const {
    // Outside a capture, a mouse message belongs to the control under the mouse.
    return captured_ || rect().contains(event->position().toPoint());
}

void TGraphicControl::DispatchPress(const QMouseEvent* event, TMouseButton button,
                                    TShiftState extra) {
    const TShiftState shift = ShiftStateOf(event) | extra;
    const std::int16_t x = Coordinate16(event->position().x());
    const std::int16_t y = Coordinate16(event->position().y());
    bool failed = true;
    ErrorReporting::Guard([&] {
        MouseDown(button, shift, x, y);
        failed = false;
    });
    if (failed && button == mbLeft) {
        // A press that failed is cancelled at once: the capture ends, and the control gets
        // a left release at (-1, -1) with no keys held, which calls MouseUp and not Click.
        // The real release that follows is routed as any release without capture.
        captured_ = false;
        clicked_ = false;
        ErrorReporting::Guard([this] { MouseUp(mbLeft, 0, -1, -1); });
    }
}

void TGraphicControl::mousePressEvent(QMouseEvent* event) {
    TMouseButton button;
    if (!ToMouseButton(event->button(), button) || !IsOurs(event)) {
        return;
    }
    if (button == mbLeft) {
        captured_ = (style_ & csCaptureMouse) != 0;
        clicked_ = (style_ & csClickEvents) != 0;
    }
    DispatchPress(event, button, 0);
}

void TGraphicControl::mouseDoubleClickEvent(QMouseEvent* event) {
    TMouseButton button;
    if (!ToMouseButton(event->button(), button) || !IsOurs(event)) {
        return;
    }
    if ((style_ & csDoubleClicks) == 0) {
        mousePressEvent(event);
        return;
    }
    // The second press of a double click: no click mark, so its release gives no Click.
    if (button == mbLeft) {
        captured_ = (style_ & csCaptureMouse) != 0;
        ErrorReporting::Guard([this] { DblClick(); });
    }
    DispatchPress(event, button, ssDouble);
}

void TGraphicControl::mouseReleaseEvent(QMouseEvent* event) {
    TMouseButton button;
    if (!ToMouseButton(event->button(), button) || !IsOurs(event)) {
        return;
    }
    const TShiftState shift = ShiftStateOf(event);
    const QPoint at = event->position().toPoint();
    const std::int16_t x = Coordinate16(event->position().x());
    const std::int16_t y = Coordinate16(event->position().y());
    if (button == mbLeft) {
        captured_ = false;
        if (clicked_) {
            clicked_ = false;
            if (at.x() >= 0 && at.x() < width_ && at.y() >= 0 && at.y() < height_) {
                ErrorReporting::Guard([this] { Click(); });
            }
        }
    }
    ErrorReporting::Guard([&] { MouseUp(button, shift, x, y); });
}
