// The picture of a control: painted straight into the window where it can be, else into a
// retained surface that is copied there; drawing outside a paint, and painting onto other
// devices.
#include <QBackingStore>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "ErrorReporting_p.h"
#include "GraphicControl_p.h"
#include "ImageDevice.h"
#include "PainterDevice.h"

namespace {

// Without a parent window to clip it, a control's surface is still bounded.
constexpr int kLargestSurface = 8192;

// Formats whose opaque pixels are the image device's own 32-bit values.
bool TakesPlainPixels(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// The device pixel where a painter puts the control's pixel (0, 0), where it draws in
// whole device pixels at the ratio with nothing else but a move.
std::optional<QPoint> WholePixelOffset(const QTransform& transform, qreal ratio) {
    if (transform.type() > QTransform::TxScale || transform.m11() != ratio ||
        transform.m22() != ratio) {
        return std::nullopt;
    }
    const qreal dx = transform.dx();
    const qreal dy = transform.dy();
    if (dx != std::round(dx) || dy != std::round(dy) || std::abs(dx) > kLargestSurface * ratio ||
        std::abs(dy) > kLargestSurface * ratio) {
        return std::nullopt;
    }
    return QPoint(static_cast<int>(dx), static_cast<int>(dy));
}

}  // namespace

namespace yearcal {

void TGraphicControlPrivate::PaintNow() {
    if (DeviceOverride != nullptr) {
        ErrorReporting::Guard([this] { PaintTo(*DeviceOverride); });
        return;
    }
    RenderSurface();
}

void TGraphicControlPrivate::PaintLaterIfEmpty() {
    if (PaintQueued || !Control->size().isEmpty() || (Width > 0 && Height > 0)) {
        return;
    }
    PaintQueued = true;
    QMetaObject::invokeMethod(
        Control,
        [this] {
            PaintQueued = false;
            // Sizing itself again is all this paint is for; a size that comes back
            // invalidates, and Qt paints the rest.
            if (SurfaceStale && Control->isVisible() && Control->parentWidget() != nullptr) {
                PaintNow();
            }
        },
        Qt::QueuedConnection);
}

void TGraphicControlPrivate::PaintTo(DrawingDevice& device, bool newPicture) {
    struct Unbind {
        TCanvas& canvas;
        DrawingDevice* previous;
        ~Unbind() { canvas.Bind(previous); }
    } unbind{Canvas, Canvas.Bound()};
    Canvas.Bind(&device);
    PaintsDone += newPicture ? 1 : 0;
    Control->Paint();
}

void TGraphicControlPrivate::SettleSize() {
    // A paint that only measures: a control that sizes itself as it paints has its size
    // before the paint that counts.
    ImageDevice measure(nullptr, {}, Control->palette());
    PaintTo(measure);
}

void TGraphicControlPrivate::SetDeviceOverride(DrawingDevice* device) {
    DeviceOverride = device;
    // Bound for good, so drawing outside a paint reaches it as well.
    Canvas.Bind(device);
}

QRect TGraphicControlPrivate::VisiblePart() const {
    QRect part = Control->rect();
    if (const QWidget* parent = Control->parentWidget()) {
        part &= QRect(Control->mapFromParent(QPoint(0, 0)), parent->size());
    } else {
        part &= QRect(0, 0, kLargestSurface, kLargestSurface);
    }
    return part;
}

void TGraphicControlPrivate::RenderSurface(bool newPicture) {
    const QRect part = VisiblePart();
    // At a device pixel ratio above 1 the surface holds the device pixels, so texts are
    // rasterised at the screen's resolution instead of being scaled up.
    const qreal ratio = Control->devicePixelRatioF();
    const QSize deviceSize = ImageDevice::DeviceRectFor(part, ratio).size();
    if (SurfaceImage.size() != deviceSize || SurfaceImage.devicePixelRatio() != ratio) {
        SurfaceImage = part.isEmpty() ? QImage() : QImage(deviceSize, QImage::Format_RGB32);
        SurfaceImage.setDevicePixelRatio(ratio);
        SurfaceImage.fill(Qt::black);
    }
    SurfacePart = part;
    SurfaceRatio = ratio;
    ShownDirectly = false;
    SurfaceStale = false;
    MovedSincePaint = false;
    ImageDevice device(&SurfaceImage, part.topLeft(), Control->palette());
    ErrorReporting::Guard([&] { PaintTo(device, newPicture); });
}

bool TGraphicControlPrivate::PaintDue() const {
    return SurfaceStale || SurfacePart != VisiblePart() ||
           SurfaceRatio != Control->devicePixelRatioF();
}

bool TGraphicControlPrivate::PaintStraightToWindow(QPainter& painter, const QPaintEvent& event,
                                                   bool newPicture) {
    // Only a control that paints every pixel itself leaves nothing of the window showing
    // through, as the black of a fresh surface would not.
    QPaintEngine* engine = painter.paintEngine();
    if ((Style & csOpaque) == 0 || engine == nullptr || engine->type() != QPaintEngine::Raster) {
        return false;
    }
    // Only the window's own image: a picture rendered elsewhere (QWidget::render) is not
    // what the window shows.
    QPaintDevice* target = engine->paintDevice();
    QBackingStore* store = Control->backingStore();
    if (target == nullptr || target->devType() != QInternal::Image || store == nullptr ||
        target != store->paintDevice()) {
        return false;
    }
    auto& window = *static_cast<QImage*>(target);
    const qreal ratio = Control->devicePixelRatioF();
    const std::optional<QPoint> offset = WholePixelOffset(painter.deviceTransform(), ratio);
    // A window image shared with a copy would be copied by writing to it, away from where
    // the painter writes.
    if (!offset || !TakesPlainPixels(window.format()) || window.devicePixelRatio() != ratio ||
        !window.isDetached()) {
        return false;
    }
    const QRect part = VisiblePart();
    QRegion region = QRegion(ImageDevice::DeviceRectFor(event.rect() & part, ratio));
    // Qt clips the painter to what of the window is the control's to paint: where the
    // event asks and no widget above covers it.
    if (!engine->systemClip().isEmpty()) {
        region &= engine->systemClip().translated(-*offset);
    }
    const QRect area = region.boundingRect().translated(*offset) & window.rect();
    if (region.rectCount() != 1 || area.isEmpty()) {
        return false;
    }
    QImage view(window.bits() + area.y() * window.bytesPerLine() + area.x() * 4, area.width(),
                area.height(), window.bytesPerLine(), window.format());
    view.setDevicePixelRatio(ratio);
    SurfaceImage = QImage();
    SurfacePart = part;
    SurfaceRatio = ratio;
    ShownDirectly = true;
    SurfaceStale = false;
    // Only a paint of all of the visible part makes the window's pixels all the paint's.
    MovedSincePaint =
        MovedSincePaint && area != ImageDevice::DeviceRectFor(part, ratio).translated(*offset);
    ImageDevice device(&view, ImageDevice::DeviceOrigin{area.topLeft() - *offset},
                       Control->palette());
    ErrorReporting::Guard([&] { PaintTo(device, newPicture); });
    return true;
}

void TGraphicControlPrivate::KeepSurface() {
    if (!ShownDirectly || !Control->isVisible() || Control->parentWidget() == nullptr) {
        return;
    }
    // Drawing between paints goes over the picture as the last paint left it, which the
    // window holds: unless a paint is due, Qt has moved the control since (its pixels may
    // be scrolled in part, or not painted yet), or another widget lies over it.
    if (!PaintDue() && !MovedSincePaint && Uncovered()) {
        QImage shown = Surface();
        if (!shown.isNull()) {
            SurfaceImage = std::move(shown);
            ShownDirectly = false;
            return;
        }
    }
    // Else painted anew, in the middle of a drawing maybe, whose pen it must not draw with.
    // A paint due stays due: it wipes what is drawn meanwhile, as it always has.
    const bool due = PaintDue();
    Canvas.PaintAside([this] { RenderSurface(false); });
    SurfaceStale = SurfaceStale || due;
}

bool TGraphicControlPrivate::Uncovered() const {
    // Widgets later among their parent's children are drawn over the earlier ones.
    const QWidget* widget = Control;
    QRect area = Control->rect();
    while (!widget->isWindow() && widget->parentWidget() != nullptr) {
        const QWidget* parent = widget->parentWidget();
        area = area.translated(widget->pos()) & parent->rect();
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(widget) + 1; i < siblings.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
            if (sibling != nullptr && !sibling->isWindow() && sibling->isVisible() &&
                sibling->geometry().intersects(area)) {
                return false;
            }
        }
        widget = parent;
    }
    return true;
}

QImage TGraphicControlPrivate::Surface() const {
    if (!ShownDirectly) {
        return SurfaceImage;
    }
    // Hidden, it shows nothing; what the window shows there is another widget's.
    if (!Control->isVisible()) {
        return {};
    }
    QBackingStore* store = Control->backingStore();
    QPaintDevice* device = store != nullptr ? store->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) {
        return {};
    }
    const QPoint at = Control->mapTo(Control->window(), QPoint(0, 0));
    const QRect part = ImageDevice::DeviceRectFor(SurfacePart, SurfaceRatio)
                           .translated(static_cast<int>(std::lround(at.x() * SurfaceRatio)),
                                       static_cast<int>(std::lround(at.y() * SurfaceRatio)));
    QImage shown =
        static_cast<const QImage*>(device)->copy(part).convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(SurfaceRatio);
    return shown;
}

void TGraphicControlPrivate::Present(const QRect& area) {
    const QRect shown = area & Control->rect();
    if (shown.isEmpty() || !Control->isVisible()) {
        return;
    }
    // Qt's synchronous repaint also paints whatever else of the window is due; a stale
    // surface stays due, so the invalidation it stands for is not lost.
    const bool stale = SurfaceStale;
    const bool due = PaintDue();
    Presenting = true;
    Control->repaint(shown);
    Presenting = false;
    if (stale) {
        SurfaceStale = true;
    }
    // That repaint took whatever of the control Qt had due, moved into view say; a paint
    // of it is still due.
    if (due) {
        Control->update();
    }
}

bool TGraphicControlPrivate::DrawOnSurface(const std::function<void()>& draw) {
    if (SurfaceStale || DeviceOverride != nullptr || Canvas.Bound() != nullptr ||
        !Control->isVisible() || Control->parentWidget() == nullptr) {
        return false;
    }
    KeepSurface();
    {
        const std::unique_ptr<DrawingDevice> device = OpenCanvasDevice();
        struct Unbind {
            TCanvas& canvas;
            ~Unbind() { canvas.Bind(nullptr); }
        } unbind{Canvas};
        Canvas.Bind(device.get());
        draw();
    }
    CanvasDeviceClosed();
    return true;
}

std::unique_ptr<DrawingDevice> TGraphicControlPrivate::OpenCanvasDevice() {
    KeepSurface();
    auto device =
        std::make_unique<ImageDevice>(&SurfaceImage, SurfacePart.topLeft(), Control->palette());
    device->TrackDrawnArea(&CanvasDrawn);
    return device;
}

void TGraphicControlPrivate::CanvasDeviceClosed() {
    const QRect drawn = CanvasDrawn;
    CanvasDrawn = QRect();
    Present(drawn);
}

}  // namespace yearcal

void TGraphicControl::Repaint() {
    if (!isVisible() || parentWidget() == nullptr) {
        d_->SurfaceStale = true;
        return;
    }
    if (d_->DeviceOverride != nullptr) {
        d_->PaintNow();
        return;
    }
    // Qt's synchronous repaint paints the picture where it goes; where Qt paints nothing
    // (the window not on the screen yet), the surface gets it all the same.
    d_->SurfaceStale = true;
    d_->RepaintFrom = d_->PaintsDone;
    repaint();
    const bool painted = d_->PaintsDone != d_->RepaintFrom;
    d_->RepaintFrom.reset();
    if (!painted) {
        d_->RenderSurface();
    } else if (d_->SurfaceStale) {
        // The paint invalidated the picture (it sized the control): Qt paints it again
        // later, not within this repaint.
        update();
    }
}

void TGraphicControl::Invalidate() {
    d_->SurfaceStale = true;
    update();
    d_->PaintLaterIfEmpty();
}

void TGraphicControl::PaintTo(QPainter& painter) {
    d_->SettleSize();
    PainterDevice device(painter, palette());
    d_->PaintTo(device);
}

QImage TGraphicControl::PaintToImage(qreal ratio) {
    d_->SettleSize();
    const QRect part(0, 0, std::max(0, d_->Width), std::max(0, d_->Height));
    if (part.isEmpty()) {
        return {};
    }
    QImage image(ImageDevice::DeviceRectFor(part, ratio).size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    ImageDevice device(&image, QPoint(0, 0), palette());
    d_->PaintTo(device);
    return image;
}

bool TGraphicControl::event(QEvent* event) {
    if (event->type() == QEvent::DynamicPropertyChange) {
        // A form sets the stored font parts as dynamic properties, in their stored order.
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        ApplyFontPart(d_->Font, name, property(name.constData()));
    }
    return QWidget::event(event);
}

void TGraphicControl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!d_->Presenting) {
        // Within a repaint that has painted, Qt may come again, for what that paint
        // invalidated (the control sized anew) or for more of the window: the picture is
        // shown as it stands, and what is due waits until Qt paints on its own.
        const bool repainted = d_->RepaintFrom && d_->PaintsDone != *d_->RepaintFrom;
        // A picture that is not due is drawn again only where no copy of it is kept.
        const bool due = d_->PaintDue() && !repainted;
        if (due || d_->ShownDirectly) {
            const bool stale = d_->SurfaceStale;
            const bool straight = d_->PaintStraightToWindow(painter, *event, due);
            if (!straight) {
                d_->RenderSurface(due);
            }
            if (repainted) {
                d_->SurfaceStale = stale;
            }
            if (straight) {
                return;
            }
        }
    }
    const QRect area = event->rect() & d_->SurfacePart;
    if (area.isEmpty() || d_->SurfaceImage.isNull()) {
        return;
    }
    const qreal ratio = d_->SurfaceImage.devicePixelRatio();
    const QRect target = ImageDevice::DeviceRectFor(area, ratio);
    const QRect source =
        target.translated(-ImageDevice::DeviceRectFor(d_->SurfacePart, ratio).topLeft());
    // Device pixel for device pixel: no scaling, whatever the ratio.
    painter.scale(1 / ratio, 1 / ratio);
    painter.drawImage(QRectF(target), d_->SurfaceImage, QRectF(source));
}
