#pragma once

#include <QPainter>

#include "DrawingDevice.h"

// Draws with a QPainter on whatever it paints on: an image, an SVG generator, a PDF
// writer, a printer. Texts stay texts and lines stay lines, so vector output remains
// vector. Coordinates are the control's pixels, mapped through the painter's transform;
// text is measured as on screen, so the layout is the one the screen shows.
class PainterDevice : public DrawingDevice {
public:
    PainterDevice(QPainter& painter, const QPalette& palette);

    void FillRect(const TRect& rect, TColor color) override;
    void TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                 std::optional<TColor> background) override;
    QSize TextExtent(const QString& text, const FontDescription& font) override;

protected:
    void DrawLine(TPoint from, TPoint to, const TPen& pen) override;

private:
    QPainter& painter_;
    QPalette palette_;
};
