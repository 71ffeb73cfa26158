#pragma once

#include <map>
#include <vector>

#include "DrawingDevice.h"

// Records every drawing call and measures text with fixed metrics: each character is
// CharWidth wide and every text CharHeight high. Lets a layout be checked exactly.
class RecordingDevice : public DrawingDevice {
public:
    enum class Kind { FillRect, MoveTo, LineTo, TextOut, Polyline };

    struct Call {
        Kind What = Kind::FillRect;
        std::vector<TPoint> Points;  // MoveTo, LineTo: one; TextOut: the corner; Polyline: all
        TRect Rect;                  // FillRect
        QString Text;                // TextOut
        TColor Color = 0;            // fill, pen or text colour
        std::optional<TColor> Background;  // TextOut; none over what is there
        TPenMode Mode = pmCopy;            // LineTo, Polyline
        TPenStyle Style = psSolid;         // LineTo, Polyline
    };

    struct Line {
        TPoint From;
        TPoint To;
        TColor Color;
        friend bool operator==(const Line&, const Line&) = default;
    };

    RecordingDevice(int charWidth, int charHeight)
        : charWidth_(charWidth), charHeight_(charHeight) {}

    void FillRect(const TRect& rect, TColor color) override;
    void MoveTo(TPoint point) override;
    void LineTo(TPoint point, const TPen& pen) override;
    void TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                 std::optional<TColor> background) override;
    void Polyline(std::span<const TPoint> points, const TPen& pen) override;
    QSize TextExtent(const QString& text, const FontDescription& font) override;

    const std::vector<Call>& Calls() const { return calls_; }
    std::vector<Call> CallsOf(Kind kind) const;
    // Each LineTo with the position it started from.
    const std::vector<Line>& Lines() const { return lines_; }
    // The first text drawn that equals the given one, or nullptr.
    const Call* FindText(const QString& text) const;
    void Clear() {
        calls_.clear();
        lines_.clear();
    }
    // Gives this text its own width instead of the per-character one.
    void SetTextWidth(const QString& text, int width) { textWidths_[text] = width; }

protected:
    // Only LineTo's lines arrive here: a polyline is kept as the one call it was.
    void DrawLine(TPoint from, TPoint to, const TPen& pen) override;

private:
    int charWidth_;
    int charHeight_;
    std::map<QString, int> textWidths_;
    std::vector<Call> calls_;
    std::vector<Line> lines_;
};
