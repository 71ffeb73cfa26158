#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Canvas.h"
#include "GraphicControl.h"

class QMouseEvent;
class QPaintEvent;
class QPainter;

enum TControlStyleFlag : std::uint16_t {
    csCaptureMouse = 1 << 0,
    csClickEvents = 1 << 1,
    csDoubleClicks = 1 << 2,
    csOpaque = 1 << 3,
    csFixedWidth = 1 << 4,
    csFixedHeight = 1 << 5,
};
using TControlStyle = std::uint16_t;

using yearcal::TCanvas;

namespace yearcal {

// What a graphic control holds behind its public face: its published values, the
// retained surface, the mouse capture, and the hooks that the library's own code and its
// tests use (a drawing device of their own, the surface, the paint count).
class TGraphicControlPrivate : private CanvasHost {
public:
    explicit TGraphicControlPrivate(TGraphicControl* control);

    static TGraphicControlPrivate& Of(TGraphicControl& control) { return *control.d_; }
    static const TGraphicControlPrivate& Of(const TGraphicControl& control) { return *control.d_; }

    TControlStyle ControlStyle() const { return Style; }
    void SetControlStyle(TControlStyle style);

    // The loader's last step: each of the font, colour and hint setting that still comes
    // from the parent takes the value of the nearest ancestor that publishes it.
    void TakeParentValues();
    // Whether a form description stores the published property: the font, colour and
    // hint setting only once they no longer come from the parent.
    bool IsPropertyStored(const char* name) const;

    // Runs Paint with the canvas drawing on the given device; errors pass on. The canvas
    // stays bound to it until the call returns. A paint that only draws again the picture
    // already shown (an exposed window, a copy to keep) is not counted as a paint.
    void PaintTo(DrawingDevice& device, bool newPicture = true);
    // Routes all canvas drawing, paints included, to the device (nullptr: the surface).
    // Paints follow the same rules as on the surface: none while hidden or parentless.
    void SetDeviceOverride(DrawingDevice* device);
    // What the screen shows of the control, in device pixels at its device pixel ratio:
    // the retained surface, or the window's own pixels where the last paint went straight
    // there; and where its top-left pixel lies in the control.
    QImage Surface() const;
    QPoint SurfaceOrigin() const { return SurfacePart.topLeft(); }
    int PaintCount() const { return PaintsDone; }
    // Runs the drawing with the canvas on the current surface, shown once at the end, as
    // one piece of drawing outside a paint; false, drawing nothing, where the surface is
    // not current (hidden, parentless, awaiting a paint or drawn on another device).
    bool DrawOnSurface(const std::function<void()>& draw);
    // A left click at the point as the mouse gives it: press and release through the
    // same path as Qt's mouse events.
    void ClickAt(QPoint at);

    // Makes a Qt font given to the widget its Font (see the constructor).
    void TakeQtFont();
    void UpdateToolTip();
    void ApplySize();
    QRect VisiblePart() const;
    void SettleSize();
    // Runs Paint on the surface, or on the override device when one is set.
    void PaintNow();
    void RenderSurface(bool newPicture = true);
    // Whether the picture shown is out of date: invalidated, or of another part of the
    // control or another device pixel ratio.
    bool PaintDue() const;
    // Paints the event's region straight into the window's image, where the painter
    // writes plain 32-bit pixels of it at whole device pixels in one rectangle; false,
    // drawing nothing, elsewhere.
    bool PaintStraightToWindow(QPainter& painter, const QPaintEvent& event, bool newPicture);
    // Where the last paint went straight to the window, makes the retained surface hold the
    // picture shown (the window's pixels, or the picture painted again where those cannot
    // be trusted), so that drawing outside a paint has it to draw on.
    void KeepSurface();
    // Whether no other widget of the window lies over any of the control.
    bool Uncovered() const;
    // Copies the part of the surface inside the rectangle to the screen before returning,
    // without painting anew.
    void Present(const QRect& area);
    // Qt never paints a control of empty geometry, so one whose size wrapped would never
    // size itself again: it paints from the event loop instead.
    void PaintLaterIfEmpty();
    bool IsOurs(const QMouseEvent* event) const;
    void CancelPress();
    // Calls MouseDown for a press, cancelling a left press whose handling failed.
    void DispatchPress(const QMouseEvent* event, TMouseButton button, TShiftState extra);

    TGraphicControl* const Control;
    TCanvas Canvas;
    TFont Font;
    TColor Color = clWindow;
    bool Visible = true;
    bool ShowHint = false;
    bool ParentFont = true;
    bool ParentColor = true;
    bool ParentShowHint = true;
    TControlStyle Style = csCaptureMouse | csClickEvents | csDoubleClicks;
    int Tag = 0;
    int Cursor = 0;
    QString Hint;
    int Width = 0;
    int Height = 0;

    QImage SurfaceImage;
    // The part of the control that the picture shown covers, in the control's pixels, and
    // its device pixel ratio.
    QRect SurfacePart;
    qreal SurfaceRatio = 1;
    // The picture shown went straight to the window: no surface is kept.
    bool ShownDirectly = false;
    // Qt moved the control since its picture was last painted whole.
    bool MovedSincePaint = false;
    bool SurfaceStale = true;
    bool Presenting = false;
    // The paint count when a synchronous repaint began, while it runs.
    std::optional<int> RepaintFrom;
    bool PaintQueued = false;
    // What drawing outside a paint touched, in control coordinates.
    QRect CanvasDrawn;
    DrawingDevice* DeviceOverride = nullptr;
    int PaintsDone = 0;

    bool Captured = false;
    bool Clicked = false;

private:
    std::unique_ptr<DrawingDevice> OpenCanvasDevice() override;
    void CanvasDeviceClosed() override;
};

}  // namespace yearcal

using yearcal::TGraphicControlPrivate;

// The inside of a control, for the library's own code and its tests.
inline TGraphicControlPrivate& ControlPrivate(TGraphicControl& control) {
    return TGraphicControlPrivate::Of(control);
}
inline TGraphicControlPrivate& ControlPrivate(TGraphicControl* control) {
    return TGraphicControlPrivate::Of(*control);
}
inline const TGraphicControlPrivate& ControlPrivate(const TGraphicControl& control) {
    return TGraphicControlPrivate::Of(control);
}
inline const TGraphicControlPrivate& ControlPrivate(const TGraphicControl* control) {
    return TGraphicControlPrivate::Of(*control);
}
