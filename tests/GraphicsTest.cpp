/*
 * Checks the font's size-height conversion in both directions, that a font reports only real
 * changes to its owner, and how colour values resolve against a palette into Qt colours.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Colors.h"
#include "Graphics.h"

namespace {
// Bounds for the overflow cases in both conversion tables.
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();
}  // namespace

// Each read is three-quarters of the negated height, rounded to nearest with halves away from
// zero: -13 gives 9.75, read as 10, and -2 gives 1.5, read as 2.
TEST(Font, SizeFollowsHeightWithRoundingToNearest) {
    const struct {
        int height;
        int size;
    } reads[] = {{-11, 8},
                 {-12, 9},
                 {-9, 7},
                 {-13, 10},
                 {0, 0},
                 {11, -8},
                 {-1, 1},
                 {-2, 2},
                 // The extremes saturate or scale without overflow.
                 {kIntMin, 1610612736},
                 {kIntMax, -1610612735}};
    TFont font;
    for (const auto& c : reads) {
        font.SetHeight(c.height);
        EXPECT_EQ(font.Size(), c.size) << "height " << c.height;
    }
    // Writing inverts the read: size 8 gives -10.67, stored as -11; sizes whose height would leave
    // the int range clamp to its ends with the sign flipped.
    const struct {
        int size;
        int height;
    } writes[] = {{9, -12},
                  {7, -9},
                  {8, -11},
                  {1, -1},
                  {0, 0},
                  {-1, 1},
                  {-8, 11},
                  {kIntMin, kIntMax},
                  {kIntMax, kIntMin},
                  {kIntMin + 1, kIntMax}};
    for (const auto& c : writes) {
        font.SetSize(c.size);
        EXPECT_EQ(font.Height(), c.height) << "size " << c.size;
    }
}

TEST(Font, TellsItsOwnerOfEachChangeOnly) {
    TFont font;
    int changes = 0;
    font.OnChange = [&] { ++changes; };
    // Writing back the current value, through either property, must not count as a change.
    font.SetHeight(font.Height());
    font.SetSize(font.Size());
    EXPECT_EQ(changes, 0);
    font.SetSize(font.Size() + 1);
    font.SetColor(clRed);
    font.SetName("Arial");
    EXPECT_EQ(changes, 3);

    TFont other;
    other.Assign(font);
    EXPECT_EQ(other.Description(), font.Description());
    EXPECT_EQ(other.Color(), clRed);
    // Assigning a font equal to its own values leaves the count at three.
    font.Assign(other);
    EXPECT_EQ(changes, 3);
}

TEST(Colors, ResolvesRgbAndSystemColours) {
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Text, QColor(4, 5, 6));
    EXPECT_EQ(ToQColor(clNavy, palette), QColor(0, 0, 128));
    EXPECT_EQ(ToQColor(clMaroon, palette), QColor(128, 0, 0));
    EXPECT_EQ(ToQColor(RgbColor(1, 2, 3) | 0x02000000, palette), QColor(1, 2, 3));
    EXPECT_EQ(ToQColor(clWindow, palette), QColor(1, 2, 3));
    EXPECT_EQ(ToQColor(clWindowText, palette), QColor(4, 5, 6));
    // These values resolve to black, down to the int's minimum.
    EXPECT_EQ(ToQColor(-1000, palette), QColor(Qt::black));
    EXPECT_EQ(ToQColor(INT32_MIN, palette), QColor(Qt::black));
    // A half-transparent role (Qt's grey placeholder text) is taken as it looks over the
    // window's background, opaque, as text without smoothing would not blend it.
    palette.setColor(QPalette::Window, QColor(200, 100, 0));
    palette.setColor(QPalette::PlaceholderText, QColor(0, 100, 200, 51));
    // 51 of 255 is 20%: 0.2 of (0,100,200) plus 0.8 of (200,100,0) gives (160,100,40).
    EXPECT_EQ(ToQColor(clGrayText, palette), QColor(160, 100, 40));
}
