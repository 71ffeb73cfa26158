/*
 * Records drawing calls for checks on a layout. Each override appends a Call in the order the
 * calls were made. LineTo also hands the point on to the base class, and DrawLine records the
 * resulting segment in a separate list. TextExtent answers from fixed metrics instead of a real
 * font.
 */
#include "RecordingDevice.h"

namespace {

// Only the kind is set; every other field keeps its default until the caller fills it.
RecordingDevice::Call MakeCall(RecordingDevice::Kind kind) {
    RecordingDevice::Call call;
    call.What = kind;
    return call;
}

}  // namespace

void RecordingDevice::FillRect(const TRect& rect, TColor color) {
    Call call = MakeCall(Kind::FillRect);
    call.Rect = rect;
    call.Color = color;
    calls_.push_back(std::move(call));
}

void RecordingDevice::MoveTo(TPoint point) {
    Call call = MakeCall(Kind::MoveTo);
    call.Points = {point};
    calls_.push_back(std::move(call));
    // Forwarded so that the base can track the position that a later LineTo starts from.
    DrawingDevice::MoveTo(point);
}

void RecordingDevice::LineTo(TPoint point, const TPen& pen) {
    Call call = MakeCall(Kind::LineTo);
    call.Points = {point};
    call.Color = pen.Color;
    call.Mode = pen.Mode;
    call.Style = pen.Style;
    calls_.push_back(std::move(call));
    // Forwarded so that the segment from the current position arrives at DrawLine and is recorded
    // in lines_.
    DrawingDevice::LineTo(point, pen);
}

void RecordingDevice::DrawLine(TPoint from, TPoint to, const TPen& pen) {
    // Keeps only the ends and colour; the mode and style stay on the LineTo call.
    lines_.push_back({from, to, pen.Color});
}

void RecordingDevice::TextOut(TPoint at, const QString& text, const FontDescription&, TColor color,
                              std::optional<TColor> background) {
    Call call = MakeCall(Kind::TextOut);
    call.Points = {at};
    call.Text = text;
    call.Color = color;
    call.Background = background;
    calls_.push_back(std::move(call));
}

// Not forwarded to the base, so a polyline adds nothing to lines_.
void RecordingDevice::Polyline(std::span<const TPoint> points, const TPen& pen) {
    Call call = MakeCall(Kind::Polyline);
    call.Points.assign(points.begin(), points.end());
    call.Color = pen.Color;
    call.Mode = pen.Mode;
    call.Style = pen.Style;
    calls_.push_back(std::move(call));
}

QSize RecordingDevice::TextExtent(const QString& text, const FontDescription&) {
    const auto fixed = textWidths_.find(text);
    // A width set with SetTextWidth wins; otherwise width is per character, for example 7 × 3 = 21
    // for "Mon" at charWidth 7. The height is always charHeight_.
    const int width =
        fixed != textWidths_.end() ? fixed->second : charWidth_ * static_cast<int>(text.size());
    return QSize(width, charHeight_);
}

std::vector<RecordingDevice::Call> RecordingDevice::CallsOf(Kind kind) const {
    std::vector<Call> found;
    for (const Call& call : calls_) {
        if (call.What == kind) {
            found.push_back(call);
        }
    }
    return found;
}

const RecordingDevice::Call* RecordingDevice::FindText(const QString& text) const {
    for (const Call& call : calls_) {
        if (call.What == Kind::TextOut && call.Text == text) {
            // Points into calls_, so any later recording or Clear can invalidate it.
            return &call;
        }
    }
    return nullptr;
}
