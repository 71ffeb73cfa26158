#pragma once

#include <QImage>
#include <QPalette>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "DrawingDevice.h"
#include "ImageDevice.h"
#include "YearCal_p.h"

// What the paint benchmarks share: the paint into an image like the retained surface, a
// record of every drawing call a paint makes, and a pixel comparison.

// An image of the retained surface's size, format and ratio, in a colour no paint uses, so
// that a pixel nobody wrote shows in a comparison.
inline QImage BlankLikeSurface(const TVkYearCal& calendar) {
    const QImage& surface = ControlPrivate(calendar).Surface();
    QImage image(surface.size(), surface.format());
    image.setDevicePixelRatio(surface.devicePixelRatio());
    image.fill(QColor(1, 2, 3));
    return image;
}

// The calendar's Paint into the image, as the retained surface gets it: the surface's part
// of the control, through the real drawing device, no copy to the screen.
inline void PaintInto(TVkYearCal& calendar, QImage& image) {
    ImageDevice device(&image, ControlPrivate(calendar).SurfaceOrigin(), calendar.palette());
    ControlPrivate(calendar).PaintTo(device);
}

// Pixels whose 32-bit values differ; images of different sizes differ everywhere.
inline std::int64_t CountDifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format() || a.depth() != 32) {
        return static_cast<std::int64_t>(std::max(a.width(), b.width())) *
               std::max(a.height(), b.height());
    }
    std::int64_t count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            count += rowA[x] != rowB[x];
        }
    }
    return count;
}

// Every call of a paint, in order, in the control's pixels. Texts are measured by the real
// drawing device, so the paint lays itself out exactly as it does on the surface, and each
// text keeps the box its background covers.
class DrawingLog : public DrawingDevice {
public:
    enum class Kind { Fill, Line, Text };
    struct Call {
        Kind What = Kind::Fill;
        TRect Rect;       // a fill's rectangle
        TPoint From, To;  // a line, To left out
        TPen Pen;         // a line's pen
        TPoint At;        // a text's top-left corner
        QString String;   // and the rest of a text
        FontDescription Font;
        TColor Color = 0;  // a fill's or a text's colour
        std::optional<TColor> Background;
        QSize Extent;
    };

    void FillRect(const TRect& rect, TColor color) override {
        Call call;
        call.What = Kind::Fill;
        call.Rect = rect;
        call.Color = color;
        calls.push_back(call);
    }
    void TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                 std::optional<TColor> background) override {
        Call call;
        call.What = Kind::Text;
        call.At = at;
        call.String = text;
        call.Font = font;
        call.Color = color;
        call.Background = background;
        call.Extent = measurer_.TextExtent(text, font);
        calls.push_back(call);
    }
    QSize TextExtent(const QString& text, const FontDescription& font) override {
        return measurer_.TextExtent(text, font);
    }

    size_t Count(Kind kind) const {
        size_t count = 0;
        for (const Call& call : calls) {
            count += call.What == kind;
        }
        return count;
    }

    std::vector<Call> calls;

protected:
    // Lines and polylines arrive here one line at a time.
    void DrawLine(TPoint from, TPoint to, const TPen& pen) override {
        Call call;
        call.What = Kind::Line;
        call.From = from;
        call.To = to;
        call.Pen = pen;
        calls.push_back(call);
    }

private:
    ImageDevice measurer_{nullptr, QPoint(), QPalette()};
};
