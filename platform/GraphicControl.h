#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdint>

#include "Canvas.h"
#include "Colors.h"
#include "Graphics.h"
#include "Mouse.h"

enum TControlStyleFlag : std::uint16_t {
    csCaptureMouse = 1 << 0,
    csClickEvents = 1 << 1,
    csDoubleClicks = 1 << 2,
    csOpaque = 1 << 3,
    csFixedWidth = 1 << 4,
    csFixedHeight = 1 << 5,
};
using TControlStyle = std::uint16_t;

// A control without a window of its own, painting through a canvas. It keeps a retained
// surface, an image of its visible part: Paint and any drawing on the canvas outside a
// paint go into it, and Qt's paint event copies it to the screen.
class TGraphicControl : public QWidget, private CanvasHost {
    Q_OBJECT
    // The published properties every control shares, in the library's order.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_CLASSINFO("Default.Tag", "0")
    Q_CLASSINFO("Default.Cursor", "0")
    Q_CLASSINFO("Default.Hint", "")

public:
    explicit TGraphicControl(QWidget* owner = nullptr);
    ~TGraphicControl() override;

    TCanvas* Canvas() { return &canvas_; }

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    int Left() const { return x(); }
    void SetLeft(int left);
    int Top() const { return y(); }
    void SetTop(int top);
    int Width() const { return width_; }
    void SetWidth(int width);
    int Height() const { return height_; }
    void SetHeight(int height);
    int Cursor() const { return cursor_; }
    void SetCursor(int cursor) { cursor_ = cursor; }
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);

    // The control's own flag, whatever its parents are.
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    TFont* Font() { return &font_; }
    const TFont* Font() const { return &font_; }
    void SetFont(TFont* font);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool showHint);
    bool ParentFont() const { return parentFont_; }
    bool ParentColor() const { return parentColor_; }
    bool ParentShowHint() const { return parentShowHint_; }
    // The loader's last step: each of the font, colour and hint setting that still comes
    // from the parent takes the value of the nearest ancestor that publishes it.
    void TakeParentValues();

    // Whether a form description stores the published property: the font, colour and
    // hint setting only once they no longer come from the parent.
    bool IsPropertyStored(const char* name) const;

    TControlStyle ControlStyle() const { return style_; }
    void SetControlStyle(TControlStyle style);

    // Paints the control at once and shows it before returning; does nothing while the
    // control or its window is not shown (the next paint catches up).
    void Refresh() { Repaint(); }
    void Repaint();
    // Marks the control for painting when Qt next paints the window.
    void Invalidate();

    // Runs Paint with the canvas drawing on the given device; errors pass on. The canvas
    // stays bound to it until the call returns.
    void PaintTo(DrawingDevice& device);
    // A left click at the point as the mouse gives it: press and release through the
    // same path as Qt's mouse events.
    void ClickAt(QPoint at);

    // Paints the control with the painter, in the control's pixels mapped through the
    // painter's transform: onto an image, an SVG generator, a PDF writer or a printer.
    // Texts are drawn as texts and lines as lines. The control's size is settled first,
    // so the whole picture is painted. Errors pass on (a calendar's year outside 1..9999
    // raises EConvertError).
    void PaintTo(QPainter& painter);
    // The control's picture at its own size, exactly as the screen shows it at the
    // device pixel ratio: the image holds ratio times as many pixels each way. Errors
    // pass on.
    QImage PaintToImage(qreal ratio = 1);

    // Routes all canvas drawing, paints included, to the device (nullptr: the surface).
    // Paints follow the same rules as on the surface: none while hidden or parentless.
    void SetDeviceOverride(DrawingDevice* device);

    // The retained surface, in device pixels at its device pixel ratio, and where its
    // top-left pixel lies in the control.
    const QImage& Surface() const { return surface_; }
    QPoint SurfaceOrigin() const { return surfacePart_.topLeft(); }
    int PaintCount() const { return paintCount_; }

protected:
    virtual void Paint() {}
    virtual void MouseDown(TMouseButton, TShiftState, std::int16_t, std::int16_t) {}
    virtual void MouseUp(TMouseButton, TShiftState, std::int16_t, std::int16_t) {}
    virtual void Click() {}
    virtual void DblClick() {}
    // The press under way ended without a release (the control was disabled or hidden).
    virtual void PressCancelled() {}

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<DrawingDevice> OpenCanvasDevice() override;
    void CanvasDeviceClosed() override;

    QRect VisiblePart() const;
    void SettleSize();
    // Runs Paint on the surface, or on the override device when one is set.
    void PaintNow();
    void RenderSurface();
    // Copies the part of the surface inside the rectangle to the screen before returning,
    // without painting anew.
    void Present(const QRect& area);
    // Qt never paints a control of empty geometry, so one whose size wrapped would never
    // size itself again: it paints from the event loop instead.
    void PaintLaterIfEmpty();
    void ApplySize();
    void UpdateToolTip();
    // Makes a Qt font given to the widget its Font (see the constructor).
    void TakeQtFont();
    bool IsOurs(const QMouseEvent* event) const;
    void CancelPress();
    // Calls MouseDown for a press, cancelling a left press whose handling failed.
    void DispatchPress(const QMouseEvent* event, TMouseButton button, TShiftState extra);

    TCanvas canvas_;
    TFont font_;
    TColor color_ = clWindow;
    bool visible_ = true;
    bool showHint_ = false;
    bool parentFont_ = true;
    bool parentColor_ = true;
    bool parentShowHint_ = true;
    TControlStyle style_ = csCaptureMouse | csClickEvents | csDoubleClicks;
    int tag_ = 0;
    int cursor_ = 0;
    QString hint_;
    int width_ = 0;
    int height_ = 0;

    QImage surface_;
    // The part of the control that the surface shows, in the control's pixels.
    QRect surfacePart_;
    bool surfaceStale_ = true;
    bool presenting_ = false;
    bool paintQueued_ = false;
    // What drawing outside a paint touched, in control coordinates.
    QRect canvasDrawn_;
    DrawingDevice* deviceOverride_ = nullptr;
    int paintCount_ = 0;

    bool captured_ = false;
    bool clicked_ = false;
};
