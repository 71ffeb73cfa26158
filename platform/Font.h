#pragma once

#include <QMetaType>
#include <QString>
#include <cstdint>
#include <functional>

#include "Colors.h"

enum TFontStyle : std::uint8_t {
    fsBold = 1 << 0,
    fsItalic = 1 << 1,
    fsUnderline = 1 << 2,
    fsStrikeOut = 1 << 3,
};
using TFontStyles = std::uint8_t;

namespace yearcal {

// What a drawing device needs to know of a font to draw or measure text.
struct FontDescription {
    QString Name;
    int Height = 0;
    TFontStyles Style = 0;
    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

// The screen's logical resolution; widget pixels in Qt are laid out at 96 per inch.
inline constexpr int kScreenPixelsPerInch = 96;

}  // namespace yearcal

// A font: a negative Height is the character height in pixels, a positive one the cell
// height, 0 asks for the default. Size is in points, derived from Height.
class TFont {
public:
    TFont();

    const QString& Name() const { return name_; }
    void SetName(const QString& name);
    int Height() const { return height_; }
    void SetHeight(int height);
    int Size() const;
    void SetSize(int points);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    int PixelsPerInch() const { return pixelsPerInch_; }

    // Copies name, height, style and colour; tells the owner once if anything changed.
    void Assign(const TFont& source);
    // Kept up to date rather than made per call: every text drawn asks for it.
    const yearcal::FontDescription& Description() const { return description_; }

    // Called after every change, so the owner can repaint.
    std::function<void()> OnChange;

private:
    void Changed();
    void Notify();

    QString name_;
    int height_;
    TColor color_;
    TFontStyles style_ = 0;
    int pixelsPerInch_ = yearcal::kScreenPixelsPerInch;
    yearcal::FontDescription description_;
};

Q_DECLARE_METATYPE(TFont*)
