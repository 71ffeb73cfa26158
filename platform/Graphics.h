#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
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

// What a drawing device needs to know of a font to draw or measure text.
struct FontDescription {
    QString Name;
    int Height = 0;
    TFontStyles Style = 0;
    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

// The screen's logical resolution; widget pixels in Qt are laid out at 96 per inch.
inline constexpr int kScreenPixelsPerInch = 96;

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
    const FontDescription& Description() const { return description_; }

    // Called after every change, so the owner can repaint.
    std::function<void()> OnChange;

private:
    void Changed();
    void Notify();

    QString name_;
    int height_;
    TColor color_;
    TFontStyles style_ = 0;
    int pixelsPerInch_ = kScreenPixelsPerInch;
    FontDescription description_;
};

Q_DECLARE_METATYPE(TFont*)

// A form description stores a font as its parts, the properties "Font.Color",
// "Font.Height", "Font.Name" and "Font.Style". Applies one part to the font; false when
// the name is not a font part.
bool ApplyFontPart(TFont& font, const QByteArray& name, const QVariant& value);

enum class TPenMode { pmCopy, pmXor };
inline constexpr TPenMode pmCopy = TPenMode::pmCopy;
inline constexpr TPenMode pmXor = TPenMode::pmXor;

enum class TPenStyle { psSolid, psDot };
inline constexpr TPenStyle psSolid = TPenStyle::psSolid;
inline constexpr TPenStyle psDot = TPenStyle::psDot;

// One pixel wide; a dotted pen draws every other pixel, starting with the first.
struct TPen {
    TColor Color = clBlack;
    TPenMode Mode = pmCopy;
    TPenStyle Style = psSolid;
};

// Always solid: setting a colour on the original's clear brush made it solid too.
struct TBrush {
    TColor Color = clWhite;
};

// Rounds a / b to the nearest integer, halves away from zero, as the library's
// integer scaling does.
int MulDivRounded(std::int64_t value, std::int64_t numerator, std::int64_t denominator);
