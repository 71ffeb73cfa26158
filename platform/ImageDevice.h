#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <optional>

#include "DrawingDevice.h"

// Draws on a Qt image that shows the part of a control starting at `origin` (in the
// control's coordinates). With a null image it only measures text.
class ImageDevice : public DrawingDevice {
public:
    ImageDevice(QImage* image, QPoint origin, const QPalette& palette);
    ~ImageDevice() override;
    ImageDevice(const ImageDevice&) = delete;
    ImageDevice& operator=(const ImageDevice&) = delete;

    void FillRect(const TRect& rect, TColor color) override;
    void MoveTo(TPoint point) override;
    void LineTo(TPoint point, const TPen& pen) override;
    void TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                 TColor background) override;
    void Polyline(std::span<const TPoint> points, const TPen& pen) override;
    QSize TextExtent(const QString& text, const FontDescription& font) override;

    // The pixel size Qt is asked for: the character height, a default for 0, and a
    // bound that keeps glyph rendering affordable for absurd sizes.
    static int PixelSizeFor(int height);

private:
    QPainter* Painter();
    void Segment(TPoint from, TPoint to, const TPen& pen);
    void FillPixels(const QRect& rect, const QColor& color, TPenMode mode);
    const QFontMetrics& Metrics(const FontDescription& font);

    QImage* image_;
    QPoint origin_;
    QPalette palette_;
    std::optional<QPainter> painter_;
    TPoint position_;
    std::optional<FontDescription> cachedDescription_;
    QFont cachedFont_;
    std::optional<QFontMetrics> cachedMetrics_;
};
