// The painter device leaves out a text's background where it changes no pixel: its SVG,
// rasterised, is the picture of the same drawing with every background drawn.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <functional>

#include "CalendarTesting.h"
#include "ImageDevice.h"
#include "PainterDevice.h"

namespace {

// Hands every call on to another device, a text's background as a fill of its own before
// the text: what the painter device drew before it left backgrounds out.
class EveryBackground : public DrawingDevice {
public:
    explicit EveryBackground(DrawingDevice& device) : device_(device) {}

    void FillRect(const TRect& rect, TColor color) override { device_.FillRect(rect, color); }
    void TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                 std::optional<TColor> background) override {
        if (background) {
            const QSize extent = device_.TextExtent(text, font);
            device_.FillRect({at.X, at.Y, at.X + extent.width(), at.Y + extent.height()},
                             *background);
        }
        device_.TextOut(at, text, font, color, std::nullopt);
    }
    QSize TextExtent(const QString& text, const FontDescription& font) override {
        return device_.TextExtent(text, font);
    }

protected:
    void DrawLine(TPoint from, TPoint to, const TPen& pen) override {
        device_.MoveTo(from);
        device_.LineTo(to, pen);
    }

private:
    DrawingDevice& device_;
};

using Drawing = std::function<void(QPainter&, DrawingDevice&)>;

// The SVG of the drawing through a painter device, or with every background drawn.
QByteArray Svg(QSize size, const Drawing& draw, bool everyBackground) {
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter(&generator);
    PainterDevice device(painter, QPalette());
    EveryBackground all(device);
    draw(painter, everyBackground ? static_cast<DrawingDevice&>(all) : device);
    painter.end();
    return svg;
}

// As a viewer shows it, `scale` pixels to a pixel of the drawing; smoothed.
QImage Rasterised(const QByteArray& svg, qreal scale) {
    QSvgRenderer renderer(svg);
    QImage image((renderer.viewBoxF().size() * scale).toSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

qsizetype Rectangles(const QByteArray& svg) {
    return svg.count("<rect");
}

// At 1, where edges meet whole pixels, and at 1.5 and 2, where smoothing shades the pixels
// across them.
void ExpectSamePictures(const QByteArray& actual, const QByteArray& expected) {
    for (const qreal scale : {1.0, 1.5, 2.0}) {
        const QImage a = Rasterised(actual, scale);
        const QImage b = Rasterised(expected, scale);
        ASSERT_EQ(a.size(), b.size());
        qsizetype differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                differing += a.pixel(x, y) != b.pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << "at scale " << scale;
    }
}

const FontDescription kArial{QStringLiteral("Arial"), -11, 0};
const QSize kRoom(120, 60);
// Where the text whose background is in question stands; 12 pixels high in kArial.
constexpr TPoint kProbe{40, 20};

struct BackgroundCase {
    const char* Name;
    // Drawn after the background fill and before the text "12" at kProbe on clSilver; its
    // own texts without a background, so that the probe's is the only one in question.
    Drawing Before;
    bool Written;
    // The fill under everything; no fill at all when empty.
    TRect Fill{0, 0, kRoom.width(), kRoom.height()};
    friend void PrintTo(const BackgroundCase& c, std::ostream* out) { *out << c.Name; }
};

class PainterDeviceBackground : public testing::TestWithParam<BackgroundCase> {};

TEST_P(PainterDeviceBackground, IsLeftOutOnlyWhereItChangesNoPixel) {
    const BackgroundCase& c = GetParam();
    const Drawing draw = [&](QPainter& painter, DrawingDevice& device) {
        if (c.Fill.Right > c.Fill.Left) {
            device.FillRect(c.Fill, clSilver);
        }
        c.Before(painter, device);
        device.TextOut(kProbe, QStringLiteral("12"), kArial, clBlack, clSilver);
    };
    const QByteArray actual = Svg(kRoom, draw, false);
    const QByteArray expected = Svg(kRoom, draw, true);
    EXPECT_EQ(Rectangles(actual), Rectangles(expected) - (c.Written ? 0 : 1));
    ExpectSamePictures(actual, expected);
}

void Nothing(QPainter&, DrawingDevice&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, PainterDeviceBackground,
    testing::Values(
        BackgroundCase{"OnThePlainFill", Nothing, false},
        BackgroundCase{"OverAMarksStripe",
                       [](QPainter&, DrawingDevice& d) {
                           d.FillRect({38, 26, 56, 29}, clRed);
                       },
                       true},
        BackgroundCase{"OverASelection",
                       [](QPainter&, DrawingDevice& d) {
                           d.FillRect({kProbe.X, kProbe.Y, 52, 32}, clHighlight);
                       },
                       true},
        // The pixel the stripe and the text share may be shaded by either.
        BackgroundCase{"TouchingAStripe",
                       [](QPainter&, DrawingDevice& d) {
                           d.FillRect({30, 20, 40, 32}, clRed);
                       },
                       true},
        BackgroundCase{"APixelFromAStripe",
                       [](QPainter&, DrawingDevice& d) {
                           d.FillRect({30, 20, 39, 32}, clRed);
                       },
                       false},
        BackgroundCase{"BesideALine",
                       [](QPainter&, DrawingDevice& d) {
                           d.MoveTo({kProbe.X + 12, 0});
                           d.LineTo({kProbe.X + 12, kRoom.height()}, TPen());
                       },
                       true},
        BackgroundCase{
            "OverAnotherTextsGlyphs",
            [](QPainter&, DrawingDevice& d) {
                d.TextOut({20, kProbe.Y}, QStringLiteral("Janeiro"), kArial, clNavy, std::nullopt);
            },
            true},
        // Digits leave the top and bottom of their line empty.
        BackgroundCase{"UnderTheLineOfNumbersAbove",
                       [](QPainter&, DrawingDevice& d) {
                           d.TextOut({kProbe.X, kProbe.Y - 12}, QStringLiteral("28"), kArial,
                                     clBlack, std::nullopt);
                       },
                       false},
        BackgroundCase{"OnAFillThatCoversAStripeAgain",
                       [](QPainter&, DrawingDevice& d) {
                           d.FillRect({38, 26, 56, 29}, clRed);
                           d.FillRect({0, 0, kRoom.width(), kRoom.height()}, clSilver);
                       },
                       false},
        BackgroundCase{"ThroughATranslucentPainter",
                       [](QPainter& p, DrawingDevice&) { p.setOpacity(0.5); }, true},
        BackgroundCase{"WithoutAFillUnder", Nothing, true, {}},
        BackgroundCase{"AtTheFillsEdge", Nothing, true, {kProbe.X, kProbe.Y, 100, 40}}),
    [](const testing::TestParamInfo<BackgroundCase>& info) { return info.param.Name; });

struct Look {
    const char* Name;
    std::function<void(TVkYearCal&)> Apply;
    friend void PrintTo(const Look& look, std::ostream* out) { *out << look.Name; }
};

class PainterDeviceCalendar : public testing::TestWithParam<Look> {};

// Most backgrounds go, and none that shows.
TEST_P(PainterDeviceCalendar, RasterisesAsWithEveryBackground) {
    TVkYearCal calendar;
    ApplyStoredLook(calendar);
    GetParam().Apply(calendar);
    // Sized first, as PaintTo does, so that its background fill covers it.
    ImageDevice measuring(nullptr, QPoint(), calendar.palette());
    ControlPrivate(calendar).PaintTo(measuring);
    const Drawing paint = [&](QPainter&, DrawingDevice& device) {
        ControlPrivate(calendar).PaintTo(device);
    };
    const QByteArray actual = Svg(calendar.sizeHint(), paint, false);
    const QByteArray expected = Svg(calendar.sizeHint(), paint, true);
    EXPECT_LT(Rectangles(actual), Rectangles(expected));
    ExpectSamePictures(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, PainterDeviceCalendar,
    testing::Values(Look{"Stored", [](TVkYearCal&) {}},
                    Look{"FilledMarksWeekNumbersAndASelection",
                         [](TVkYearCal& c) {
                             c.SetWeekNumbers(true);
                             c.MarkDays(EncodeDate(1997, 2, 8), EncodeDate(1997, 2, 12), clYellow);
                             c.MarkDays(EncodeDate(1997, 2, 10), EncodeDate(1997, 2, 20), clAqua);
                             c.SetSelectionMode(TVkYearCal::TSelectionMode::Range);
                             c.SetSelectedRange(EncodeDate(1997, 5, 3), EncodeDate(1997, 5, 12));
                             c.MarkDays(EncodeDate(1997, 5, 10), EncodeDate(1997, 5, 20), clRed);
                         }},
                    Look{"StripesAndASelection",
                         [](TVkYearCal& c) {
                             c.SetMarkStyle(TVkYearCal::TMarkStyle::Stripes);
                             c.MarkDays(EncodeDate(1997, 2, 8), EncodeDate(1997, 2, 12), clYellow);
                             c.MarkDays(EncodeDate(1997, 2, 10), EncodeDate(1997, 2, 20), clGreen);
                             c.MarkDays(EncodeDate(1997, 2, 11), EncodeDate(1997, 2, 11), clNavy);
                             c.SetSelectionMode(TVkYearCal::TSelectionMode::Range);
                             c.SetSelectedRange(EncodeDate(1997, 7, 1), EncodeDate(1997, 7, 9));
                         }},
                    Look{"UnderlinedMarksAndTightGaps",
                         [](TVkYearCal& c) {
                             c.SetMarkStyle(TVkYearCal::TMarkStyle::Underline);
                             c.MarkDays(EncodeDate(1997, 3, 1), EncodeDate(1997, 3, 31), clFuchsia);
                             c.MarkDays(EncodeDate(1997, 3, 5), EncodeDate(1997, 3, 9), clTeal);
                             c.SetHorzDayGap(1);
                             c.SetHorzMonthGap(1);
                             c.SetVertMonthGap(1);
                         }},
                    Look{"UnderlinedItalicLargeSerif",
                         [](TVkYearCal& c) {
                             c.Font()->SetName("DejaVu Serif");
                             c.Font()->SetHeight(-26);
                             c.Font()->SetStyle(fsItalic | fsUnderline);
                             c.SetDisplayYear(true);
                             c.SetVertDayGap(3);
                         }}),
    [](const testing::TestParamInfo<Look>& info) { return info.param.Name; });

}  // namespace
