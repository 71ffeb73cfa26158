// What a control takes from the widgets around it: the values a form loader hands down
// from the window, and the Qt font a program gives it.
#include <QApplication>
#include <cmath>

#include "GraphicControl_p.h"
#include "Graphics.h"

namespace yearcal {

void TGraphicControlPrivate::TakeParentValues() {
    // Found by name, so any ancestor that publishes the property serves.
    const auto publisher = [this](const char* name) -> QWidget* {
        for (QWidget* ancestor = Control->parentWidget(); ancestor != nullptr;
             ancestor = ancestor->parentWidget()) {
            if (ancestor->metaObject()->indexOfProperty(name) >= 0) {
                return ancestor;
            }
        }
        return nullptr;
    };
    if (ParentShowHint) {
        if (const QWidget* parent = publisher("ShowHint")) {
            const bool showHint = parent->property("ShowHint").toBool();
            if (showHint != ShowHint) {
                ShowHint = showHint;
                UpdateToolTip();
                emit Control->ShowHintChanged(showHint);
            }
        }
    }
    if (ParentColor) {
        if (const QWidget* parent = publisher("Color")) {
            const TColor color = parent->property("Color").toInt();
            if (color != Color) {
                Color = color;
                Control->Invalidate();
                emit Control->ColorChanged(color);
            }
        }
    }
    if (ParentFont) {
        if (const QWidget* parent = publisher("Font")) {
            if (const auto* font = parent->property("Font").value<TFont*>()) {
                Font.Assign(*font);
                // Taken, not set: the font still comes from the parent.
                ParentFont = true;
            }
        }
    }
}

bool TGraphicControlPrivate::IsPropertyStored(const char* name) const {
    const QByteArray property(name);
    if (property == "Font") {
        return !ParentFont;
    }
    if (property == "Color") {
        return !ParentColor;
    }
    if (property == "ShowHint") {
        return !ParentShowHint;
    }
    return true;
}

void TGraphicControlPrivate::TakeQtFont() {
    // Set on the control itself, the font is the control's own; from a parent, it counts
    // only while the control still takes its parent's font, and only when someone chose
    // it: the application's default font is not the control's default.
    const bool own = Control->testAttribute(Qt::WA_SetFont) || !Control->styleSheet().isEmpty();
    const QFont qtFont = Control->font();
    if (!own && (!ParentFont || qtFont == QApplication::font(Control))) {
        return;
    }
    TFont taken;
    taken.Assign(Font);
    taken.SetName(qtFont.family());
    taken.SetHeight(qtFont.pixelSize() > 0 ? -qtFont.pixelSize()
                                           : -static_cast<int>(std::lround(
                                                 qtFont.pointSizeF() * Font.PixelsPerInch() / 72)));
    taken.SetStyle(static_cast<TFontStyles>(
        (Font.Style() & ~(fsBold | fsItalic | fsUnderline | fsStrikeOut)) |
        (qtFont.bold() ? fsBold : 0) | (qtFont.italic() ? fsItalic : 0) |
        (qtFont.underline() ? fsUnderline : 0) | (qtFont.strikeOut() ? fsStrikeOut : 0)));
    Font.Assign(taken);
    if (!own) {
        // Taken, not set: the font still comes from the parent.
        ParentFont = true;
    }
}

}  // namespace yearcal
