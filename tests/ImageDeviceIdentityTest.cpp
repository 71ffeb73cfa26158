/*
 * Checks that painting a year calendar through ImageDevice gives exactly the pixels of a reference
 * device that draws every call with a plain QPainter. Each Look sets up the calendar and picks an
 * image origin, size and device pixel ratio. The test paints once into an ImageDevice with no
 * image so the control sizes itself. It then paints once with the reference and twice with
 * ImageDevice, comparing every pixel. Last, it counts month-colour pixels so that two blank images
 * cannot pass.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <functional>

#include "CalendarTesting.h"
#include "ImageDevice.h"

namespace {

// The plain way to draw what a canvas asks for: QPainter for every call, text shaped and
// rasterised by drawText each time. The image device must give exactly its pixels.
class ReferenceDevice : public DrawingDevice {
public:
    ReferenceDevice(QImage* image, QPoint origin, const QPalette& palette)
        : painter_(image), palette_(palette) {
        // Maps control coordinates onto the image: with origin {37, 23}, the control point (40,
        // 30) lands on pixel (3, 7), and a negative origin moves drawing right and down.
        painter_.translate(-origin);
    }

    void FillRect(const TRect& r, TColor color) override {
        // TRect's right and bottom are exclusive but QRect's corner form is inclusive, hence the
        // minus one; {100,50,102,53} covers 2 by 3 pixels, and an empty or inverted rect draws
        // nothing.
        if (r.Right > r.Left && r.Bottom > r.Top) {
            Fill(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)), color);
        }
    }
    void TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                 std::optional<TColor> background) override {
        const QFont qfont = FontOf(font);
        const QFontMetrics metrics(qfont);
        // The background is a box of the text's advance by the font height, filled before the
        // glyphs so they land on top of it.
        if (background) {
            Fill(QRect(at.X, at.Y, metrics.horizontalAdvance(text), metrics.height()), *background);
        }
        painter_.setFont(qfont);
        painter_.setPen(ToQColor(color, palette_));
        // drawText takes a baseline point while at is the text's top, so the ascent is added.
        painter_.drawText(QPoint(at.X, at.Y + metrics.ascent()), text);
    }
    QSize TextExtent(const QString& text, const FontDescription& font) override {
        const QFontMetrics metrics(FontOf(font));
        return QSize(metrics.horizontalAdvance(text), metrics.height());
    }

protected:
    // A calendar draws only straight lines; each leaves out its end point.
    void DrawLine(TPoint from, TPoint to, const TPen& pen) override {
        // A failed ASSERT returns from this void method at once, so nothing is drawn for a sloped
        // line or another pen mode.
        ASSERT_TRUE(from.X == to.X || from.Y == to.Y) << "the reference draws straight lines only";
        ASSERT_EQ(pen.Mode, pmCopy);
        if (from == to) {
            return;
        }
        // Each step is the sign of the direction, and last is the pixel just before the end point:
        // from (5,3) to (2,3) gives stepX -1 and last (3,3), so x 3 to 5 is filled.
        const int stepX = (to.X > from.X) - (to.X < from.X);
        const int stepY = (to.Y > from.Y) - (to.Y < from.Y);
        const TPoint last{to.X - stepX, to.Y - stepY};
        Fill(QRect(QPoint(std::min(from.X, last.X), std::min(from.Y, last.Y)),
                   QPoint(std::max(from.X, last.X), std::max(from.Y, last.Y))),
             pen.Color);
    }

private:
    // The font mapping is shared; what is compared is how text and fills reach the pixels.
    static QFont FontOf(const FontDescription& font) { return ImageDevice::QtFont(font); }
    void Fill(const QRect& rect, TColor color) {
        // Source writes the colour as it is instead of blending it over the image; SourceOver is
        // restored so the later drawText blends as usual.
        painter_.setCompositionMode(QPainter::CompositionMode_Source);
        painter_.fillRect(rect, ToQColor(color, palette_));
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // Paints into the image for the device's whole lifetime, which is why paint destroys the
    // device before it returns the image.
    QPainter painter_;
    QPalette palette_;
};

struct Look {
    const char* Name;
    std::function<void(TVkYearCal&)> Apply;
    QPoint Origin;    // where the image's top-left pixel lies in the control
    // Left empty, the image takes the size the control chose in the measuring paint.
    QSize Size;       // of the image; empty: the whole control
    qreal Ratio = 1;  // the image's device pixel ratio
    // Lets gtest print a failing parameter by its name.
    friend void PrintTo(const Look& look, std::ostream* out) { *out << look.Name; }
};

int CountPixels(const QImage& image, QColor color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == color;
        }
    }
    return count;
}

class ImageDeviceIdentity : public testing::TestWithParam<Look> {};

TEST_P(ImageDeviceIdentity, PaintsTheSamePixelsAsPlainQPainterText) {
    const Look& look = GetParam();
    TVkYearCal calendar;
    ApplyStoredLook(calendar);
    look.Apply(calendar);
    // A fixed today makes every paint show the same current day; the source is cleared at the end
    // of the test.
    SetTodaySource([] { return EncodeDate(1997, 6, 10); });
    // The first paint sizes the control; the second paints it at that size.
    ImageDevice measuring(nullptr, QPoint(), calendar.palette());
    // No pixels come from this paint; it only fixes calendar.size() for the paints below.
    ControlPrivate(calendar).PaintTo(measuring);
    const QSize size = look.Size.isEmpty() ? calendar.size() : look.Size;

    auto paint = [&](auto makeDevice) {
        // The image is the logical size times the ratio in device pixels: 600 by 300 at ratio 2
        // gives 1200 by 600, and the ratio set next lets drawing use logical coordinates.
        QImage image(size * look.Ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(look.Ratio);
        // An unlikely colour fills the pixels neither device touches, so they agree, while
        // anything only one device draws shows up as a difference.
        image.fill(QColor(1, 2, 3));
        auto device = makeDevice(&image);
        ControlPrivate(calendar).PaintTo(*device);
        // Each device is done with the image before it is returned.
        device.reset();
        return image;
    };
    const QImage expected = paint([&](QImage* image) {
        return std::make_unique<ReferenceDevice>(image, look.Origin, calendar.palette());
    });
    // Twice: the first paint shapes and keeps the texts, the second draws what it kept.
    for (int round = 0; round < 2; ++round) {
        const QImage actual = paint([&](QImage* image) {
            return std::make_unique<ImageDevice>(image, look.Origin, calendar.palette());
        });
        int differing = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                // Raw QRgb values are compared and every mismatch is counted instead of stopping
                // at the first.
                differing += actual.pixel(x, y) != expected.pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << look.Name << ", paint " << round + 1;
    }
    SetTodaySource(nullptr);
    // Not a blank comparison: the months' titles are there in their colour.
    EXPECT_GT(CountPixels(expected, ToQColor(calendar.MonthColor(), calendar.palette())), 50)
        << look.Name;
}

// Tests are named by index because the looks' names hold spaces and commas, which gtest test names
// cannot contain.
INSTANTIATE_TEST_SUITE_P(
    Looks, ImageDeviceIdentity,
    testing::Values(
        Look{"stored", [](TVkYearCal&) {}, {}, {}},
        Look{"styled, year in titles, white lines, clipped at both ends",
             [](TVkYearCal& c) {
                 c.Font()->SetStyle(fsBold | fsItalic | fsUnderline | fsStrikeOut);
                 c.Font()->SetHeight(-17);
                 c.SetDisplayYear(true);
                 c.SetLineColor(clWhite);
                 // With three columns, the 500 by 400 image at {37, 23} cuts off parts of the
                 // calendar on both sides.
                 c.SetNumColumns(3);
             },
             {37, 23},
             {500, 400}},
        Look{"system colours, odd gaps, six columns",
             [](TVkYearCal& c) {
                 c.SetColor(clWindow);
                 c.SetMonthColor(clBtnFace);
                 c.SetSundayColor(clGreen);
                 c.SetHorzDayGap(3);
                 c.SetHorzMonthGap(1);
                 c.SetVertDayGap(7);
                 c.SetNumColumns(6);
             },
             {},
             {}},
        Look{"names wider than their months, negative origin",
             [](TVkYearCal& c) {
                 c.Font()->SetName("DejaVu Serif");
                 c.Font()->SetHeight(-26);
                 c.SetHorzDayGap(1);
                 c.SetNumColumns(2);
             },
             {-15, -9},
             {700, 500}},
        // At ratio 2 the reference is QPainter's own high-DPI drawing.
        Look{"stored, ratio 2", [](TVkYearCal&) {}, {}, {}, 2},
        Look{"marks, week numbers, Monday first, English, ratio 2",
             [](TVkYearCal& c) {
                 c.SetLocale("en_US");
                 c.SetFirstDayOfWeek(2);
                 c.SetWeekNumbers(true);
                 // The first mark crosses from March into April, so marked days appear in two
                 // months.
                 c.MarkDays(EncodeDate(1997, 3, 30), EncodeDate(1997, 4, 2), clYellow);
                 c.MarkDays(EncodeDate(1997, 12, 25), EncodeDate(1997, 12, 25), clWindowText);
             },
             {3, 5},
             {600, 300},
             2},
        Look{"marks and week numbers in a second font",
             [](TVkYearCal& c) {
                 c.Font()->SetName("DejaVu Sans");
                 c.Font()->SetHeight(-14);
                 c.SetWeekNumbers(true);
                 c.SetWeekNumberColor(clTeal);
                 c.MarkDays(EncodeDate(1997, 6, 1), EncodeDate(1997, 6, 30), clAqua);
             },
             {},
             {}},
        // Day numbers in more colour pairs than a text keeps composed, and at
        // this size and ratio more composed texts than a font keeps.
        Look{"a day in many colour pairs, large font, ratio 2",
             [](TVkYearCal& c) {
                 c.Font()->SetName("DejaVu Sans");
                 c.Font()->SetHeight(-22);
                 c.SetWeekNumbers(true);
                 const TColor colours[] = {clRed,   clLime, clBlue, clFuchsia,
                                           clOlive, clNavy, clTeal, clMaroon};
                 // Each of the first eight months marks from its first day to three days later in
                 // a colour of its own, giving eight ink and background pairs.
                 for (int month = 1; month <= 8; ++month) {
                     const TDateTime first = EncodeDate(1997, month, 1);
                     c.MarkDays(first, first + 3, colours[month - 1]);
                 }
             },
             {},
             {},
             2},
        // Numbers over bands of overlapping marks: text without a background.
        Look{"overlapping marks in stripes and underlines, ratio 2",
             [](TVkYearCal& c) {
                 c.Font()->SetName("DejaVu Sans");
                 c.Font()->SetHeight(-14);
                 c.SetMarkStyle(TVkYearCal::TMarkStyle::Stripes);
                 // The three ranges overlap from 12 to 14 March, so those days carry three marks
                 // at once.
                 c.MarkDays(EncodeDate(1997, 3, 3), EncodeDate(1997, 3, 20), clYellow);
                 c.MarkDays(EncodeDate(1997, 3, 10), EncodeDate(1997, 4, 2), clAqua);
                 c.MarkDays(EncodeDate(1997, 3, 12), EncodeDate(1997, 3, 14), clLime);
             },
             {},
             {},
             2},
        // Striped days cut by the image's edges, which the device cannot compose in one
        // pass, beside whole ones.
        Look{"five marks on a day in stripes, clipped",
             [](TVkYearCal& c) {
                 c.SetMarkStyle(TVkYearCal::TMarkStyle::Stripes);
                 const TColor colours[] = {clYellow, clAqua, clLime, clFuchsia, clSilver};
                 for (int i = 0; i < 5; ++i) {
                     // Every range ends on 31 December, so from 5 January on each day carries all
                     // five marks.
                     c.MarkDays(EncodeDate(1997, 1, 1 + i), EncodeDate(1997, 12, 31), colours[i]);
                 }
             },
             {40, 30},
             {420, 200}},
        Look{"underlined marks",
             [](TVkYearCal& c) {
                 c.SetMarkStyle(TVkYearCal::TMarkStyle::Underline);
                 c.MarkDays(EncodeDate(1997, 3, 3), EncodeDate(1997, 3, 20), clRed);
                 c.MarkDays(EncodeDate(1997, 3, 10), EncodeDate(1997, 4, 2), clBlue);
             },
             {},
             {}},
        Look{"a font too large to keep, drawn by QPainter",
             [](TVkYearCal& c) {
                 // SetSize is used here instead of SetHeight as in the other looks.
                 c.Font()->SetSize(150);
                 c.SetNumColumns(1);
             },
             {40, 0},
             {900, 700}}),
    [](const testing::TestParamInfo<Look>& info) { return std::to_string(info.index); });

}  // namespace
