#include <gtest/gtest.h>

#include <QPainter>

#include "ImageDevice.h"

namespace {

QImage Blank(QColor color) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

std::vector<QPoint> PixelsOf(const QImage& image, QColor color) {
    std::vector<QPoint> found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color) {
                found.emplace_back(x, y);
            }
        }
    }
    return found;
}

}  // namespace

TEST(ImageDevice, LinesLeaveOutTheirEndPoint) {
    const struct {
        TPoint from, to;
        std::vector<QPoint> pixels;
    } cases[] = {
        {{2, 3}, {5, 3}, {{2, 3}, {3, 3}, {4, 3}}}, {{5, 3}, {2, 3}, {{3, 3}, {4, 3}, {5, 3}}},
        {{4, 1}, {4, 4}, {{4, 1}, {4, 2}, {4, 3}}}, {{4, 4}, {4, 1}, {{4, 2}, {4, 3}, {4, 4}}},
        {{1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}}, {{3, 3}, {3, 3}, {}},
    };
    for (const auto& c : cases) {
        QImage image = Blank(Qt::white);
        {
            ImageDevice device(&image, QPoint(0, 0), QPalette());
            device.MoveTo(c.from);
            device.LineTo(c.to, TPen{clBlack, pmCopy});
        }
        auto pixels = PixelsOf(image, Qt::black);
        std::sort(pixels.begin(), pixels.end(), [](QPoint a, QPoint b) {
            return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
        });
        EXPECT_EQ(pixels, c.pixels)
            << c.from.X << "," << c.from.Y << " to " << c.to.X << "," << c.to.Y;
    }
}

TEST(ImageDevice, ExclusiveOrPolylineInvertsUnderWhiteAndUndoesItself) {
    QImage image = Blank(QColor(10, 200, 30));
    const QImage before = image.copy();
    const TPoint bracket[] = {{3, 2}, {10, 2}, {10, 8}, {3, 8}};
    const TPen xorWhite{clWhite, pmXor};
    {
        ImageDevice device(&image, QPoint(0, 0), QPalette());
        device.Polyline(bracket, xorWhite);
    }
    const QColor inverted(245, 55, 225);
    // Top edge 3..9, right edge 2..7 at x 10, bottom edge 4..10 at y 8: no pixel twice.
    EXPECT_EQ(PixelsOf(image, inverted).size(), 7u + 6u + 7u);
    EXPECT_EQ(image.pixelColor(3, 2), inverted);
    EXPECT_EQ(image.pixelColor(10, 2), inverted);
    EXPECT_EQ(image.pixelColor(10, 8), inverted);
    EXPECT_EQ(image.pixelColor(3, 8), before.pixelColor(3, 8));
    {
        ImageDevice device(&image, QPoint(0, 0), QPalette());
        device.Polyline(bracket, xorWhite);
    }
    EXPECT_EQ(image, before);
}

TEST(ImageDevice, DrawsInControlCoordinatesShiftedByTheSurfaceOrigin) {
    QImage image = Blank(Qt::white);
    {
        ImageDevice device(&image, QPoint(100, 50), QPalette());
        device.FillRect({100, 50, 102, 53}, clRed);
        device.FillRect({5, 5, 2, 2}, clBlue);  // empty: right and bottom before left and top
    }
    EXPECT_EQ(PixelsOf(image, Qt::red).size(), 6u);
    EXPECT_EQ(image.pixelColor(1, 2), QColor(Qt::red));
    EXPECT_TRUE(PixelsOf(image, Qt::blue).empty());
}

TEST(ImageDevice, TextSitsOnAnOpaqueBackgroundOfItsExtent) {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const FontDescription font{"Arial", -20, 0};
    QSize extent;
    {
        ImageDevice device(&image, QPoint(0, 0), QPalette());
        extent = device.TextExtent("88", font);
        device.TextOut({4, 5}, "88", font, clRed, clSilver);
    }
    ASSERT_GT(extent.width(), 0);
    ASSERT_GT(extent.height(), 0);
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const bool inside = QRect(QPoint(4, 5), extent).contains(x, y);
            if (!inside) {
                ASSERT_EQ(pixel, QColor(Qt::white)) << x << "," << y;
            } else {
                // Glyphs are not smoothed: each pixel is the text or the background colour.
                ASSERT_TRUE(pixel == QColor(Qt::red) || pixel == QColor(192, 192, 192))
                    << x << "," << y;
                red += pixel == QColor(Qt::red);
            }
        }
    }
    EXPECT_GT(red, 20);
}

TEST(ImageDevice, MeasuresWithoutAnImageAndBoundsAbsurdSizes) {
    ImageDevice device(nullptr, QPoint(0, 0), QPalette());
    const QSize small = device.TextExtent("8", {"Arial", -11, 0});
    EXPECT_GT(small.width(), 0);
    EXPECT_GT(small.height(), 0);
    device.TextOut({0, 0}, "8", {"Arial", -11, 0}, clRed, clWhite);  // nothing to draw on
    EXPECT_EQ(ImageDevice::PixelSizeFor(-11), 11);
    EXPECT_EQ(ImageDevice::PixelSizeFor(11), 11);
    EXPECT_GT(ImageDevice::PixelSizeFor(0), 0);
    EXPECT_EQ(ImageDevice::PixelSizeFor(INT32_MIN), ImageDevice::PixelSizeFor(INT32_MAX));
}

// Marks stacked far above and below a letter put ink well outside the text's box: a few
// take more room than usual to rasterise, many more are left to QPainter. Either way the
// device must give exactly what QPainter draws, on the first draw and from its cache.
TEST(ImageDevice, InkFarOutsideTheBoxIsDrawnAsQPainterDrawsIt) {
    const FontDescription font{"DejaVu Sans", -20, 0};
    const QPoint at(10, 60);
    for (const QString& text :
         {QStringLiteral(
              "A\u0301\u0301\u0301\u0301\u0301\u0301\u0301g\u0323\u0323\u0323\u0323\u0323"),
          QStringLiteral("A\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301g\u0323"
                         "\u0323\u0323\u0323\u0323\u0323\u0323\u0323")}) {
        QImage expected(80, 160, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            const QFont qfont = ImageDevice::QtFont(font);
            const QFontMetrics metrics(qfont);
            QPainter painter(&expected);
            painter.fillRect(QRect(at, QSize(metrics.horizontalAdvance(text), metrics.height())),
                             QColor(192, 192, 192));
            painter.setFont(qfont);
            painter.setPen(Qt::red);
            painter.drawText(at + QPoint(0, metrics.ascent()), text);
        }
        ASSERT_GT(PixelsOf(expected, Qt::red).size(), 40u) << text.size();
        for (int draw = 1; draw <= 2; ++draw) {
            QImage actual(expected.size(), QImage::Format_RGB32);
            actual.fill(Qt::white);
            {
                ImageDevice device(&actual, QPoint(0, 0), QPalette());
                device.TextOut({at.x(), at.y()}, text, font, clRed, clSilver);
            }
            EXPECT_EQ(actual, expected) << text.size() << " characters, draw " << draw;
        }
    }
}
