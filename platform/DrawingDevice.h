#pragma once

#include <QSize>
#include <QString>
#include <span>

#include "Colors.h"
#include "Geometry.h"
#include "Graphics.h"

// The drawing calls a canvas makes, in the control's own pixel coordinates.
// Lines follow the original system's rule: a segment's end point is not drawn.
class DrawingDevice {
public:
    virtual ~DrawingDevice() = default;

    virtual void FillRect(const TRect& rect, TColor color) = 0;
    virtual void MoveTo(TPoint point) = 0;
    virtual void LineTo(TPoint point, const TPen& pen) = 0;
    // Text with its top-left corner at the point, on an opaque background.
    virtual void TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                         TColor background) = 0;
    virtual void Polyline(std::span<const TPoint> points, const TPen& pen) = 0;
    // Width and height of the text; 0 by 0 when it cannot be measured.
    virtual QSize TextExtent(const QString& text, const FontDescription& font) = 0;
};
