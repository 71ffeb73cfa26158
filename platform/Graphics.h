#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>

#include "Colors_p.h"
#include "Font.h"

using yearcal::FontDescription;
using yearcal::kScreenPixelsPerInch;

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

enum class TBrushStyle { bsSolid, bsClear };
inline constexpr TBrushStyle bsSolid = TBrushStyle::bsSolid;
inline constexpr TBrushStyle bsClear = TBrushStyle::bsClear;

// A clear brush leaves what lies behind a text as it is.
struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// Rounds a / b to the nearest integer, halves away from zero, as the library's
// integer scaling does.
int MulDivRounded(std::int64_t value, std::int64_t numerator, std::int64_t denominator);
