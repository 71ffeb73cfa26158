#include "PainterDevice.h"

#include <algorithm>
#include <cmath>

#include "ImageDevice.h"
#include "TextCache.h"

namespace {

// How far a fill's or a glyph's edge may spread when a viewer rasterises it: smoothing
// shades the device pixel across the edge, which at one or more device pixels per control
// pixel lies within a control pixel; a viewer's glyphs, hinted their own way, may differ
// from the measured outline by as much.
constexpr qreal kSpread = 1;

QRectF Spread(const QRectF& rect) {
    return rect.adjusted(-kSpread, -kSpread, kSpread, kSpread);
}

}  // namespace

PainterDevice::PainterDevice(QPainter& painter, const QPalette& palette)
    : painter_(painter), palette_(palette) {}

PainterDevice::~PainterDevice() = default;

void PainterDevice::FillRect(const TRect& rect, TColor color) {
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) {
        return;
    }
    const QRectF area(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
    const QColor fill = ToQColor(color, palette_);
    painter_.fillRect(area, fill);
    Filled(area, fill);
}

// A one-pixel line through the middle of the pixels it covers, from the first pixel's
// edge up to the end point, which is left out as on screen. Exclusive-or has no meaning
// on paper: such a line is drawn plainly.
void PainterDevice::DrawLine(TPoint from, TPoint to, const TPen& pen) {
    if (from == to) {
        return;
    }
    const QPointF start(from.X + 0.5, from.Y + 0.5);
    const QPointF end(to.X + 0.5, to.Y + 0.5);
    const QPointF step = end - start;
    const qreal length = std::max(std::abs(step.x()), std::abs(step.y()));
    // Half a pixel back from the first pixel's centre, half a pixel short of the end's.
    const QPointF half = step / (2 * length);
    QPen line(ToQColor(pen.Color, palette_), 1.0);
    line.setCapStyle(Qt::FlatCap);
    if (pen.Style == psDot) {
        line.setStyle(Qt::DotLine);
    }
    painter_.setPen(line);
    painter_.drawLine(QLineF(start - half, end - half));
    // The pixels the line covers, whatever its colour.
    DrawnOver(QRectF(QPointF(std::min(from.X, to.X), std::min(from.Y, to.Y)),
                     QPointF(std::max(from.X, to.X) + 1, std::max(from.Y, to.Y) + 1)));
}

void PainterDevice::TextOut(TPoint at, const QString& text, const FontDescription& font,
                            TColor color, std::optional<TColor> background) {
    CachedFont& entry = FontFor(font);
    ShapedText& shaped = entry.Shaped(text);
    if (background) {
        const QRectF box(at.X, at.Y, shaped.Width, entry.Height);
        const QColor paper = ToQColor(*background, palette_);
        if (!OnPlainBackground(box, paper)) {
            painter_.fillRect(box, paper);
            Filled(box, paper);
        }
    }
    if (painterFont_ != font_) {
        painter_.setFont(entry.Font);
        painterFont_ = font_;
    }
    painter_.setPen(ToQColor(color, palette_));
    painter_.drawText(QPointF(at.X, at.Y + entry.Ascent), text);
    DrawnOver(Spread(QRectF(entry.OutlineOf(text, shaped).translated(at.X, at.Y))));
}

QSize PainterDevice::TextExtent(const QString& text, const FontDescription& font) {
    CachedFont& entry = FontFor(font);
    return QSize(entry.Shaped(text).Width, entry.Height);
}

CachedFont& PainterDevice::FontFor(const FontDescription& font) {
    // Made once for the process and shared with the image devices, which measure and
    // draw with the same Qt font: the layout stays the screen's.
    if (!font_ || !font_->Matches(font, 1)) {
        font_ = ImageDevice::KeptFont(font, 1);
    }
    return *font_;
}

bool PainterDevice::Replaces(const QColor& color) const {
    return color.alpha() == 255 && painter_.opacity() == 1 &&
           painter_.compositionMode() == QPainter::CompositionMode_SourceOver;
}

bool PainterDevice::OnPlainBackground(const QRectF& rect, const QColor& color) const {
    if (!background_ || background_->Color != color.rgba() || !Replaces(color)) {
        return false;
    }
    const QRectF around = Spread(rect);
    return background_->Rect.contains(around) &&
           std::none_of(drawnOver_.begin(), drawnOver_.end(),
                        [&](const QRectF& drawn) { return drawn.intersects(around); });
}

void PainterDevice::Filled(const QRectF& rect, const QColor& color) {
    if (!Replaces(color)) {
        DrawnOver(rect);
    } else if (!background_ || rect.contains(background_->Rect)) {
        background_ = Background{rect, color.rgba()};
        drawnOver_.clear();
    } else if (color.rgba() != background_->Color) {
        DrawnOver(rect);
    }
}
