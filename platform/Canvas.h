#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <span>

#include "DrawingDevice.h"
#include "Graphics.h"

// Whoever owns a canvas and provides its drawing surface when the canvas is used
// outside a paint.
class CanvasHost {
public:
    virtual ~CanvasHost() = default;
    // A device on the current surface; it may only measure when there is none yet.
    virtual std::unique_ptr<DrawingDevice> OpenCanvasDevice() = 0;
    // The device opened above is gone; what it drew should reach the screen.
    virtual void CanvasDeviceClosed() = 0;
};

namespace yearcal {

// The drawing surface of a control with its font, pen and brush. Each call hands the
// current state to a device: the one bound for a paint, or else one its host opens.
class TCanvas {
public:
    explicit TCanvas(CanvasHost* host = nullptr) : host_(host) {}

    TFont& Font() { return font_; }
    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TPoint PenPos() const { return penPos_; }

    void FillRect(const TRect& rect);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void TextOut(int x, int y, const QString& text);
    // Text in the font's colour over horizontal bands of colour that fill `box`, top first.
    void TextOutOnBands(int x, int y, const QString& text, const TRect& box,
                        std::span<const TColor> bands);
    void Polyline(std::span<const TPoint> points);
    QSize TextExtent(const QString& text);
    // Whether the text's glyphs stay inside the room (DrawingDevice::InkWithin).
    bool InkWithin(const QString& text, const QRect& room);

    // Runs a paint that a drawing outside a paint needs first: the drawing's font, pen,
    // brush and pen position are put back after it, and the paint finds the pen copying.
    void PaintAside(const std::function<void()>& paint);

    // While bound, every call goes to this device (nullptr unbinds).
    void Bind(DrawingDevice* device) { bound_ = device; }
    DrawingDevice* Bound() const { return bound_; }

private:
    template <typename Call>
    auto WithDevice(Call&& call);

    CanvasHost* host_;
    DrawingDevice* bound_ = nullptr;
    TFont font_;
    TPen pen_;
    TBrush brush_;
    TPoint penPos_;
};

}  // namespace yearcal

using yearcal::TCanvas;
