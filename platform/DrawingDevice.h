#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <span>

#include "Colors.h"
#include "Geometry.h"
#include "Graphics.h"

// The drawing calls a canvas makes, in the control's own pixel coordinates.
// Lines follow the original system's rule: a segment's end point is not drawn.
//
// Where the pen stands, and how LineTo and Polyline become single lines, is the same for
// every device and kept here; a device draws only the single line (DrawLine).
class DrawingDevice {
public:
    virtual ~DrawingDevice() = default;

    virtual void FillRect(const TRect& rect, TColor color) = 0;
    // The pen goes to the point without drawing.
    virtual void MoveTo(TPoint point) { penPosition_ = point; }
    // A line from the pen to the point, where the pen then stands.
    virtual void LineTo(TPoint point, const TPen& pen) {
        DrawLine(penPosition_, point, pen);
        penPosition_ = point;
    }
    // Text with its top-left corner at the point, on an opaque background, or over what is
    // there without one.
    virtual void TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                         std::optional<TColor> background) = 0;
    // Bands of colour filling `box` from top to bottom, band i of n covering the rows from
    // Top + height * i / n up to the next band's, then text over them without a background.
    // A device may compose the two in one pass; this one fills and writes in turn.
    virtual void TextOutOnBands(const TRect& box, std::span<const TColor> bands, TPoint at,
                                const QString& text, const FontDescription& font, TColor color) {
        const int n = static_cast<int>(bands.size());
        for (int i = 0; i < n; ++i) {
            const int height = box.Bottom - box.Top;
            FillRect(
                {box.Left, box.Top + height * i / n, box.Right, box.Top + height * (i + 1) / n},
                bands[static_cast<size_t>(i)]);
        }
        TextOut(at, text, font, color, std::nullopt);
    }
    // A line from each point to the next. As in the original system, the pen stays where it
    // was.
    virtual void Polyline(std::span<const TPoint> points, const TPen& pen) {
        for (size_t i = 1; i < points.size(); ++i) {
            DrawLine(points[i - 1], points[i], pen);
        }
    }
    // Width and height of the text; 0 by 0 when it cannot be measured.
    virtual QSize TextExtent(const QString& text, const FontDescription& font) = 0;
    // Whether the text's glyphs stay inside `room`, given relative to the text's top-left
    // corner, wherever the text is drawn: tiny, italic or unusual fonts reach past their
    // extent. A device that draws no pixels says yes; one that cannot tell says no.
    virtual bool InkWithin(const QString& /*text*/, const FontDescription& /*font*/,
                           const QRect& /*room*/) {
        return true;
    }

    TPoint PenPosition() const { return penPosition_; }

protected:
    // One line from `from` towards `to`, `to` itself left out.
    virtual void DrawLine(TPoint from, TPoint to, const TPen& pen) = 0;

private:
    TPoint penPosition_;
};
