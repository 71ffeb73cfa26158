// Run with QT_SCALE_FACTOR set (1.5 and 2): the calendar keeps its layout in its own
// pixels and paints the screen's device pixels.
#include <gtest/gtest.h>

#include <QWindow>
#include <string>

#include "CalendarTesting.h"
#include "ImageDevice.h"

namespace {

qreal Ratio(const ShownCalendar& shown) {
    return shown.calendar->devicePixelRatioF();
}

QRect Device(const ShownCalendar& shown, const QRect& logical) {
    return ImageDevice::DeviceRectFor(logical, Ratio(shown));
}

// Whether every device pixel of the rectangle has the colour.
bool AllOf(const QImage& image, const QRect& rect, QColor color) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixelColor(x, y) != color) {
                return false;
            }
        }
    }
    return true;
}

const QColor kSilver(192, 192, 192);

}  // namespace

TEST(HighDpi, TheSurfaceHoldsTheDevicePixelsOfTheVisiblePart) {
    ShownCalendar shown;
    shown.UseStoredLook();
    const qreal ratio = Ratio(shown);
    ASSERT_GT(ratio, 1) << "run with QT_SCALE_FACTOR above 1";
    const QImage& surface = shown.calendar->Surface();
    EXPECT_EQ(surface.devicePixelRatio(), ratio);
    EXPECT_EQ(surface.size(), Device(shown, shown.calendar->rect()).size());

    // The layout does not follow the ratio: it is measured in the control's pixels.
    ImageDevice measure(nullptr, {}, QPalette());
    const QSize digit = measure.TextExtent("8", shown.calendar->Font()->Description());
    EXPECT_EQ(shown.calendar->DigitWidth(), digit.width());
    EXPECT_EQ(shown.calendar->RowHeight(), digit.height());
    EXPECT_EQ(shown.calendar->size(), shown.calendar->sizeHint());
}

TEST(HighDpi, LinesCoverTheDevicePixelsOfTheirPixelsAndTextIsRasterisedAnew) {
    ShownCalendar shown;
    shown.UseStoredLook();
    const QImage& surface = shown.calendar->Surface();
    const YearCalGeometry geometry = shown.calendar->Geometry();
    const int height = shown.calendar->Height();
    const int width = shown.calendar->Width();

    const int x = geometry.VerticalLineX(1);
    EXPECT_TRUE(AllOf(surface, Device(shown, QRect(x, 0, 1, 2)), Qt::black));
    EXPECT_TRUE(AllOf(surface, Device(shown, QRect(x - 1, 0, 1, 2)), kSilver));
    EXPECT_TRUE(AllOf(surface, Device(shown, QRect(x + 1, 0, 1, 2)), kSilver));
    const int y = geometry.HorizontalLineY(1);
    EXPECT_TRUE(AllOf(surface, Device(shown, QRect(0, y, 3, 1)), Qt::black));
    EXPECT_TRUE(AllOf(surface, Device(shown, QRect(0, y + 1, 3, 1)), kSilver));
    EXPECT_TRUE(AllOf(surface, Device(shown, QRect(width - 1, height - 1, 1, 1)), kSilver));

    // The same paint at ratio 1, scaled up, is not what the screen shows: the glyphs were
    // rendered at the device resolution.
    QImage plain(width, height, QImage::Format_RGB32);
    {
        ImageDevice device(&plain, QPoint(0, 0), shown.calendar->palette());
        shown.calendar->PaintTo(device);
    }
    const QImage scaled =
        plain.scaled(surface.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(surface.format());
    QImage screen = surface;
    screen.setDevicePixelRatio(1);
    const TPoint january = geometry.BlockOrigin(1);
    const QRect title =
        Device(shown, QRect(january.X, january.Y, geometry.ContentWidth(), geometry.RowHeight));
    EXPECT_NE(screen.copy(title), scaled.copy(title));
}

TEST(HighDpi, TheOutlineCoversItsDevicePixelsAndItsSecondDrawingRestoresThem) {
    ShownCalendar shown;
    shown.UseStoredLook();
    shown.calendar->SetLineColor(clWhite);
    QObject::connect(shown.calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
    const YearCalGeometry geometry = shown.calendar->Geometry();
    const TPoint cell = geometry.CellOrigin(geometry.BlockOrigin(1), 3, 2);
    const QPoint press(cell.X + geometry.DigitWidth, cell.Y + geometry.RowHeight / 2);
    const QImage before = shown.calendar->Surface().copy();

    QTest::mousePress(shown.window->windowHandle(), Qt::LeftButton, {}, press);
    const QImage& pressed = shown.calendar->Surface();
    const int left = cell.X - 1, right = cell.X + 2 * geometry.DigitWidth + 1;
    const int top = cell.Y, bottom = cell.Y + geometry.RowHeight;
    // The three edges of the bracket, each logical pixel once.
    const QRect edges[] = {Device(shown, QRect(left, top, right - left, 1)),
                           Device(shown, QRect(right, top, 1, bottom - top)),
                           Device(shown, QRect(left + 1, bottom, right - left, 1))};
    int inverted = 0;
    for (int y = 0; y < pressed.height(); ++y) {
        for (int x = 0; x < pressed.width(); ++x) {
            bool onEdge = false;
            for (const QRect& edge : edges) {
                onEdge = onEdge || edge.contains(x, y);
            }
            const QRgb expected = onEdge ? before.pixel(x, y) ^ 0x00FFFFFF : before.pixel(x, y);
            ASSERT_EQ(pressed.pixel(x, y), expected) << x << "," << y;
            inverted += onEdge;
        }
    }
    EXPECT_GT(inverted, 0);
    QTest::mouseRelease(shown.window->windowHandle(), Qt::LeftButton, {}, press);
    EXPECT_EQ(shown.calendar->Surface(), before);
}

TEST(HighDpi, PressesGiveTheSameDaysAsAtRatioOne) {
    ShownCalendar shown;
    shown.UseStoredLook();
    std::vector<std::string> picked;
    QObject::connect(shown.calendar, &TVkYearCal::OnClick, [&](TObject*, TDateTime date) {
        std::uint16_t y, m, d;
        DecodeDate(date, y, m, d);
        picked.push_back(std::to_string(d) + "/" + std::to_string(m));
    });
    const YearCalGeometry geometry = shown.calendar->Geometry();
    const struct {
        int month, column, row;
        std::string date;
    } days[] = {{1, 3, 2, "15/1"}, {1, 0, 0, "1/1"},    {1, 6, 5, "31/1"},
                {6, 0, 0, "1/6"},  {12, 3, 4, "31/12"}, {8, 6, 1, "9/8"}};
    std::vector<std::string> expected;
    for (const auto& day : days) {
        const TPoint cell =
            geometry.CellOrigin(geometry.BlockOrigin(day.month), day.column, day.row);
        QTest::mouseClick(shown.window->windowHandle(), Qt::LeftButton, {},
                          QPoint(cell.X + geometry.DigitWidth, cell.Y + geometry.RowHeight / 2));
        expected.push_back(day.date);
    }
    EXPECT_EQ(picked, expected);
}
