/*
 * Draws through one of two routes: a device bound to the canvas, or one that the host opens for a
 * single call and closes again. WithDevice chooses the route, and each drawing method passes it
 * the canvas's current pen, brush, font and pen position.
 */
#include "Canvas.h"

// Returns a default Result when there is neither a bound device nor one from the host. TextExtent
// then gives an empty QSize, and InkWithin gives false.
template <typename Call>
auto TCanvas::WithDevice(Call&& call) {
    if (bound_ != nullptr) {
        return call(*bound_);
    }
    using Result = decltype(call(*bound_));
    std::unique_ptr<DrawingDevice> device = host_ != nullptr ? host_->OpenCanvasDevice() : nullptr;
    if (!device) {
        return Result();
    }
    struct Closer {
        CanvasHost* host;
        ~Closer() { host->CanvasDeviceClosed(); }
    };
    // Closes the device first, then tells the host, also when drawing throws.
    Closer closer{host_};
    // Declared after `closer`, so it is destroyed first.
    std::unique_ptr<DrawingDevice> open = std::move(device);
    return call(*open);
}

void TCanvas::FillRect(const TRect& rect) {
    WithDevice([&](DrawingDevice& device) { device.FillRect(rect, brush_.Color); });
}

void TCanvas::MoveTo(int x, int y) {
    // The position is kept even when no device opens, so a later LineTo still starts here.
    penPos_ = {x, y};
    WithDevice([&](DrawingDevice& device) { device.MoveTo(penPos_); });
}

void TCanvas::LineTo(int x, int y) {
    const TPoint from = penPos_;
    penPos_ = {x, y};
    // A bound device keeps the pen where the last MoveTo left it.
    if (bound_ != nullptr) {
        bound_->LineTo(penPos_, pen_);
        return;
    }
    WithDevice([&](DrawingDevice& device) {
        // A device opened just for this call does not know where the pen stands.
        device.MoveTo(from);
        device.LineTo(penPos_, pen_);
    });
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    WithDevice([&](DrawingDevice& device) {
        device.TextOut({x, y}, text, font_.Description(), font_.Color(),
                       brush_.Style == bsClear ? std::nullopt : std::optional(brush_.Color));
    });
}

void TCanvas::TextOutOnBands(int x, int y, const QString& text, const TRect& box,
                             std::span<const TColor> bands) {
    WithDevice([&](DrawingDevice& device) {
        device.TextOutOnBands(box, bands, {x, y}, text, font_.Description(), font_.Color());
    });
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    if (points.empty()) {
        return;
    }
    // A later LineTo continues from the last point.
    penPos_ = points.back();
    WithDevice([&](DrawingDevice& device) { device.Polyline(points, pen_); });
}

QSize TCanvas::TextExtent(const QString& text) {
    return WithDevice(
        [&](DrawingDevice& device) { return device.TextExtent(text, font_.Description()); });
}

bool TCanvas::InkWithin(const QString& text, const QRect& room) {
    return WithDevice(
        [&](DrawingDevice& device) { return device.InkWithin(text, font_.Description(), room); });
}

// Copies the font, pen, brush and pen position, then draws with the pen in pmCopy. The destructor
// restores all four, also when `paint` throws.
void TCanvas::PaintAside(const std::function<void()>& paint) {
    struct PutBack {
        TCanvas& canvas;
        TFont font;
        TPen pen;
        TBrush brush;
        TPoint penPos;
        ~PutBack() {
            canvas.font_.Assign(font);
            canvas.pen_ = pen;
            canvas.brush_ = brush;
            canvas.penPos_ = penPos;
        }
    } putBack{*this, {}, pen_, brush_, penPos_};
    putBack.font.Assign(font_);
    pen_.Mode = pmCopy;
    paint();
}
