/*
 * Converts between TColor values and the text a command line gives. ParseColor tries "#rrggbb"
 * first, then the constants' names in the table, then decimal or "0x" numbers. ColorName walks the
 * same table before falling back to a number or "#rrggbb", so any text it writes reads back
 * through ParseColor as the same colour. The only state is the table and the regular expressions,
 * built once as function-local statics.
 */
#include "ColorNames.h"

#include <QRegularExpression>
#include <array>
#include <cstdint>
#include <limits>

namespace {

// The name is a Latin-1 literal; the TColor is the constant it names.
struct NamedColor {
    const char* name;
    TColor color;
};

// The first name of a colour is the one ColorName gives it; the two grey aliases follow
// the colours they repeat.
constexpr std::array<NamedColor, 39> kNamedColors = {{
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clLtGray", clLtGray},
    {"clDkGray", clDkGray},
    {"clWhite", clWhite},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
}};

// The first entry matching either its whole name or that name without its first two characters
// wins, in any case: "SILVER" matches "clSilver" through mid(2).
std::optional<TColor> ColorOfName(const QString& text) {
    for (const NamedColor& named : kNamedColors) {
        const QString name = QString::fromLatin1(named.name);
        if (text.compare(name, Qt::CaseInsensitive) == 0 ||
            text.compare(name.mid(2), Qt::CaseInsensitive) == 0) {
            return named.color;
        }
    }
    return std::nullopt;
}

std::optional<TColor> ColorOfNumber(const QString& text) {
    // Up to ten digits, so a number beyond TColor's range still matches and is refused by the
    // range check below rather than read wrongly; "4294967295" gives nothing.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,10}$"));
    // At most eight hexadecimal digits always fit a uint, so toUInt cannot overflow.
    static const QRegularExpression hexadecimal(QStringLiteral("^0[xX]([0-9a-fA-F]{1,8})$"));
    if (decimal.match(text).hasMatch()) {
        const qlonglong value = text.toLongLong();
        if (value >= std::numeric_limits<TColor>::min() &&
            value <= std::numeric_limits<TColor>::max()) {
            return static_cast<TColor>(value);
        }
        return std::nullopt;
    }
    // Hexadecimal is the bit pattern, so 0xFFFFFFFA is the system colour -6.
    if (const QRegularExpressionMatch match = hexadecimal.match(text); match.hasMatch()) {
        // The cast keeps the bit pattern, so a value with the top bit set becomes negative.
        return static_cast<TColor>(match.captured(1).toUInt(nullptr, 16));
    }
    return std::nullopt;
}

}  // namespace

std::optional<TColor> ParseColor(const QString& text) {
    // Exactly six digits after "#"; other lengths match neither this nor the names or numbers, so
    // they give nothing.
    static const QRegularExpression rgb(QStringLiteral("^#([0-9a-fA-F]{6})$"));
    if (const QRegularExpressionMatch match = rgb.match(text); match.hasMatch()) {
        const uint value = match.captured(1).toUInt(nullptr, 16);
        return yearcal::RgbColor(static_cast<int>(value >> 16), static_cast<int>(value >> 8),
                                 static_cast<int>(value));
    }
    // Names are tried before numbers.
    if (const std::optional<TColor> named = ColorOfName(text)) {
        return named;
    }
    return ColorOfNumber(text);
}

QString ColorName(TColor color) {
    for (const NamedColor& named : kNamedColors) {
        // The first entry holding the colour wins.
        if (named.color == color) {
            return QString::fromLatin1(named.name);
        }
    }
    // A negative colour without a name is written in decimal, which ColorOfNumber reads back.
    if (color < 0) {
        return QString::number(color);
    }
    // A nonnegative colour with bits in its top byte cannot be written as #rrggbb, so it is
    // written as eight hexadecimal digits, which the hexadecimal pattern reads back.
    if ((color & 0xFF000000) != 0) {
        return QStringLiteral("0x%1").arg(static_cast<std::uint32_t>(color), 8, 16,
                                          QLatin1Char('0'));
    }
    // The low byte is red and is written first: 0x0080FF gives "#ff8000".
    return QStringLiteral("#%1%2%3")
        .arg(color & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}
