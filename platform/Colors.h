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
inline constexpr TColor clNavy = RgbColor(0, 0, 128);
inline constexpr TColor clRed = RgbColor(255, 0, 0);
inline constexpr TColor clBlue = RgbColor(0, 0, 255);
inline constexpr TColor clSilver = RgbColor(192, 192, 192);
inline constexpr TColor clGray = RgbColor(128, 128, 128);
inline constexpr TColor clWhite = RgbColor(255, 255, 255);

inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowText = SystemColor(8);

// The colour a TColor stands for on screen; system colours come from the palette.
QColor ResolveColor(TColor color, const QPalette& palette);
