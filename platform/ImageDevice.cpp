#include "ImageDevice.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kDefaultPixelSize = 13;
constexpr int kLargestPixelSize = 2048;

}  // namespace

ImageDevice::ImageDevice(QImage* image, QPoint origin, const QPalette& palette)
    : image_(image != nullptr && !image->isNull() ? image : nullptr),
      origin_(origin),
      palette_(palette) {}

ImageDevice::~ImageDevice() = default;

int ImageDevice::PixelSizeFor(int height) {
    if (height == 0) {
        return kDefaultPixelSize;
    }
    const long magnitude = std::labs(static_cast<long>(height));
    return static_cast<int>(std::clamp<long>(magnitude, 1, kLargestPixelSize));
}

QPainter* ImageDevice::Painter() {
    if (image_ == nullptr) {
        return nullptr;
    }
    if (!painter_) {
        painter_.emplace(image_);
        painter_->translate(-origin_);
    }
    return &*painter_;
}

void ImageDevice::FillRect(const TRect& rect, TColor color) {
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) {
        return;
    }
    if (QPainter* painter = Painter()) {
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillRect(
            QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1)),
            ResolveColor(color, palette_));
    }
}

void ImageDevice::MoveTo(TPoint point) {
    position_ = point;
}

void ImageDevice::LineTo(TPoint point, const TPen& pen) {
    Segment(position_, point, pen);
    position_ = point;
}

void ImageDevice::Polyline(std::span<const TPoint> points, const TPen& pen) {
    for (size_t i = 1; i < points.size(); ++i) {
        Segment(points[i - 1], points[i], pen);
    }
}

void ImageDevice::FillPixels(const QRect& rect, const QColor& color, TPenMode mode) {
    QPainter* painter = Painter();
    painter->setCompositionMode(mode == pmXor ? QPainter::RasterOp_SourceXorDestination
                                              : QPainter::CompositionMode_Source);
    painter->fillRect(rect, color);
}

// Bresenham's line from `from` towards `to`, leaving out `to` itself; runs of pixels on
// one row are filled at once, so straight lines cost one fill.
void ImageDevice::Segment(TPoint from, TPoint to, const TPen& pen) {
    if (Painter() == nullptr || from == to) {
        return;
    }
    const QColor color = ResolveColor(pen.Color, palette_);
    if (from.Y == to.Y) {
        const int left = from.X < to.X ? from.X : to.X + 1;
        const int right = from.X < to.X ? to.X - 1 : from.X;
        FillPixels(QRect(QPoint(left, from.Y), QPoint(right, from.Y)), color, pen.Mode);
        return;
    }
    if (from.X == to.X) {
        const int top = from.Y < to.Y ? from.Y : to.Y + 1;
        const int bottom = from.Y < to.Y ? to.Y - 1 : from.Y;
        FillPixels(QRect(QPoint(from.X, top), QPoint(from.X, bottom)), color, pen.Mode);
        return;
    }
    const long dx = std::labs(static_cast<long>(to.X) - from.X);
    const long dy = -std::labs(static_cast<long>(to.Y) - from.Y);
    const int stepX = from.X < to.X ? 1 : -1;
    const int stepY = from.Y < to.Y ? 1 : -1;
    long error = dx + dy;
    int x = from.X;
    int y = from.Y;
    while (x != to.X || y != to.Y) {
        FillPixels(QRect(x, y, 1, 1), color, pen.Mode);
        const long doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += stepX;
        }
        if (doubled <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

const QFontMetrics& ImageDevice::Metrics(const FontDescription& font) {
    if (!cachedDescription_ || *cachedDescription_ != font) {
        cachedFont_ = QFont(font.Name);
        cachedFont_.setPixelSize(PixelSizeFor(font.Height));
        cachedFont_.setBold((font.Style & fsBold) != 0);
        cachedFont_.setItalic((font.Style & fsItalic) != 0);
        cachedFont_.setUnderline((font.Style & fsUnderline) != 0);
        cachedFont_.setStrikeOut((font.Style & fsStrikeOut) != 0);
        // The original draws crisp bitmap-like glyphs: every text pixel is exactly its colour.
        cachedFont_.setStyleStrategy(QFont::NoAntialias);
        cachedMetrics_.emplace(cachedFont_);
        cachedDescription_ = font;
    }
    return *cachedMetrics_;
}

QSize ImageDevice::TextExtent(const QString& text, const FontDescription& font) {
    const QFontMetrics& metrics = Metrics(font);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void ImageDevice::TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                          TColor background) {
    QPainter* painter = Painter();
    if (painter == nullptr) {
        return;
    }
    const QFontMetrics& metrics = Metrics(font);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(QRect(at.X, at.Y, metrics.horizontalAdvance(text), metrics.height()),
                      ResolveColor(background, palette_));
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setFont(cachedFont_);
    painter->setPen(ResolveColor(color, palette_));
    painter->drawText(QPoint(at.X, at.Y + metrics.ascent()), text);
}
