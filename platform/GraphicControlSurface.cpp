// The retained surface: painting into it, showing it, and painting onto other devices.
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "ErrorReporting_p.h"
#include "GraphicControl_p.h"
#include "ImageDevice.h"
#include "PainterDevice.h"

namespace {

// Without a parent window to clip it, a control's surface is still bounded.
constexpr int kLargestSurface = 8192;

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

void TGraphicControlPrivate::PaintTo(DrawingDevice& device) {
    struct Unbind {
        TCanvas& canvas;
        DrawingDevice* previous;
        ~Unbind() { canvas.Bind(previous); }
    } unbind{Canvas, Canvas.Bound()};
    Canvas.Bind(&device);
    ++PaintsDone;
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

void TGraphicControlPrivate::RenderSurface() {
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
    SurfaceStale = false;
    ImageDevice device(&SurfaceImage, part.topLeft(), Control->palette());
    ErrorReporting::Guard([&] { PaintTo(device); });
}

void TGraphicControlPrivate::Present(const QRect& area) {
    const QRect shown = area & Control->rect();
    if (shown.isEmpty() || !Control->isVisible()) {
        return;
    }
    // Qt's synchronous repaint also paints whatever else of the window is due; a stale
    // surface stays due, so the invalidation it stands for is not lost.
    const bool stale = SurfaceStale;
    Presenting = true;
    Control->repaint(shown);
    Presenting = false;
    if (stale) {
        SurfaceStale = true;
        Control->update();
    }
}

bool TGraphicControlPrivate::DrawOnSurface(const std::function<void()>& draw) {
    if (SurfaceStale || DeviceOverride != nullptr || Canvas.Bound() != nullptr ||
        !Control->isVisible() || Control->parentWidget() == nullptr) {
        return false;
    }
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
    d_->PaintNow();
    if (d_->DeviceOverride == nullptr) {
        d_->Present(rect());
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
    if (!d_->Presenting && (d_->SurfaceStale || d_->SurfacePart != d_->VisiblePart() ||
                            d_->SurfaceImage.devicePixelRatio() != devicePixelRatioF())) {
        d_->RenderSurface();
    }
    const QRect area = event->rect() & d_->SurfacePart;
    if (area.isEmpty() || d_->SurfaceImage.isNull()) {
        return;
    }
    QPainter painter(this);
    const qreal ratio = d_->SurfaceImage.devicePixelRatio();
    const QRect target = ImageDevice::DeviceRectFor(area, ratio);
    const QRect source =
        target.translated(-ImageDevice::DeviceRectFor(d_->SurfacePart, ratio).topLeft());
    // Device pixel for device pixel: no scaling, whatever the ratio.
    painter.scale(1 / ratio, 1 / ratio);
    painter.drawImage(QRectF(target), d_->SurfaceImage, QRectF(source));
}
