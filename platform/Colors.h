#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

// A colour as the class library stores it: red in the low byte, then green and blue.
// Negative values name a system colour: -1 - the system's colour index.
using TColor = std::int32_t;

constexpr TColor RgbColor(int red, int green, int blue) {
    return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr TColor SystemColor(int index) {
    return -1 - index;
}

inline constexpr TColor clBlack = RgbColor(0, 0, 0);
inline constexpr TColor clMaroon = RgbColor(128, 0, 0);
inline constexpr TColor clGreen = RgbColor(0, 128, 0);
inline constexpr TColor clOlive = RgbColor(128, 128, 0);
inline constexpr TColor clNavy = RgbColor(0, 0, 128);
inline constexpr TColor clPurple = RgbColor(128, 0, 128);
inline constexpr TColor clTeal = RgbColor(0, 128, 128);
inline constexpr TColor clGray = RgbColor(128, 128, 128);
inline constexpr TColor clSilver = RgbColor(192, 192, 192);
inline constexpr TColor clRed = RgbColor(255, 0, 0);
inline constexpr TColor clLime = RgbColor(0, 255, 0);
inline constexpr TColor clYellow = RgbColor(255, 255, 0);
inline constexpr TColor clBlue = RgbColor(0, 0, 255);
inline constexpr TColor clFuchsia = RgbColor(255, 0, 255);
inline constexpr TColor clAqua = RgbColor(0, 255, 255);
inline constexpr TColor clLtGray = clSilver;
inline constexpr TColor clDkGray = clGray;
inline constexpr TColor clWhite = RgbColor(255, 255, 255);

inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);

// The colour a TColor stands for on screen; system colours come from the palette.
QColor ResolveColor(TColor color, const QPalette& palette);
