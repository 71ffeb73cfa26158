/*
 * Applies one stored font part to a font, chosen by its property name, and scales integers with
 * rounding, clamping the result to int's range.
 */
#include "Graphics.h"

#include <limits>

bool ApplyFontPart(TFont& font, const QByteArray& name, const QVariant& value) {
    if (name == "Font.Color") {
        font.SetColor(value.toInt());
    } else if (name == "Font.Height") {
        font.SetHeight(value.toInt());
    } else if (name == "Font.Name") {
        font.SetName(value.toString());
    } else if (name == "Font.Style") {
        // The stored value is the style's bit set as an integer, cast back whole.
        font.SetStyle(static_cast<TFontStyles>(value.toInt()));
    } else {
        return false;
    }
    return true;
}

int MulDivRounded(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t product = value * numerator;
    const std::int64_t half = denominator / 2;
    // Division truncates toward zero, so adding half away from zero rounds halves outward for a
    // positive denominator: 7 * 3 / 2 gives (21 + 1) / 2 = 11, and -7 * 3 / 2 gives (-21 - 1) / 2
    // = -11.
    const std::int64_t rounded = (product >= 0 ? product + half : product - half) / denominator;
    // Sizes stepped without bound saturate rather than wrap.
    if (rounded > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (rounded < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(rounded);
}
