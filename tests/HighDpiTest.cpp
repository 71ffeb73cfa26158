// Run with QT_SCALE_FACTOR set (1.5, 1.75 and 2): the calendar keeps its layout in its own
// pixels and paints the screen's device pixels.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QWindow>
#include <cmath>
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

// The device pixels where the screen does not show the calendar's surface; the calendar
// must stand at the window's corner.
int ScreenDiffers(const ShownCalendar& shown) {
    const auto* screen = dynamic_cast<const QImage*>(shown.window->backingStore()->paintDevice());
    const QImage& surface = ControlPrivate(shown.calendar).Surface();
    if (screen == nullptr || screen->width() < surface.width() ||
        screen->height() < surface.height()) {
        ADD_FAILURE() << "no screen image of the surface's size";
        return -1;
    }
    int count = 0;
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            count += screen->pixel(x, y) != surface.pixel(x, y);
        }
    }
    return count;
}

}  // namespace

// Where the calendar's corner lands on a whole device pixel, its paint goes straight into
// the window's image, device pixel for device pixel what an image of it at the ratio holds;
// elsewhere it paints a surface and Qt places that.
TEST(HighDpi, TheWindowShowsThePaintsDevicePixelsWhereTheCornerIsWhole) {
    ShownCalendar shown;
    shown.UseStoredLook();
    const qreal ratio = Ratio(shown);
    for (const QPoint corner : {QPoint(0, 0), QPoint(2, 4), QPoint(3, 5), QPoint(8, 1)}) {
        shown.calendar->move(corner);
        shown.Settle();
        const QPointF device = QPointF(corner) * ratio;
        const bool whole =
            device.x() == std::round(device.x()) && device.y() == std::round(device.y());
        EXPECT_EQ(ControlPrivate(shown.calendar).ShownDirectly, whole)
            << corner.x() << "," << corner.y();
        if (!whole) {
            continue;
        }
        const QImage painted = shown.calendar->PaintToImage(ratio);
        const auto* screen =
            dynamic_cast<const QImage*>(shown.window->backingStore()->paintDevice());
        ASSERT_NE(screen, nullptr);
        QImage shownPart = screen->copy(QRect(device.toPoint(), painted.size()));
        shownPart.setDevicePixelRatio(ratio);
        EXPECT_EQ(shownPart.convertToFormat(QImage::Format_RGB32),
                  painted.convertToFormat(QImage::Format_RGB32))
            << corner.x() << "," << corner.y();
    }
}

TEST(HighDpi, TheSurfaceHoldsTheDevicePixelsOfTheVisiblePart) {
    ShownCalendar shown;
    shown.UseStoredLook();
    const qreal ratio = Ratio(shown);
    ASSERT_GT(ratio, 1) << "run with QT_SCALE_FACTOR above 1";
    const QImage& surface = ControlPrivate(shown.calendar).Surface();
    EXPECT_EQ(surface.devicePixelRatio(), ratio);
    EXPECT_EQ(surface.size(), Device(shown, shown.calendar->rect()).size());

    // The layout does not follow the ratio: it is measured in the control's pixels.
    ImageDevice measure(nullptr, {}, QPalette());
    const QSize digit = measure.TextExtent("8", shown.calendar->Font()->Description());
    EXPECT_EQ(Private(shown.calendar).DigitWidth, digit.width());
    EXPECT_EQ(Private(shown.calendar).RowHeight, digit.height());
    EXPECT_EQ(shown.calendar->size(), shown.calendar->sizeHint());
}

TEST(HighDpi, LinesCoverTheDevicePixelsOfTheirPixelsAndTextIsRasterisedAnew) {
    ShownCalendar shown;
    shown.UseStoredLook();
    const QImage& surface = ControlPrivate(shown.calendar).Surface();
    const YearCalGeometry geometry = Private(shown.calendar).Geometry();
    const int height = shown.calendar->Height();
    const int width = shown.calendar->Width();

    // A line is its thickness from the device edge of its pixel: it covers the pixel and
    // at most reaches into the next one.
    const int thickness = ImageDevice::LineThickness(Ratio(shown));
    const int x = geometry.VerticalLineX(1);
    const QRect vertical = Device(shown, QRect(x, 0, 1, 2));
    EXPECT_GE(thickness, vertical.width());
    EXPECT_TRUE(AllOf(surface, QRect(vertical.left(), 0, thickness, vertical.height()), Qt::black));
    EXPECT_TRUE(AllOf(surface, Device(shown, QRect(x - 1, 0, 1, 2)), kSilver));
    EXPECT_TRUE(
        AllOf(surface, QRect(vertical.left() + thickness, 0, 1, vertical.height()), kSilver));
    const int y = geometry.HorizontalLineY(1);
    const QRect horizontal = Device(shown, QRect(0, y, 3, 1));
    EXPECT_GE(thickness, horizontal.height());
    EXPECT_TRUE(
        AllOf(surface, QRect(0, horizontal.top(), horizontal.width(), thickness), Qt::black));
    EXPECT_TRUE(AllOf(surface, Device(shown, QRect(0, y - 1, 3, 1)), kSilver));
    EXPECT_TRUE(
        AllOf(surface, QRect(0, horizontal.top() + thickness, horizontal.width(), 1), kSilver));
    EXPECT_TRUE(AllOf(surface, Device(shown, QRect(width - 1, height - 1, 1, 1)), kSilver));

    // The same paint at ratio 1, scaled up, is not what the screen shows: the glyphs were
    // rendered at the device resolution.
    QImage plain(width, height, QImage::Format_RGB32);
    {
        ImageDevice device(&plain, QPoint(0, 0), shown.calendar->palette());
        ControlPrivate(shown.calendar).PaintTo(device);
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
    const YearCalGeometry geometry = Private(shown.calendar).Geometry();
    const TPoint cell = geometry.CellOrigin(geometry.BlockOrigin(1), 3, 2);
    const QPoint press(cell.X + geometry.DigitWidth, cell.Y + geometry.RowHeight / 2);
    const QImage before = ControlPrivate(shown.calendar).Surface().copy();

    QTest::mousePress(shown.window->windowHandle(), Qt::LeftButton, {}, press);
    const QImage& pressed = ControlPrivate(shown.calendar).Surface();
    const int left = cell.X - 1, right = cell.X + 2 * geometry.DigitWidth + 1;
    const int top = cell.Y, bottom = cell.Y + geometry.RowHeight;
    // The three edges of the bracket, each logical pixel once: along an edge the device
    // pixels of its pixels, across it the line's thickness.
    const int thickness = ImageDevice::LineThickness(Ratio(shown));
    const QRect edges[] = {Device(shown, QRect(left, top, right - left, 1)),
                           Device(shown, QRect(right, top, 1, bottom - top)),
                           Device(shown, QRect(left + 1, bottom, right - left, 1))};
    const QRect covered[] = {QRect(edges[0].topLeft(), QSize(edges[0].width(), thickness)),
                             QRect(edges[1].topLeft(), QSize(thickness, edges[1].height())),
                             QRect(edges[2].topLeft(), QSize(edges[2].width(), thickness))};
    int inverted = 0;
    for (int y = 0; y < pressed.height(); ++y) {
        for (int x = 0; x < pressed.width(); ++x) {
            bool onEdge = false;
            for (const QRect& edge : covered) {
                onEdge = onEdge || edge.contains(x, y);
            }
            const QRgb expected = onEdge ? before.pixel(x, y) ^ 0x00FFFFFF : before.pixel(x, y);
            ASSERT_EQ(pressed.pixel(x, y), expected) << x << "," << y;
            inverted += onEdge;
        }
    }
    EXPECT_GT(inverted, 0);
    QTest::mouseRelease(shown.window->windowHandle(), Qt::LeftButton, {}, press);
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), before);
}

// The press copies to the screen only what it drew, a line's reach into the next pixel
// included: the screen then shows the surface, device pixel for device pixel.
TEST(HighDpi, TheScreenShowsAllOfTheOutline) {
    ShownCalendar shown;
    shown.UseStoredLook();
    shown.calendar->SetLineColor(clWhite);
    QObject::connect(shown.calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
    shown.Settle();
    ASSERT_EQ(shown.calendar->pos(), QPoint(0, 0));
    const auto differing = [&] { return ScreenDiffers(shown); };
    ASSERT_EQ(differing(), 0);
    const QImage before = ControlPrivate(shown.calendar).Surface().copy();
    const QRect band = shown.calendar->DayRect(1, 15);
    QTest::mousePress(shown.window->windowHandle(), Qt::LeftButton, {}, band.center());
    ASSERT_NE(ControlPrivate(shown.calendar).Surface(), before);
    EXPECT_EQ(differing(), 0);
    QTest::mouseRelease(shown.window->windowHandle(), Qt::LeftButton, {}, band.center());
    EXPECT_EQ(differing(), 0);
}

// A drag redraws only the days whose selection changed, under the press outline: the
// screen follows each move, the selected days' boxes are in the selection's colour to their
// device pixels' edges, and after the release no pixel differs from a whole paint.
TEST(HighDpi, ADragDrawsTheSelectionAsAWholePaintDoes) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    calendar.SetToday(TVkYearCal::NoToday);
    calendar.SetLineColor(clWhite);
    calendar.SetSelectionMode(TVkYearCal::TSelectionMode::Range);
    shown.Settle();
    ASSERT_EQ(calendar.pos(), QPoint(0, 0));
    const QColor highlight = ToQColor(clHighlight, calendar.palette());
    const auto day = [](int month, int d) {
        return EncodeDate(1997, static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(d));
    };
    // The device pixels of a day's number box, and its top-left one.
    const auto box = [&](TDateTime date) {
        const QRect band = calendar.DayRect(date);
        return Device(shown, QRect(band.left() + calendar.HorzDayGap() / 2, band.top(),
                                   2 * Private(calendar).DigitWidth, Private(calendar).RowHeight));
    };
    QWindow* window = shown.window->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, calendar.DayRect(day(3, 10)).center());
    const struct {
        QPoint to;
        TDateTime selected, unselected;
    } moves[] = {
        {calendar.DayRect(day(4, 25)).center(), day(4, 20), day(4, 26)},
        {calendar.DayRect(day(3, 5)).center(), day(3, 6), day(3, 11)},
        {calendar.DayRect(day(3, 14)).center(), day(3, 13), day(3, 5)},
    };
    for (const auto& move : moves) {
        QTest::mouseMove(window, move.to);
        shown.Settle();
        const QImage& surface = ControlPrivate(shown.calendar).Surface();
        const QRect selected = box(move.selected);
        EXPECT_EQ(surface.pixelColor(selected.topLeft()), highlight);
        EXPECT_EQ(surface.pixelColor(selected.bottomRight()), highlight);
        EXPECT_NE(surface.pixelColor(box(move.unselected).topLeft()), highlight);
        EXPECT_EQ(ScreenDiffers(shown), 0);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, calendar.DayRect(day(3, 14)).center());
    EXPECT_EQ(ScreenDiffers(shown), 0);
    const QImage drawn = ControlPrivate(shown.calendar).Surface().copy();
    calendar.Repaint();
    EXPECT_EQ(ControlPrivate(shown.calendar).Surface(), drawn);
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
    const YearCalGeometry geometry = Private(shown.calendar).Geometry();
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

namespace {

// A device pixel ratio and the thickness, in device pixels, of every line drawn at it.
struct RatioCase {
    qreal Ratio;
    int Thickness;
    friend void PrintTo(const RatioCase& c, std::ostream* out) { *out << "ratio " << c.Ratio; }
};

class AtRatio : public testing::TestWithParam<RatioCase> {};

// The lengths of the runs of marked device pixels that cross an edge inside a window of
// the control's pixels: down each device column for an edge that runs across, along each
// device row for one that runs down.
std::vector<int> CrossingRuns(const QImage& image, const QRect& window, bool edgeRunsAcross,
                              const std::function<bool(QPoint)>& marked) {
    const QRect device = ImageDevice::DeviceRectFor(window, image.devicePixelRatio());
    std::vector<int> runs;
    const int lines = edgeRunsAcross ? device.width() : device.height();
    const int length = edgeRunsAcross ? device.height() : device.width();
    for (int line = 0; line < lines; ++line) {
        int run = 0;
        for (int i = 0; i <= length; ++i) {
            const QPoint at =
                device.topLeft() + (edgeRunsAcross ? QPoint(line, i) : QPoint(i, line));
            if (i < length && marked(at)) {
                ++run;
            } else if (run > 0) {
                runs.push_back(run);
                run = 0;
            }
        }
    }
    return runs;
}

}  // namespace

// Drawn on an image of the ratio, whatever the screen's: the separating lines, the press
// outline's edges and the dotted focus rectangle's edges are all one thickness.
TEST_P(AtRatio, LinesOutlineAndFocusRectangleHaveOneThickness) {
    const auto [ratio, thickness] = GetParam();
    SetTodaySource([] { return EncodeDate(1997, 1, 15); });
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    calendar.SetLineColor(clFuchsia);
    calendar.SetKeyboardNavigation(true);
    QObject::connect(&calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});
    shown.Settle();

    QImage image(ImageDevice::DeviceRectFor(calendar.rect(), ratio).size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    ImageDevice device(&image, QPoint(0, 0), calendar.palette());
    ControlPrivate(calendar).SetDeviceOverride(&device);
    struct Unbind {
        TVkYearCal& calendar;
        ~Unbind() {
            ControlPrivate(calendar).SetDeviceOverride(nullptr);
            SetTodaySource(nullptr);
        }
    } unbind{calendar};
    calendar.Repaint();
    const QImage plain = image.copy();
    shown.window->activateWindow();
    calendar.setFocus();
    shown.Settle();
    ASSERT_TRUE(calendar.hasFocus());
    const QImage focused = image.copy();
    // Today, where the keyboard starts: pressing it leaves the focus rectangle in place.
    const QRect band = calendar.DayRect(1, 15);
    QTest::mousePress(shown.window->windowHandle(), Qt::LeftButton, {}, band.center());
    const QImage pressed = image.copy();
    QTest::mouseRelease(shown.window->windowHandle(), Qt::LeftButton, {}, band.center());
    EXPECT_EQ(image, focused);

    const YearCalGeometry geometry = Private(calendar).Geometry();
    const auto isLine = [&](QPoint at) { return plain.pixelColor(at) == QColor(Qt::magenta); };
    const auto isFocus = [&](QPoint at) { return focused.pixel(at) != plain.pixel(at); };
    const auto isOutline = [&](QPoint at) { return pressed.pixel(at) != focused.pixel(at); };
    struct Edge {
        std::string name;
        QRect window;
        bool runsAcross;
        std::function<bool(QPoint)> marked;
        bool solid;
    };
    std::vector<Edge> edges;
    const int firstLineY = geometry.HorizontalLineY(1);
    const int firstLineX = geometry.VerticalLineX(1);
    for (int i = 1; i < calendar.NumColumns(); ++i) {
        const int x = geometry.VerticalLineX(i);
        edges.push_back({"vertical line " + std::to_string(i), QRect(x - 2, 2, 5, firstLineY - 4),
                         false, isLine, true});
    }
    for (int j = 1; j < geometry.Rows(); ++j) {
        const int y = geometry.HorizontalLineY(j);
        edges.push_back({"horizontal line " + std::to_string(j), QRect(2, y - 2, firstLineX - 4, 5),
                         true, isLine, true});
    }
    // The focus rectangle surrounds the day's band; each edge away from its corners.
    const QRect& f = band;
    edges.push_back(
        {"focus top", QRect(f.left() + 2, f.top() - 2, f.width() - 4, 5), true, isFocus, false});
    edges.push_back({"focus bottom", QRect(f.left() + 2, f.bottom() - 2, f.width() - 4, 5), true,
                     isFocus, false});
    edges.push_back(
        {"focus left", QRect(f.left() - 2, f.top() + 2, 5, f.height() - 4), false, isFocus, false});
    edges.push_back({"focus right", QRect(f.right() - 2, f.top() + 2, 5, f.height() - 4), false,
                     isFocus, false});
    // The outline brackets the day's number, from a pixel left of its cell to a pixel right
    // of it, open to the left.
    const TPoint cell = geometry.CellOrigin(geometry.BlockOrigin(1), 3, 2);
    const int left = cell.X - 1, right = cell.X + 2 * geometry.DigitWidth + 1;
    const int top = cell.Y, bottom = cell.Y + geometry.RowHeight;
    edges.push_back(
        {"outline top", QRect(left + 2, top - 2, right - left - 3, 5), true, isOutline, true});
    edges.push_back(
        {"outline right", QRect(right - 2, top + 2, 5, bottom - top - 3), false, isOutline, true});
    edges.push_back({"outline bottom", QRect(left + 3, bottom - 2, right - left - 3, 5), true,
                     isOutline, true});

    for (const Edge& edge : edges) {
        const std::vector<int> runs =
            CrossingRuns(image, edge.window, edge.runsAcross, edge.marked);
        const QRect device = ImageDevice::DeviceRectFor(edge.window, ratio);
        // A solid edge is crossed once on every device line along it; a dotted one on some.
        if (edge.solid) {
            EXPECT_EQ(static_cast<int>(runs.size()),
                      edge.runsAcross ? device.width() : device.height())
                << edge.name;
        } else {
            EXPECT_GT(runs.size(), 2u) << edge.name;
        }
        EXPECT_EQ(runs, std::vector<int>(runs.size(), thickness)) << edge.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, AtRatio,
                         testing::Values(RatioCase{1, 1}, RatioCase{1.25, 2}, RatioCase{1.5, 2},
                                         RatioCase{1.75, 2}, RatioCase{2, 2}, RatioCase{2.5, 3}),
                         [](const testing::TestParamInfo<RatioCase>& info) {
                             return "x" + std::to_string(static_cast<int>(info.param.Ratio * 100));
                         });
