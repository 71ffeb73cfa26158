#include <gtest/gtest.h>

#include <QPainter>
#include <functional>
#include <string>

#include "ImageDevice.h"
#include "TextCache.h"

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

namespace {

// A device pixel ratio and the thickness, in device pixels, of every line drawn at it.
struct RatioCase {
    qreal Ratio;
    int Thickness;
    friend void PrintTo(const RatioCase& c, std::ostream* out) { *out << "ratio " << c.Ratio; }
};

class ImageDeviceAtRatio : public testing::TestWithParam<RatioCase> {
protected:
    // 24 by 24 of the control's pixels at the ratio.
    QImage Blank(QColor color) const {
        QImage image(ImageDevice::DeviceRectFor(QRect(0, 0, 24, 24), GetParam().Ratio).size(),
                     QImage::Format_RGB32);
        image.setDevicePixelRatio(GetParam().Ratio);
        image.fill(color);
        return image;
    }
    // The device pixel edge of a coordinate of the control.
    int Edge(int logical) const {
        return ImageDevice::DeviceRectFor(QRect(logical, 0, 1, 1), GetParam().Ratio).left();
    }
};

// The lengths of the runs of pixels of the colour in a row (or column) of device pixels.
std::vector<int> Runs(const QImage& image, int line, bool alongRow,
                      const std::function<bool(QRgb)>& marked) {
    std::vector<int> runs;
    const int count = alongRow ? image.width() : image.height();
    for (int i = 0, length = 0; i <= count; ++i) {
        const bool on = i < count && marked(alongRow ? image.pixel(i, line) : image.pixel(line, i));
        if (on) {
            ++length;
        } else if (length > 0) {
            runs.push_back(length);
            length = 0;
        }
    }
    return runs;
}

}  // namespace

// Each line, whichever control pixel it is on and whether it runs across or down, is one
// thickness; fills on both sides meet it, whether they were drawn before or after it.
TEST_P(ImageDeviceAtRatio, LinesHaveOneThicknessAndMeetTheFillsBesideThem) {
    const auto [ratio, thickness] = GetParam();
    for (const bool vertical : {true, false}) {
        // The control's point at a distance along the line and across it.
        const auto at = [vertical](int along, int across) {
            return vertical ? TPoint{across, along} : TPoint{along, across};
        };
        const auto fill = [&](ImageDevice& device, int from, int to, TColor color) {
            const TPoint a = at(2, from), b = at(20, to);
            device.FillRect(
                {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)},
                color);
        };
        for (const bool fillsFirst : {true, false}) {
            for (int line = 4; line < 12; ++line) {
                QImage image = Blank(Qt::white);
                {
                    ImageDevice device(&image, QPoint(0, 0), QPalette());
                    const auto fills = [&] {
                        fill(device, line - 3, line, clLime);
                        fill(device, line + 1, line + 4, clBlue);
                    };
                    if (fillsFirst) {
                        fills();
                    }
                    device.MoveTo(at(4, line));
                    device.LineTo(at(18, line), TPen{clBlack, pmCopy});
                    if (!fillsFirst) {
                        fills();
                    }
                }
                SCOPED_TRACE(testing::Message()
                             << (vertical ? "vertical" : "horizontal") << " line at " << line
                             << (fillsFirst ? " over" : " under") << " fills");
                // Across the line, well inside its length: fill, line, fill, and nothing of
                // the white beneath between them.
                for (int row = Edge(6); row < Edge(16); ++row) {
                    std::string kinds;
                    int black = 0;
                    for (int i = Edge(line - 3); i < Edge(line + 4); ++i) {
                        const QColor pixel =
                            vertical ? image.pixelColor(i, row) : image.pixelColor(row, i);
                        const char kind = pixel == QColor(Qt::green)   ? 'G'
                                          : pixel == QColor(Qt::black) ? 'K'
                                          : pixel == QColor(Qt::blue)  ? 'B'
                                                                       : '?';
                        black += kind == 'K';
                        if (kinds.empty() || kinds.back() != kind) {
                            kinds += kind;
                        }
                    }
                    ASSERT_EQ(kinds, "GKB") << "device row " << row;
                    if (fillsFirst) {
                        ASSERT_EQ(black, thickness) << "device row " << row;
                    }
                }
            }
        }
    }
}

// The press outline's bracket: each edge one thickness, no device pixel inverted twice where
// edges meet, every inverted pixel within the area reported as drawn, and the second
// drawing restores the picture.
TEST_P(ImageDeviceAtRatio, ExclusiveOrBracketHasEvenEdgesAndUndoesItself) {
    const auto [ratio, thickness] = GetParam();
    for (int shift = 0; shift < 4; ++shift) {
        SCOPED_TRACE(testing::Message() << "shifted by " << shift);
        const int left = 3 + shift, right = left + 11, top = 2 + shift, bottom = top + 9;
        const TPoint bracket[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        QImage image = Blank(QColor(10, 200, 30));
        const QImage before = image.copy();
        QRect drawn;
        {
            ImageDevice device(&image, QPoint(0, 0), QPalette());
            device.TrackDrawnArea(&drawn);
            device.Polyline(bracket, TPen{clWhite, pmXor});
        }
        const auto inverted = [](QRgb pixel) { return pixel == qRgb(245, 55, 225); };
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (inverted(image.pixel(x, y))) {
                    ++count;
                    ASSERT_TRUE(ImageDevice::DeviceRectFor(drawn, ratio).contains(x, y))
                        << x << "," << y;
                }
            }
        }
        // The top and bottom edges crossed down each column between the corners, the right
        // edge across each row between them.
        for (int x = Edge(left + 2); x < Edge(right - 1); ++x) {
            EXPECT_EQ(Runs(image, x, false, inverted), std::vector<int>(2, thickness))
                << "device column " << x;
        }
        for (int y = Edge(top + 2); y < Edge(bottom - 1); ++y) {
            EXPECT_EQ(Runs(image, y, true, inverted), std::vector<int>(1, thickness))
                << "device row " << y;
        }
        // Each edge covers its length along and the thickness across, once.
        const int along = (Edge(right) - Edge(left)) + (Edge(bottom) - Edge(top)) +
                          (Edge(right + 1) - Edge(left + 1));
        EXPECT_EQ(count, along * thickness);
        {
            ImageDevice device(&image, QPoint(0, 0), QPalette());
            device.Polyline(bracket, TPen{clWhite, pmXor});
        }
        EXPECT_EQ(image, before);
    }
}

// Text over bands, composed in one pass, gives the pixels of the fills and the text drawn
// in turn: two-digit and one-digit numbers, one to four bands, boxes on the image and cut
// by its edges (which go the long way).
TEST_P(ImageDeviceAtRatio, TextOnBandsIsTheFillsThenTheText) {
    // The calls in turn, as every other device makes them.
    class InTurn : public ImageDevice {
    public:
        using ImageDevice::ImageDevice;
        void TextOutOnBands(const TRect& box, std::span<const TColor> bands, TPoint at,
                            const QString& text, const FontDescription& font,
                            TColor color) override {
            DrawingDevice::TextOutOnBands(box, bands, at, text, font, color);
        }
    };
    const TColor colours[] = {clYellow, clAqua, clLime, clFuchsia};
    const FontDescription font{"Liberation Sans", -11, 0};
    for (const int left : {2, 7, -5, 19}) {
        for (const QString& number : {QStringLiteral("28"), QStringLiteral("7")}) {
            for (size_t bands = 1; bands <= 4; ++bands) {
                SCOPED_TRACE(testing::Message() << number.toStdString() << " at " << left << " on "
                                                << bands << " bands");
                const TRect box{left, 4, left + 12, 4 + 13};
                const TPoint at{number.size() == 1 ? left + 6 : left, 4};
                const auto draw = [&](ImageDevice& device) {
                    device.TextOutOnBands(box, std::span(colours).first(bands), at, number, font,
                                          clRed);
                };
                QImage fused = Blank(Qt::white);
                QImage inTurn = Blank(Qt::white);
                QRect fusedArea, inTurnArea;
                {
                    ImageDevice device(&fused, QPoint(0, 0), QPalette());
                    device.TrackDrawnArea(&fusedArea);
                    draw(device);
                }
                {
                    InTurn device(&inTurn, QPoint(0, 0), QPalette());
                    device.TrackDrawnArea(&inTurnArea);
                    draw(device);
                }
                EXPECT_EQ(fused, inTurn);
                EXPECT_EQ(fusedArea, inTurnArea);
                EXPECT_NE(fused, Blank(Qt::white));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, ImageDeviceAtRatio,
                         testing::Values(RatioCase{1, 1}, RatioCase{1.25, 2}, RatioCase{1.5, 2},
                                         RatioCase{1.75, 2}, RatioCase{2, 2}, RatioCase{2.5, 3},
                                         RatioCase{3, 3}),
                         [](const testing::TestParamInfo<RatioCase>& info) {
                             return "x" + std::to_string(static_cast<int>(info.param.Ratio * 100));
                         });

namespace {

FontDescription Sans(int pixels) {
    return {"Liberation Sans", -pixels, 0};
}

std::shared_ptr<CachedFont> MakeFont(const FontDescription& description, qreal ratio) {
    return std::make_shared<CachedFont>(description, ratio, ImageDevice::QtFont(description));
}

}  // namespace

TEST(TextCache, KeepsTheMostRecentlyUsedFontsAndDropsTheLeastRecentlyUsed) {
    TextCache cache;
    std::vector<std::shared_ptr<CachedFont>> added;
    for (size_t i = 0; i < TextCache::kFonts; ++i) {
        added.push_back(MakeFont(Sans(10 + static_cast<int>(i)), 1));
        cache.Add(added.back());
    }
    ASSERT_EQ(cache.FontCount(), TextCache::kFonts);
    // Found by an equal description, not only by the one it was made from; using the oldest
    // makes it the most recent, so the next font drops the second oldest instead.
    EXPECT_EQ(cache.Find(Sans(10), 1), added[0]);
    const std::shared_ptr<CachedFont> newest = MakeFont(Sans(30), 1);
    cache.Add(newest);
    EXPECT_EQ(cache.FontCount(), TextCache::kFonts);
    EXPECT_EQ(cache.Find(Sans(30), 1), newest);
    EXPECT_EQ(cache.Find(Sans(10), 1), added[0]);
    EXPECT_EQ(cache.Find(Sans(11), 1), nullptr);
    // Another ratio or style is another font.
    EXPECT_EQ(cache.Find(Sans(12), 2), nullptr);
    EXPECT_EQ(cache.Find({"Liberation Sans", -12, fsBold}, 1), nullptr);
    EXPECT_EQ(cache.Find(Sans(12), 1), added[2]);
    // A dropped font stays whole for whoever still holds it.
    EXPECT_EQ(added[1]->Shaped("Maio").Width, added[1]->Metrics.horizontalAdvance("Maio"));
}

TEST(TextCache, AFontStartsOverPastItsBoundOnTexts) {
    CachedFont font(Sans(13), 1, ImageDevice::QtFont(Sans(13)));
    // A number, found by its slot, and a name, found by its hash, both in front of the map.
    for (const QString& text : {QStringLiteral("7"), QStringLiteral("Janeiro")}) {
        font.Rasterise(text, font.Shaped(text));
        ASSERT_TRUE(font.Shaped(text).Drawable) << text.toStdString();
    }
    for (size_t i = font.TextCount(); i < CachedFont::kTexts; ++i) {
        font.Shaped(QStringLiteral("text %1").arg(i));
    }
    ASSERT_EQ(font.TextCount(), CachedFont::kTexts);
    EXPECT_TRUE(font.Shaped("7").Rasterised);
    EXPECT_TRUE(font.Shaped("Janeiro").Rasterised);

    font.Shaped("one text more");
    EXPECT_EQ(font.TextCount(), 1u);
    // Neither slot may still lead to a text that was dropped: both come back new.
    EXPECT_FALSE(font.Shaped("7").Rasterised);
    EXPECT_FALSE(font.Shaped("Janeiro").Rasterised);
    EXPECT_EQ(font.Shaped("Janeiro").Width, font.Metrics.horizontalAdvance("Janeiro"));
    EXPECT_EQ(font.TextCount(), 3u);
}

TEST(TextCache, ATextKeepsFourColourPairsComposedThatGiveTheirPlacesOldestFirst) {
    CachedFont font(Sans(13), 2, ImageDevice::QtFont(Sans(13)));
    ShapedText& shaped = font.Shaped("28");
    font.Rasterise("28", shaped);
    ASSERT_TRUE(shaped.Drawable);
    ASSERT_FALSE(shaped.Box.isEmpty());
    const QRgb paper = qRgb(255, 255, 255);
    // Which of the text's places a pair's box is in.
    const auto place = [&](QRgb ink) -> int {
        const ShapedText::Block* block = font.BlockFor(shaped, ink, paper);
        return block == nullptr ? -1 : static_cast<int>(block - shaped.Blocks.data());
    };
    for (int i = 0; i < static_cast<int>(CachedFont::kBlocksPerText); ++i) {
        EXPECT_EQ(place(qRgb(i, 0, 0)), i);
    }
    EXPECT_EQ(place(qRgb(2, 0, 0)), 2);  // a pair asked again gets its own box back
    EXPECT_EQ(place(qRgb(50, 0, 0)), 0);
    EXPECT_EQ(place(qRgb(51, 0, 0)), 1);
    EXPECT_EQ(place(qRgb(3, 0, 0)), 3);
    EXPECT_EQ(place(qRgb(0, 0, 0)), 2);
    ASSERT_EQ(shaped.Blocks.size(), CachedFont::kBlocksPerText);

    // Every box is the paper with the runs inside it in ink; the runs' other parts are
    // written after the box.
    int covered = 0;
    for (const ShapedText::Run& run : shaped.Runs) {
        covered += run.Length;
    }
    int outside = 0;
    for (const ShapedText::Run& run : shaped.Outside) {
        outside += run.Length;
    }
    for (const ShapedText::Block& block : shaped.Blocks) {
        ASSERT_EQ(block.Pixels.size(), static_cast<size_t>(shaped.Box.width()) *
                                           static_cast<size_t>(shaped.Box.height()));
        const auto ink = std::count(block.Pixels.begin(), block.Pixels.end(), block.Ink);
        const auto blank = std::count(block.Pixels.begin(), block.Pixels.end(), paper);
        EXPECT_GT(ink, 20);
        EXPECT_EQ(ink + blank, static_cast<std::ptrdiff_t>(block.Pixels.size()));
        EXPECT_EQ(ink + outside, covered);
    }
}

TEST(TextCache, AFontsComposedBoxesStayWithinItsByteBound) {
    // Two-digit numbers in a large font at ratio 2: a few dozen texts in four pairs each
    // reach the bound.
    CachedFont font(Sans(20), 2, ImageDevice::QtFont(Sans(20)));
    size_t bytes = 0;
    bool refused = false;
    ShapedText* previous = nullptr;
    for (int number = 10; number < 100 && !refused; ++number) {
        const QString text = QString::number(number);
        ShapedText& shaped = font.Shaped(text);
        font.Rasterise(text, shaped);
        ASSERT_FALSE(shaped.Box.isEmpty()) << number;
        const size_t boxBytes = static_cast<size_t>(shaped.Box.width()) *
                                static_cast<size_t>(shaped.Box.height()) * sizeof(QRgb);
        for (int pair = 0; pair < static_cast<int>(CachedFont::kBlocksPerText); ++pair) {
            if (font.BlockFor(shaped, qRgb(pair, 0, 0), qRgb(255, 255, 255)) == nullptr) {
                // Refused only where the box would have gone past the bound.
                EXPECT_GT(bytes + boxBytes, CachedFont::kBlockBytes) << number;
                refused = true;
                break;
            }
            bytes += boxBytes;
        }
        if (refused && previous != nullptr) {
            // The pairs composed before keep their boxes.
            EXPECT_NE(font.BlockFor(*previous, qRgb(3, 0, 0), qRgb(255, 255, 255)), nullptr);
        }
        previous = &shaped;
    }
    EXPECT_TRUE(refused);
    EXPECT_LE(bytes, CachedFont::kBlockBytes);
}
