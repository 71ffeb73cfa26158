#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "Colors.h"
#include "Font.h"
#include "Mouse.h"

class QPainter;

namespace yearcal {
class TCanvas;
class TGraphicControlPrivate;
}  // namespace yearcal

// A control without a window of its own, painting through a canvas. It keeps a retained
// surface, an image of its visible part: Paint and any drawing on the canvas outside a
// paint go into it, and Qt's paint event copies it to the screen.
class TGraphicControl : public QWidget {
    Q_OBJECT
    // The published properties every control shares, in the library's order.
    Q_PROPERTY(QString Name READ Name WRITE SetName NOTIFY NameChanged)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag NOTIFY TagChanged)
    Q_PROPERTY(int Left READ Left WRITE SetLeft NOTIFY LeftChanged)
    Q_PROPERTY(int Top READ Top WRITE SetTop NOTIFY TopChanged)
    Q_PROPERTY(int Width READ Width WRITE SetWidth NOTIFY WidthChanged)
    Q_PROPERTY(int Height READ Height WRITE SetHeight NOTIFY HeightChanged)
    Q_PROPERTY(int Cursor READ Cursor WRITE SetCursor NOTIFY CursorChanged)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint NOTIFY HintChanged)
    // Published by the controls of the library in this order after the ones above.
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled NOTIFY EnabledChanged)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible NOTIFY VisibleChanged)
    // Not editable as such in Qt Designer: a form stores the font as its parts, the dynamic
    // properties "Font.Color", "Font.Height", "Font.Name" and "Font.Style".
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont NOTIFY FontChanged DESIGNABLE false)
    Q_PROPERTY(int Color READ Color WRITE SetColor NOTIFY ColorChanged)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint NOTIFY ShowHintChanged)
    Q_CLASSINFO("Default.Tag", "0")
    Q_CLASSINFO("Default.Cursor", "0")
    Q_CLASSINFO("Default.Hint", "")

public:
    explicit TGraphicControl(QWidget* owner = nullptr);
    ~TGraphicControl() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    int Tag() const;
    void SetTag(int tag);
    int Left() const { return x(); }
    void SetLeft(int left);
    int Top() const { return y(); }
    void SetTop(int top);
    int Width() const;
    void SetWidth(int width);
    int Height() const;
    void SetHeight(int height);
    int Cursor() const;
    void SetCursor(int cursor);
    QString Hint() const;
    void SetHint(const QString& hint);

    // The control's own flag, whatever its parents are.
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);
    TFont* Font();
    const TFont* Font() const;
    void SetFont(TFont* font);
    TColor Color() const;
    void SetColor(TColor color);
    bool ShowHint() const;
    void SetShowHint(bool showHint);
    // Whether the font, colour and hint setting still come from the parent window.
    bool ParentFont() const;
    bool ParentColor() const;
    bool ParentShowHint() const;

    // Paints the control at once and shows it before returning; does nothing while the
    // control or its window is not shown (the next paint catches up).
    void Refresh() { Repaint(); }
    void Repaint();
    // Marks the control for painting when Qt next paints the window.
    void Invalidate();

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

signals:
    void NameChanged(const QString& Name);
    void TagChanged(int Tag);
    void LeftChanged(int Left);
    void TopChanged(int Top);
    void WidthChanged(int Width);
    void HeightChanged(int Height);
    void CursorChanged(int Cursor);
    void HintChanged(const QString& Hint);
    void EnabledChanged(bool Enabled);
    void VisibleChanged(bool Visible);
    void FontChanged(TFont* Font);
    void ColorChanged(int Color);
    void ShowHintChanged(bool ShowHint);

protected:
    yearcal::TCanvas* Canvas();

    virtual void Paint() {}
    virtual void MouseDown(TMouseButton, TShiftState, std::int16_t, std::int16_t) {}
    virtual void MouseUp(TMouseButton, TShiftState, std::int16_t, std::int16_t) {}
    virtual void Click() {}
    virtual void DblClick() {}
    // The press under way ended without a release (the control was disabled or hidden).
    virtual void PressCancelled() {}

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class yearcal::TGraphicControlPrivate;
    std::unique_ptr<yearcal::TGraphicControlPrivate> d_;
};
