#include "PainterDevice.h"

#include <QFontMetrics>

#include "ImageDevice.h"

PainterDevice::PainterDevice(QPainter& painter, const QPalette& palette)
    : painter_(painter), palette_(palette) {}

void PainterDevice::FillRect(const TRect& rect, TColor color) {
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) {
        return;
    }
    painter_.fillRect(QRectF(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top),
                      ToQColor(color, palette_));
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
}

void PainterDevice::TextOut(TPoint at, const QString& text, const FontDescription& font,
                            TColor color, std::optional<TColor> background) {
    const QFont qtFont = ImageDevice::QtFont(font);
    const QFontMetrics metrics(qtFont);
    if (background) {
        painter_.fillRect(QRectF(at.X, at.Y, metrics.horizontalAdvance(text), metrics.height()),
                          ToQColor(*background, palette_));
    }
    painter_.setFont(qtFont);
    painter_.setPen(ToQColor(color, palette_));
    painter_.drawText(QPointF(at.X, at.Y + metrics.ascent()), text);
}

QSize PainterDevice::TextExtent(const QString& text, const FontDescription& font) {
    const QFontMetrics metrics(ImageDevice::QtFont(font));
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}
