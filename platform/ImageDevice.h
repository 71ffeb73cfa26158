#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "DrawingDevice.h"

class CachedFont;

// Draws on a Qt image that shows the part of a control starting at `origin` (in the
// control's coordinates). With a null image it only measures text.
//
// The image may have a device pixel ratio r: the control's pixel x then covers the
// device pixels from round(x * r) up to round((x + 1) * r), so fills land on whole device
// pixels and neighbouring fills meet. At a fractional ratio that span is floor(r) or
// ceil(r) pixels wide, which would make lines uneven; so a line is LineThickness(r) device
// pixels thick across it, from the device edge of its control pixel, and along it covers
// its control pixels' spans as a fill does. A line thus covers its control pixel whatever
// the span, reaching a device pixel into the next one where the span is narrower: fills on
// either side meet it without a gap. The segments of a polyline never share a device pixel,
// so an exclusive-or outline inverts each pixel once and drawing it twice restores every
// one. Texts are rasterised at the device resolution; they are measured in the control's
// pixels, so the layout does not depend on the ratio.
//
// Texts are drawn from the process's TextCache: the runs of pixels a text's glyphs cover,
// or its box composed in the colours asked for, written straight into the image. The
// result is the pixels QPainter::drawText gives, which remains the path for whatever the
// cache does not cover (huge fonts, unusual image formats, translucent colours).
class ImageDevice : public DrawingDevice {
public:
    ImageDevice(QImage* image, QPoint origin, const QPalette& palette);
    // Where the image's top-left pixel is a device pixel of the control (its pixel (0, 0)
    // starting at device pixel (0, 0)), not the edge of a control pixel: an image that
    // views part of a window's own image at a fractional ratio.
    struct DeviceOrigin {
        explicit DeviceOrigin(QPoint pixel) : Pixel(pixel) {}
        QPoint Pixel;
    };
    ImageDevice(QImage* image, DeviceOrigin origin, const QPalette& palette);
    ~ImageDevice() override;
    ImageDevice(const ImageDevice&) = delete;
    ImageDevice& operator=(const ImageDevice&) = delete;

    void FillRect(const TRect& rect, TColor color) override;
    void TextOutOnBands(const TRect& box, std::span<const TColor> bands, TPoint at,
                        const QString& text, const FontDescription& font, TColor color) override;
    void TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                 std::optional<TColor> background) override;
    QSize TextExtent(const QString& text, const FontDescription& font) override;
    bool InkWithin(const QString& text, const FontDescription& font, const QRect& room) override;

    // From now on every pixel drawn is added to the rectangle (in control coordinates), so
    // whoever shows the image can copy only what changed.
    void TrackDrawnArea(QRect* area) { drawn_ = area; }

    // The device pixels that a rectangle of the control's pixels covers at a ratio.
    static QRect DeviceRectFor(const QRect& rect, qreal ratio);
    // How many device pixels thick a line is at a ratio: the widest span a control pixel
    // covers, and at least 1.
    static int LineThickness(qreal ratio);

    // The pixel size Qt is asked for: the character height, a default for 0, and a
    // bound that keeps glyph rendering affordable for absurd sizes.
    static int PixelSizeFor(int height);
    // The Qt font that draws and measures a font description.
    static QFont QtFont(const FontDescription& font);
    // The process's font for the description at the ratio, from the TextCache, made and
    // kept there when it has none.
    static std::shared_ptr<CachedFont> KeptFont(const FontDescription& font, qreal ratio);

protected:
    void DrawLine(TPoint from, TPoint to, const TPen& pen) override;

private:
    // Paints in device pixels, on the image's own pixels.
    QPainter* Painter();
    // The device pixel edge of a coordinate of the control, relative to the image.
    int DeviceX(int x) const;
    int DeviceY(int y) const;
    // The device pixels of the control's pixels from (left, top) up to (right, bottom).
    QRect DeviceRect(int left, int top, int right, int bottom) const;
    // Fills the device pixels of the control's pixels from (left, top) to (right, bottom).
    void FillPixels(int left, int top, int right, int bottom, const QColor& color, TPenMode mode);
    // Line pixels from (left, top) to (right, bottom), one row of them when the line runs
    // across, one column when it runs down: the line's thickness across it.
    void LinePixels(int left, int top, int right, int bottom, bool runsAcross, const QColor& color,
                    TPenMode mode);
    // Fills device pixels, `touched` being the control's pixels they lie in.
    void FillDevice(const QRect& rect, const QRect& touched, const QColor& color, TPenMode mode);
    CachedFont& FontFor(const FontDescription& font);
    bool CanWritePixels() const;
    // Whether the device rectangle lies wholly on the image.
    bool OnImage(const QRect& rect) const;
    // Device pixels, clipped to the image: each row's span handed to the change.
    template <typename Change>
    void ForEachRow(const QRect& rect, Change change);
    void WriteRect(const QRect& rect, QRgb pixel);
    void XorRect(const QRect& rect, QRgb pixel);
    // The colour as an opaque or translucent ARGB pixel.
    QRgb Resolve(TColor color);
    void Touch(const QRect& rect) {
        if (drawn_ != nullptr) {
            *drawn_ |= rect;
        }
    }

    QImage* image_;
    // A view of the image's pixels without its ratio, for QPainter in device pixels.
    QImage deviceView_;
    qreal ratio_ = 1;
    int lineThickness_ = 1;
    // How many control pixels past its own a line's thickness may reach.
    int lineReach_ = 1;
    QPoint deviceOrigin_;
    QRect* drawn_ = nullptr;
    QPalette palette_;
    std::optional<QPainter> painter_;
    std::shared_ptr<CachedFont> font_;
    uchar* bits_ = nullptr;
    qsizetype bytesPerLine_ = 0;
    QSize imageSize_;
    bool writable_ = false;
    struct ResolvedColor {
        bool Known = false;
        TColor Color = 0;
        QRgb Pixel = 0;
    };
    // The texts, background and lines of a paint, and the marks of a planner.
    std::array<ResolvedColor, 16> resolved_;
    // Where each colour was last found among them, by a hash of the colour: a striped day
    // asks for five colours in turn, which a scan from the front meets late.
    std::array<std::uint8_t, 64> foundAt_{};
};
