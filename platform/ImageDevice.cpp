#include "ImageDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kDefaultPixelSize = 13;
constexpr int kLargestPixelSize = 2048;
// Texts in larger fonts are drawn by QPainter each time: their pixel runs would cost more
// memory than redrawing costs time.
constexpr int kLargestRasterisedPixelSize = 128;
// Bounds on the cache, so that fonts or texts stepped without end cannot grow it.
constexpr size_t kCachedFonts = 8;
constexpr size_t kCachedTextsPerFont = 512;

// The texts are a few characters long: a plain FNV-1a over them costs far less than
// Qt's seeded string hash, which showed as a quarter of a paint.
struct ShortTextHash {
    size_t operator()(const QString& text) const {
        std::uint64_t hash = 14695981039346656037ull;
        for (const QChar c : text) {
            hash = (hash ^ c.unicode()) * 1099511628211ull;
        }
        return static_cast<size_t>(hash);
    }
};

}  // namespace

struct ImageDevice::ShapedText {
    struct Run {
        int X;
        int Y;
        int Length;
    };
    int Width = 0;
    // The pixels the glyphs cover, relative to the text's top-left corner; known once the
    // text was first drawn, and left empty when it must be drawn by QPainter.
    bool Rasterised = false;
    bool Drawable = false;
    std::vector<Run> Runs;
    // The runs' bounding box.
    QRect Ink;
};

struct ImageDevice::FontCacheEntry {
    FontCacheEntry(const FontDescription& description, qreal ratio)
        : Description(description),
          Ratio(ratio),
          Font(QtFont(description)),
          Metrics(Font),
          Height(Metrics.height()),
          Ascent(Metrics.ascent()) {}

    ShapedText& Shaped(const QString& text) {
        auto found = Texts.find(text);
        if (found != Texts.end()) {
            return found->second;
        }
        if (Texts.size() >= kCachedTextsPerFont) {
            Texts.clear();
        }
        ShapedText shaped;
        shaped.Width = Metrics.horizontalAdvance(text);
        return Texts.emplace(text, std::move(shaped)).first->second;
    }

    // Renders the text once with QPainter into a transparent image, with room around it
    // for glyphs that reach past their advance, and keeps the runs of covered pixels, in
    // device pixels from the text's device corner.
    void Rasterise(const QString& text, ShapedText& shaped) const {
        shaped.Rasterised = true;
        if (Font.pixelSize() * Ratio > kLargestRasterisedPixelSize) {
            return;
        }
        // Drawn as QPainter draws on an image of the device pixel ratio: the glyphs are
        // rendered at the device resolution, from a device pixel of the mask.
        const int margin = static_cast<int>(std::ceil((Metrics.height() + 2) * Ratio));
        QImage mask(
            static_cast<int>(std::ceil(Metrics.horizontalAdvance(text) * Ratio)) + 2 * margin,
            static_cast<int>(std::ceil(Metrics.height() * Ratio)) + 2 * margin,
            QImage::Format_ARGB32_Premultiplied);
        mask.setDevicePixelRatio(Ratio);
        mask.fill(Qt::transparent);
        {
            QPainter painter(&mask);
            painter.setFont(Font);
            painter.setPen(Qt::white);
            painter.drawText(QPointF(margin / Ratio, margin / Ratio + Metrics.ascent()), text);
        }
        std::vector<ShapedText::Run> runs;
        const int width = mask.width();
        const int height = mask.height();
        for (int y = 0; y < height; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < width;) {
                const int alpha = qAlpha(row[x]);
                if (alpha == 0) {
                    ++x;
                    continue;
                }
                // A smoothed pixel, or ink at the edge of the room given, is something the
                // runs cannot reproduce: leave this text to QPainter.
                if (alpha != 255 || x == 0 || y == 0 || y == height - 1) {
                    return;
                }
                const int start = x;
                while (x < width && qAlpha(row[x]) == 255) {
                    ++x;
                }
                if (x == width || qAlpha(row[x]) != 0) {
                    return;
                }
                runs.push_back({start - margin, y - margin, x - start});
            }
        }
        for (const ShapedText::Run& run : runs) {
            shaped.Ink |= QRect(run.X, run.Y, run.Length, 1);
        }
        shaped.Runs = std::move(runs);
        shaped.Drawable = true;
    }

    FontDescription Description;
    qreal Ratio;
    QFont Font;
    QFontMetrics Metrics;
    // Asked for at every text: kept rather than asked of Qt each time.
    int Height;
    int Ascent;
    std::unordered_map<QString, ShapedText, ShortTextHash> Texts;
};

namespace {

// Most recently used first. Qt's text machinery runs on the GUI thread only, and so does
// every device.
std::vector<std::shared_ptr<ImageDevice::FontCacheEntry>>& FontCache() {
    static std::vector<std::shared_ptr<ImageDevice::FontCacheEntry>> cache;
    return cache;
}

}  // namespace

ImageDevice::ImageDevice(QImage* image, QPoint origin, const QPalette& palette)
    : image_(image != nullptr && !image->isNull() ? image : nullptr),
      ratio_(image_ != nullptr ? image_->devicePixelRatio() : 1),
      origin_(origin),
      palette_(palette) {
    deviceOrigin_ = QPoint(DeviceX(origin.x()), DeviceY(origin.y()));
}

ImageDevice::~ImageDevice() = default;

int ImageDevice::PixelSizeFor(int height) {
    if (height == 0) {
        return kDefaultPixelSize;
    }
    const long magnitude = std::labs(static_cast<long>(height));
    return static_cast<int>(std::clamp<long>(magnitude, 1, kLargestPixelSize));
}

QFont ImageDevice::QtFont(const FontDescription& description) {
    QFont font(description.Name);
    font.setPixelSize(PixelSizeFor(description.Height));
    font.setBold((description.Style & fsBold) != 0);
    font.setItalic((description.Style & fsItalic) != 0);
    font.setUnderline((description.Style & fsUnderline) != 0);
    font.setStrikeOut((description.Style & fsStrikeOut) != 0);
    // The original draws crisp bitmap-like glyphs: every text pixel is exactly its colour.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QPainter* ImageDevice::Painter() {
    if (image_ == nullptr) {
        return nullptr;
    }
    if (!painter_) {
        // The painter has the image to itself now, so its pixels stay where they are.
        bits_ = image_->bits();
        bytesPerLine_ = image_->bytesPerLine();
        imageSize_ = image_->size();
        deviceView_ =
            QImage(bits_, imageSize_.width(), imageSize_.height(), bytesPerLine_, image_->format());
        painter_.emplace(&deviceView_);
    }
    return &*painter_;
}

namespace {

int DeviceEdge(int logical, qreal ratio) {
    return ratio == 1 ? logical : static_cast<int>(std::llround(logical * ratio));
}

}  // namespace

QRect ImageDevice::DeviceRectFor(const QRect& rect, qreal ratio) {
    const int left = DeviceEdge(rect.x(), ratio);
    const int top = DeviceEdge(rect.y(), ratio);
    return QRect(left, top, DeviceEdge(rect.x() + rect.width(), ratio) - left,
                 DeviceEdge(rect.y() + rect.height(), ratio) - top);
}

int ImageDevice::DeviceX(int x) const {
    return DeviceEdge(x, ratio_) - deviceOrigin_.x();
}

int ImageDevice::DeviceY(int y) const {
    return DeviceEdge(y, ratio_) - deviceOrigin_.y();
}

QRect ImageDevice::DeviceRect(int left, int top, int right, int bottom) const {
    const int x0 = DeviceX(left);
    const int y0 = DeviceY(top);
    return QRect(x0, y0, DeviceX(right) - x0, DeviceY(bottom) - y0);
}

void ImageDevice::FillRect(const TRect& rect, TColor color) {
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top || Painter() == nullptr) {
        return;
    }
    FillPixels(rect.Left, rect.Top, rect.Right, rect.Bottom, ResolveColor(color, palette_), pmCopy);
}

void ImageDevice::MoveTo(TPoint point) {
    position_ = point;
}

void ImageDevice::LineTo(TPoint point, const TPen& pen) {
    Segment(position_, point, pen);
    position_ = point;
}

void ImageDevice::Polyline(std::span<const TPoint> points, const TPen& pen) {
    for (size_t i = 1; i < points.size(); ++i) {
        Segment(points[i - 1], points[i], pen);
    }
}

void ImageDevice::FillPixels(int left, int top, int right, int bottom, const QColor& color,
                             TPenMode mode) {
    const QRect rect = DeviceRect(left, top, right, bottom);
    Touch(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    if (CanWritePixels() && color.alpha() == 255) {
        if (mode == pmXor) {
            XorRect(rect, color.rgb() & 0x00FFFFFF);
        } else {
            WriteRect(rect, color.rgba());
        }
        return;
    }
    QPainter* painter = Painter();
    painter->setCompositionMode(mode == pmXor ? QPainter::RasterOp_SourceXorDestination
                                              : QPainter::CompositionMode_Source);
    painter->fillRect(rect, color);
}

// Bresenham's line from `from` towards `to`, leaving out `to` itself; runs of pixels on
// one row are filled at once, so straight lines cost one fill.
void ImageDevice::Segment(TPoint from, TPoint to, const TPen& pen) {
    if (Painter() == nullptr || from == to) {
        return;
    }
    const QColor color = ResolveColor(pen.Color, palette_);
    if (pen.Style == psDot && (from.X == to.X || from.Y == to.Y)) {
        const int stepX = (to.X > from.X) - (to.X < from.X);
        const int stepY = (to.Y > from.Y) - (to.Y < from.Y);
        for (TPoint at = from; at != to; at = {at.X + stepX, at.Y + stepY}) {
            if ((std::abs(at.X - from.X) + std::abs(at.Y - from.Y)) % 2 == 0) {
                FillPixels(at.X, at.Y, at.X + 1, at.Y + 1, color, pen.Mode);
            }
        }
        return;
    }
    if (from.Y == to.Y) {
        const int left = from.X < to.X ? from.X : to.X + 1;
        const int right = from.X < to.X ? to.X : from.X + 1;
        FillPixels(left, from.Y, right, from.Y + 1, color, pen.Mode);
        return;
    }
    if (from.X == to.X) {
        const int top = from.Y < to.Y ? from.Y : to.Y + 1;
        const int bottom = from.Y < to.Y ? to.Y : from.Y + 1;
        FillPixels(from.X, top, from.X + 1, bottom, color, pen.Mode);
        return;
    }
    const long dx = std::labs(static_cast<long>(to.X) - from.X);
    const long dy = -std::labs(static_cast<long>(to.Y) - from.Y);
    const int stepX = from.X < to.X ? 1 : -1;
    const int stepY = from.Y < to.Y ? 1 : -1;
    long error = dx + dy;
    int x = from.X;
    int y = from.Y;
    while (x != to.X || y != to.Y) {
        FillPixels(x, y, x + 1, y + 1, color, pen.Mode);
        const long doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += stepX;
        }
        if (doubled <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

ImageDevice::FontCacheEntry& ImageDevice::FontFor(const FontDescription& font) {
    if (font_ && font_->Description == font && font_->Ratio == ratio_) {
        return *font_;
    }
    auto& cache = FontCache();
    auto found = std::find_if(cache.begin(), cache.end(), [&](const auto& entry) {
        return entry->Description == font && entry->Ratio == ratio_;
    });
    if (found == cache.end()) {
        if (cache.size() >= kCachedFonts) {
            cache.pop_back();
        }
        cache.insert(cache.begin(), std::make_shared<FontCacheEntry>(font, ratio_));
    } else {
        std::rotate(cache.begin(), found, found + 1);
    }
    // Held by the device too, so an entry dropped from the cache meanwhile stays valid.
    font_ = cache.front();
    return *font_;
}

QSize ImageDevice::TextExtent(const QString& text, const FontDescription& font) {
    FontCacheEntry& entry = FontFor(font);
    return QSize(entry.Shaped(text).Width, entry.Height);
}

QColor ImageDevice::Resolve(TColor color) {
    // A paint asks for the same two or three colours hundreds of times.
    for (const ResolvedColor& known : resolved_) {
        if (known.Known && known.Color == color) {
            return known.Resolved;
        }
    }
    const QColor resolved = ResolveColor(color, palette_);
    std::rotate(resolved_.rbegin(), resolved_.rbegin() + 1, resolved_.rend());
    resolved_.front() = {true, color, resolved};
    return resolved;
}

bool ImageDevice::CanWritePixels() const {
    switch (image_->format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return true;
        default:
            return false;
    }
}

template <typename Change>
void ImageDevice::ForEachRow(const QRect& rect, Change change) {
    const int x0 = std::max(rect.left(), 0);
    const int x1 = std::min(rect.left() + rect.width(), imageSize_.width());
    const int y0 = std::max(rect.top(), 0);
    const int y1 = std::min(rect.top() + rect.height(), imageSize_.height());
    if (x0 >= x1) {
        return;
    }
    for (int y = y0; y < y1; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits_ + static_cast<qsizetype>(y) * bytesPerLine_);
        change(row + x0, row + x1);
    }
}

// Opaque pixels straight into the image, clipped to it, as QPainter's fill gives them.
void ImageDevice::WriteRect(const QRect& rect, QRgb pixel) {
    ForEachRow(rect, [pixel](QRgb* from, QRgb* to) { std::fill(from, to, pixel); });
}

void ImageDevice::XorRect(const QRect& rect, QRgb pixel) {
    ForEachRow(rect, [pixel](QRgb* from, QRgb* to) {
        for (QRgb* at = from; at != to; ++at) {
            *at ^= pixel;
        }
    });
}

void ImageDevice::TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                          TColor background) {
    QPainter* painter = Painter();
    if (painter == nullptr) {
        return;
    }
    FontCacheEntry& entry = FontFor(font);
    ShapedText& shaped = entry.Shaped(text);
    const QColor textColor = Resolve(color);
    const QColor backgroundColor = Resolve(background);
    if (!shaped.Rasterised) {
        entry.Rasterise(text, shaped);
    }
    if (drawn_ != nullptr) {
        // Glyphs may reach past the text's advance and height.
        Touch(QRect(at.X, at.Y, shaped.Width, entry.Height) |
              entry.Metrics.boundingRect(text).translated(at.X, at.Y + entry.Ascent));
    }
    const QRect box = DeviceRect(at.X, at.Y, at.X + shaped.Width, at.Y + entry.Height);
    const QPoint corner(DeviceX(at.X), DeviceY(at.Y));
    if (shaped.Drawable && textColor.alpha() == 255 && backgroundColor.alpha() == 255 &&
        CanWritePixels()) {
        WriteRect(box, backgroundColor.rgba());
        const QRgb ink = textColor.rgba();
        if (QRect(QPoint(0, 0), imageSize_).contains(shaped.Ink.translated(corner))) {
            // The whole text lies on the image, as almost every text does: the runs are
            // written without clipping each one.
            for (const ShapedText::Run& run : shaped.Runs) {
                QRgb* row = reinterpret_cast<QRgb*>(
                    bits_ + static_cast<qsizetype>(corner.y() + run.Y) * bytesPerLine_);
                std::fill_n(row + corner.x() + run.X, run.Length, ink);
            }
            return;
        }
        for (const ShapedText::Run& run : shaped.Runs) {
            WriteRect(QRect(corner.x() + run.X, corner.y() + run.Y, run.Length, 1), ink);
        }
        return;
    }
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(box, backgroundColor);
    // The text itself as QPainter draws it on an image of this ratio, on the same pixels.
    QImage view(bits_, imageSize_.width(), imageSize_.height(), bytesPerLine_, image_->format());
    view.setDevicePixelRatio(ratio_);
    QPainter textPainter(&view);
    textPainter.setFont(entry.Font);
    textPainter.setPen(textColor);
    textPainter.drawText(QPointF(corner.x() / ratio_, corner.y() / ratio_ + entry.Ascent), text);
}
