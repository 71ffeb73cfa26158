/*
 * Stores colours as 32-bit values: one that is zero or more packs red, green and blue into its low
 * three bytes, and a negative one names a system colour by index. RgbColor and SystemColor build
 * the two forms, the named constants are made with them, and ToQColor turns either form into a
 * QColor against a palette.
 */
#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

// A colour as the class library stores it: red in the low byte, then green and blue.
// Negative values name a system colour: -1 - the system's colour index.
using TColor = std::int32_t;

namespace yearcal {

// Each channel is masked to 8 bits, so it cannot spill into the next byte: RgbColor(0, 0, 128) is
// 128 << 16 = 8388608. Blue shifted by 16 stays below 2^24, so an RGB value is never negative and
// is never read as a system colour.
constexpr TColor RgbColor(int red, int green, int blue) {
    return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
// Index 0 gives -1 and index 20 gives -21. ToQColor recovers the index as -1 - color.
constexpr TColor SystemColor(int index) {
    return -1 - index;
}

}  // namespace yearcal

inline constexpr TColor clBlack = yearcal::RgbColor(0, 0, 0);
inline constexpr TColor clMaroon = yearcal::RgbColor(128, 0, 0);
inline constexpr TColor clGreen = yearcal::RgbColor(0, 128, 0);
inline constexpr TColor clOlive = yearcal::RgbColor(128, 128, 0);
inline constexpr TColor clNavy = yearcal::RgbColor(0, 0, 128);
inline constexpr TColor clPurple = yearcal::RgbColor(128, 0, 128);
inline constexpr TColor clTeal = yearcal::RgbColor(0, 128, 128);
inline constexpr TColor clGray = yearcal::RgbColor(128, 128, 128);
inline constexpr TColor clSilver = yearcal::RgbColor(192, 192, 192);
inline constexpr TColor clRed = yearcal::RgbColor(255, 0, 0);
inline constexpr TColor clLime = yearcal::RgbColor(0, 255, 0);
inline constexpr TColor clYellow = yearcal::RgbColor(255, 255, 0);
inline constexpr TColor clBlue = yearcal::RgbColor(0, 0, 255);
inline constexpr TColor clFuchsia = yearcal::RgbColor(255, 0, 255);
inline constexpr TColor clAqua = yearcal::RgbColor(0, 255, 255);
inline constexpr TColor clLtGray = clSilver;
inline constexpr TColor clDkGray = clGray;
inline constexpr TColor clWhite = yearcal::RgbColor(255, 255, 255);

// The system constants use indexes 0 to 20, the ones ToQColor maps to palette roles. Any other
// negative value comes out black.
inline constexpr TColor clScrollBar = yearcal::SystemColor(0);
inline constexpr TColor clBackground = yearcal::SystemColor(1);
inline constexpr TColor clActiveCaption = yearcal::SystemColor(2);
inline constexpr TColor clInactiveCaption = yearcal::SystemColor(3);
inline constexpr TColor clMenu = yearcal::SystemColor(4);
inline constexpr TColor clWindow = yearcal::SystemColor(5);
inline constexpr TColor clWindowFrame = yearcal::SystemColor(6);
inline constexpr TColor clMenuText = yearcal::SystemColor(7);
inline constexpr TColor clWindowText = yearcal::SystemColor(8);
inline constexpr TColor clCaptionText = yearcal::SystemColor(9);
inline constexpr TColor clActiveBorder = yearcal::SystemColor(10);
inline constexpr TColor clInactiveBorder = yearcal::SystemColor(11);
inline constexpr TColor clAppWorkSpace = yearcal::SystemColor(12);
inline constexpr TColor clHighlight = yearcal::SystemColor(13);
inline constexpr TColor clHighlightText = yearcal::SystemColor(14);
inline constexpr TColor clBtnFace = yearcal::SystemColor(15);
inline constexpr TColor clBtnShadow = yearcal::SystemColor(16);
inline constexpr TColor clGrayText = yearcal::SystemColor(17);
inline constexpr TColor clBtnText = yearcal::SystemColor(18);
inline constexpr TColor clInactiveCaptionText = yearcal::SystemColor(19);
inline constexpr TColor clBtnHighlight = yearcal::SystemColor(20);

// The colour a TColor stands for on screen; system colours come from the palette (a
// widget's palette() gives what the calendar shows).
QColor ToQColor(TColor color, const QPalette& palette);
