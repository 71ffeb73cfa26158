#pragma once

#include <QPainter>
#include <memory>
#include <optional>
#include <vector>

#include "DrawingDevice.h"

class CachedFont;

// Draws with a QPainter on whatever it paints on: an image, an SVG generator, a PDF
// writer, a printer. Texts stay texts and lines stay lines, so vector output remains
// vector. Coordinates are the control's pixels, mapped through the painter's transform;
// text is measured as on screen, so the layout is the one the screen shows.
//
// A text's background is left out where it would not change a pixel wherever the output is
// shown at one or more pixels per control pixel (the SVG at its size or larger, a page at
// 72 dots per inch or more, a printer): where the paint's background fill, in the same
// opaque colour, lies under the text and a pixel around it, and nothing drawn since
// (lines, other colours, glyphs, each with a pixel around it) touches that area. Smaller,
// smoothing blends the background into pixels it shares with its neighbours, so a
// thumbnail may differ by a few levels there. A calendar's texts mostly stand on its
// background, and every rectangle left out is one fewer for SVG and PDF to write and a
// viewer to draw.
class PainterDevice : public DrawingDevice {
public:
    PainterDevice(QPainter& painter, const QPalette& palette);
    ~PainterDevice() override;
    PainterDevice(const PainterDevice&) = delete;
    PainterDevice& operator=(const PainterDevice&) = delete;

    void FillRect(const TRect& rect, TColor color) override;
    void TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                 std::optional<TColor> background) override;
    QSize TextExtent(const QString& text, const FontDescription& font) override;

protected:
    void DrawLine(TPoint from, TPoint to, const TPen& pen) override;

private:
    CachedFont& FontFor(const FontDescription& font);
    // Whether a fill in the colour sets every pixel it covers to exactly that colour.
    bool Replaces(const QColor& color) const;
    // Whether the rectangle, and a pixel around it, shows the background's colour alone.
    bool OnPlainBackground(const QRectF& rect, const QColor& color) const;
    void Filled(const QRectF& rect, const QColor& color);
    void DrawnOver(const QRectF& rect) { drawnOver_.push_back(rect); }

    QPainter& painter_;
    QPalette palette_;
    std::shared_ptr<CachedFont> font_;
    // The font last given to the painter, kept so that it is given again only when it
    // changes: SVG starts a new group at every change of the painter's state.
    std::shared_ptr<CachedFont> painterFont_;
    // The last opaque fill that covered the whole of the one before: the paint's
    // background.
    struct Background {
        QRectF Rect;
        QRgb Color;
    };
    std::optional<Background> background_;
    // What was drawn over the background since, in anything but its colour.
    std::vector<QRectF> drawnOver_;
};
