#include "ImageDevice.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "TextCache.h"

namespace {

constexpr int kDefaultPixelSize = 13;
constexpr int kLargestPixelSize = 2048;
// Beyond any real screen or export; bounds what a line's thickness is computed from.
constexpr qreal kLargestRatio = 4096;

}  // namespace

ImageDevice::ImageDevice(QImage* image, QPoint origin, const QPalette& palette)
    : ImageDevice(image, DeviceOrigin(QPoint()), palette) {
    deviceOrigin_ = QPoint(DeviceX(origin.x()), DeviceY(origin.y()));
}

ImageDevice::ImageDevice(QImage* image, DeviceOrigin origin, const QPalette& palette)
    : image_(image != nullptr && !image->isNull() ? image : nullptr),
      ratio_(image_ != nullptr ? image_->devicePixelRatio() : 1),
      deviceOrigin_(origin.Pixel),
      palette_(palette) {
    lineThickness_ = LineThickness(ratio_);
    // Below ratio 1 several control pixels in a row may cover no device pixel.
    if (ratio_ > 0 && ratio_ < 1) {
        lineReach_ = static_cast<int>(std::min<qreal>(std::ceil(1 / ratio_), kLargestRatio));
    }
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
        writable_ = CanWritePixels();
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

int ImageDevice::LineThickness(qreal ratio) {
    // Below 1 (or not a number) a control pixel covers one device pixel or none: a line
    // still gets one.
    if (!(ratio > 1)) {
        return 1;
    }
    const qreal bounded = std::min(ratio, kLargestRatio);
    // A hair off a whole number, as arithmetic on a ratio leaves it, every control pixel of
    // a 16-bit layout still covers that whole number of device pixels.
    const qreal whole = std::round(bounded);
    return static_cast<int>(std::abs(bounded - whole) < 1e-6 ? whole : std::ceil(bounded));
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
    // Marked days fill a band or bar each in a few colours: resolved once, not per fill.
    const QRgb pixel = Resolve(color);
    if (writable_ && qAlpha(pixel) == 255) {
        Touch(QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1)));
        WriteRect(DeviceRect(rect.Left, rect.Top, rect.Right, rect.Bottom), pixel);
        return;
    }
    FillPixels(rect.Left, rect.Top, rect.Right, rect.Bottom, QColor::fromRgba(pixel), pmCopy);
}

void ImageDevice::FillPixels(int left, int top, int right, int bottom, const QColor& color,
                             TPenMode mode) {
    FillDevice(DeviceRect(left, top, right, bottom),
               QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), color, mode);
}

namespace {

// The pixel `reach` past `edge`, held within int for coordinates at its very end.
int Past(int edge, int reach) {
    return static_cast<int>(std::min<qint64>(qint64{edge} + reach, INT_MAX));
}

}  // namespace

void ImageDevice::LinePixels(int left, int top, int right, int bottom, bool runsAcross,
                             const QColor& color, TPenMode mode) {
    QRect rect = DeviceRect(left, top, right, bottom);
    QRect touched(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // Where the control pixel's span is narrower than a line, the line reaches into the
    // next pixel's span; at a whole ratio it never is.
    if (runsAcross && rect.height() < lineThickness_) {
        rect.setHeight(lineThickness_);
        touched.setBottom(Past(touched.bottom(), lineReach_));
    } else if (!runsAcross && rect.width() < lineThickness_) {
        rect.setWidth(lineThickness_);
        touched.setRight(Past(touched.right(), lineReach_));
    }
    FillDevice(rect, touched, color, mode);
}

void ImageDevice::FillDevice(const QRect& rect, const QRect& touched, const QColor& color,
                             TPenMode mode) {
    Touch(touched);
    if (writable_ && color.alpha() == 255) {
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

// Bresenham's line from `from` towards `to`, leaving out `to` itself; a straight line
// costs one fill. Across a line its pixels are the line's thickness; along its main
// direction they meet as fills do, so pixels of one polyline never overlap.
void ImageDevice::DrawLine(TPoint from, TPoint to, const TPen& pen) {
    if (Painter() == nullptr || from == to) {
        return;
    }
    const QColor color = ToQColor(pen.Color, palette_);
    if (pen.Style == psDot && (from.X == to.X || from.Y == to.Y)) {
        const int stepX = (to.X > from.X) - (to.X < from.X);
        const int stepY = (to.Y > from.Y) - (to.Y < from.Y);
        for (TPoint at = from; at != to; at = {at.X + stepX, at.Y + stepY}) {
            if ((std::abs(at.X - from.X) + std::abs(at.Y - from.Y)) % 2 == 0) {
                LinePixels(at.X, at.Y, at.X + 1, at.Y + 1, stepY == 0, color, pen.Mode);
            }
        }
        return;
    }
    if (from.Y == to.Y) {
        const int left = from.X < to.X ? from.X : to.X + 1;
        const int right = from.X < to.X ? to.X : from.X + 1;
        LinePixels(left, from.Y, right, from.Y + 1, true, color, pen.Mode);
        return;
    }
    if (from.X == to.X) {
        const int top = from.Y < to.Y ? from.Y : to.Y + 1;
        const int bottom = from.Y < to.Y ? to.Y : from.Y + 1;
        LinePixels(from.X, top, from.X + 1, bottom, false, color, pen.Mode);
        return;
    }
    const long dx = std::labs(static_cast<long>(to.X) - from.X);
    const long dy = -std::labs(static_cast<long>(to.Y) - from.Y);
    const int stepX = from.X < to.X ? 1 : -1;
    const int stepY = from.Y < to.Y ? 1 : -1;
    long error = dx + dy;
    int x = from.X;
    int y = from.Y;
    // A step along the main direction at every pixel: each column (or row) once.
    const bool runsAcross = dx >= -dy;
    while (x != to.X || y != to.Y) {
        LinePixels(x, y, x + 1, y + 1, runsAcross, color, pen.Mode);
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

CachedFont& ImageDevice::FontFor(const FontDescription& font) {
    if (font_ && font_->Matches(font, ratio_)) {
        if (font_->Description.Name.constData() != font.Name.constData()) {
            // The caller's copy of the name from now on, so that the next comparison is by
            // address.
            font_->Description.Name = font.Name;
        }
        return *font_;
    }
    // Held by the device too, so a font the cache drops meanwhile stays valid.
    font_ = KeptFont(font, ratio_);
    return *font_;
}

std::shared_ptr<CachedFont> ImageDevice::KeptFont(const FontDescription& font, qreal ratio) {
    TextCache& cache = TextCache::Shared();
    std::shared_ptr<CachedFont> found = cache.Find(font, ratio);
    if (!found) {
        found = std::make_shared<CachedFont>(font, ratio, QtFont(font));
        cache.Add(found);
    }
    return found;
}

QSize ImageDevice::TextExtent(const QString& text, const FontDescription& font) {
    CachedFont& entry = FontFor(font);
    return QSize(entry.Shaped(text).Width, entry.Height);
}

bool ImageDevice::InkWithin(const QString& text, const FontDescription& font, const QRect& room) {
    CachedFont& entry = FontFor(font);
    ShapedText& shaped = entry.Shaped(text);
    if (!shaped.Rasterised) {
        entry.Rasterise(text, shaped);
    }
    if (!shaped.Drawable) {
        return false;  // QPainter draws it: its pixels are not known here
    }
    // The glyphs lie at fixed device pixels from the text's corner, but a fractional ratio
    // places the room's other edges a pixel either way: its device pixels where they are
    // fewest.
    const int jitter = ratio_ == std::floor(ratio_) ? 0 : 1;
    const auto after = [&](int edge) {
        return edge == 0 ? 0 : static_cast<int>(std::ceil(edge * ratio_)) + jitter;
    };
    const auto before = [&](int edge) {
        return static_cast<int>(std::floor(edge * ratio_)) - 1 - jitter;
    };
    const QRect inner(QPoint(after(room.left()), after(room.top())),
                      QPoint(before(room.right() + 1), before(room.bottom() + 1)));
    return shaped.Ink.isEmpty() || inner.contains(shaped.Ink);
}

QRgb ImageDevice::Resolve(TColor color) {
    const size_t slot = (static_cast<std::uint32_t>(color) * 2654435761u) >> 26;
    const ResolvedColor& hinted = resolved_[foundAt_[slot]];
    if (hinted.Known && hinted.Color == color) {
        return hinted.Pixel;
    }
    // A paint asks for the same few colours hundreds of times.
    for (size_t i = 0; i < resolved_.size(); ++i) {
        if (resolved_[i].Known && resolved_[i].Color == color) {
            foundAt_[slot] = static_cast<std::uint8_t>(i);
            return resolved_[i].Pixel;
        }
    }
    const QRgb resolved = ToQColor(color, palette_).rgba();
    std::rotate(resolved_.rbegin(), resolved_.rbegin() + 1, resolved_.rend());
    resolved_.front() = {true, color, resolved};
    foundAt_[slot] = 0;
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

namespace {

// A box's row is a few dozen pixels: copied four at a time inline, as a library memcpy's
// set-up costs more than the copy at this length.
void CopyShortRow(QRgb* to, const QRgb* from, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        std::memcpy(to + i, from + i, 4 * sizeof(QRgb));
    }
    switch (count - i) {
        case 3:
            to[i + 2] = from[i + 2];
            [[fallthrough]];
        case 2:
            to[i + 1] = from[i + 1];
            [[fallthrough]];
        case 1:
            to[i] = from[i];
            break;
        default:
            break;
    }
}

// Runs known to lie on the image, from a corner, without clipping.
void WriteRuns(const std::vector<ShapedText::Run>& runs, uchar* bits, qsizetype bytesPerLine,
               QPoint corner, QRgb ink) {
    for (const ShapedText::Run& run : runs) {
        QRgb* at = reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(corner.y() + run.Y) *
                                                      bytesPerLine) +
                   corner.x() + run.X;
        // A glyph's runs are mostly a pixel or two: a plain loop, without a vector loop's
        // set-up.
        for (int i = 0; i < run.Length; ++i) {
            at[i] = ink;
        }
    }
}

}  // namespace

bool ImageDevice::OnImage(const QRect& rect) const {
    return rect.left() >= 0 && rect.top() >= 0 && rect.right() < imageSize_.width() &&
           rect.bottom() < imageSize_.height();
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
// glibc's wmemset writes 32-bit values with the widest stores the processor has; a
// rectangle of whole rows of an image without padding is one run.
void ImageDevice::WriteRect(const QRect& rect, QRgb pixel) {
    static_assert(sizeof(wchar_t) == sizeof(QRgb));
    const auto fill = [pixel](QRgb* from, QRgb* to) {
        std::wmemset(reinterpret_cast<wchar_t*>(from), static_cast<wchar_t>(pixel),
                     static_cast<size_t>(to - from));
    };
    const int width = imageSize_.width();
    if (rect.left() <= 0 && rect.left() + rect.width() >= width &&
        bytesPerLine_ == static_cast<qsizetype>(width) * 4) {
        const int y0 = std::max(rect.top(), 0);
        const int y1 = std::min(rect.top() + rect.height(), imageSize_.height());
        if (y0 < y1 && width > 0) {
            auto* first =
                reinterpret_cast<QRgb*>(bits_ + static_cast<qsizetype>(y0) * bytesPerLine_);
            fill(first, first + static_cast<qsizetype>(y1 - y0) * width);
        }
        return;
    }
    ForEachRow(rect, fill);
}

void ImageDevice::XorRect(const QRect& rect, QRgb pixel) {
    ForEachRow(rect, [pixel](QRgb* from, QRgb* to) {
        for (QRgb* at = from; at != to; ++at) {
            *at ^= pixel;
        }
    });
}

void ImageDevice::TextOutOnBands(const TRect& box, std::span<const TColor> bands, TPoint at,
                                 const QString& text, const FontDescription& font, TColor color) {
    // A striped day: its box's rows filled band by band and its number's runs written over
    // them in one pass, where every pixel lies on the image and every colour is opaque.
    constexpr size_t kMostBands = 8;
    const QRgb ink = Resolve(color);
    std::array<QRgb, kMostBands> papers{};
    bool opaque = writable_ && qAlpha(ink) == 255 && !bands.empty() && bands.size() <= kMostBands &&
                  box.Right > box.Left && box.Bottom > box.Top && Painter() != nullptr;
    for (size_t i = 0; opaque && i < bands.size(); ++i) {
        papers[i] = Resolve(bands[i]);
        opaque = qAlpha(papers[i]) == 255;
    }
    const QRect device = DeviceRect(box.Left, box.Top, box.Right, box.Bottom);
    if (!opaque || !OnImage(device)) {
        DrawingDevice::TextOutOnBands(box, bands, at, text, font, color);
        return;
    }
    CachedFont& entry = FontFor(font);
    ShapedText& shaped = entry.Shaped(text);
    if (!shaped.Rasterised) {
        entry.Rasterise(text, shaped);
    }
    const QPoint corner(DeviceX(at.X), DeviceY(at.Y));
    if (!shaped.Drawable || !OnImage(shaped.Ink.translated(corner))) {
        DrawingDevice::TextOutOnBands(box, bands, at, text, font, color);
        return;
    }
    Touch(QRect(QPoint(box.Left, box.Top), QPoint(box.Right - 1, box.Bottom - 1)));
    if (drawn_ != nullptr) {
        Touch(QRect(at.X, at.Y, shaped.Width, entry.Height) |
              entry.Metrics.boundingRect(text).translated(at.X, at.Y + entry.Ascent));
    }
    const int n = static_cast<int>(bands.size());
    const int height = box.Bottom - box.Top;
    for (int i = 0; i < n; ++i) {
        const int y0 = DeviceY(box.Top + height * i / n);
        const int y1 = DeviceY(box.Top + height * (i + 1) / n);
        for (int y = y0; y < y1; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(bits_ + static_cast<qsizetype>(y) * bytesPerLine_);
            std::fill_n(row + device.left(), device.width(), papers[static_cast<size_t>(i)]);
        }
    }
    WriteRuns(shaped.Runs, bits_, bytesPerLine_, corner, ink);
}

void ImageDevice::TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                          std::optional<TColor> background) {
    QPainter* painter = Painter();
    if (painter == nullptr) {
        return;
    }
    CachedFont& entry = FontFor(font);
    ShapedText& shaped = entry.Shaped(text);
    const QRgb ink = Resolve(color);
    // Without a background the ink goes over what is there.
    const bool opaque = background.has_value();
    const QRgb paper = opaque ? Resolve(*background) : 0;
    if (!shaped.Rasterised) {
        entry.Rasterise(text, shaped);
    }
    if (drawn_ != nullptr) {
        // Glyphs may reach past the text's advance and height.
        Touch(QRect(at.X, at.Y, shaped.Width, entry.Height) |
              entry.Metrics.boundingRect(text).translated(at.X, at.Y + entry.Ascent));
    }
    const QRect box = DeviceRect(at.X, at.Y, at.X + shaped.Width, at.Y + entry.Height);
    const QPoint corner = box.topLeft();
    if (shaped.Drawable && qAlpha(ink) == 255 && (!opaque || qAlpha(paper) == 255) && writable_) {
        // Almost every text lies wholly on the image: its runs need no clipping.
        const bool inkOnImage = OnImage(shaped.Ink.translated(corner));
        if (opaque && inkOnImage && box.size() == shaped.Box && OnImage(box)) {
            if (const ShapedText::Block* block = entry.BlockFor(shaped, ink, paper)) {
                const int width = box.width();
                const QRgb* from = block->Pixels.data();
                uchar* to = bits_ + static_cast<qsizetype>(corner.y()) * bytesPerLine_ +
                            static_cast<qsizetype>(corner.x()) * 4;
                for (int y = 0; y < box.height(); ++y, from += width, to += bytesPerLine_) {
                    CopyShortRow(reinterpret_cast<QRgb*>(to), from, width);
                }
                WriteRuns(shaped.Outside, bits_, bytesPerLine_, corner, ink);
                return;
            }
        }
        if (opaque) {
            WriteRect(box, paper);
        }
        if (inkOnImage) {
            WriteRuns(shaped.Runs, bits_, bytesPerLine_, corner, ink);
            return;
        }
        for (const ShapedText::Run& run : shaped.Runs) {
            WriteRect(QRect(corner.x() + run.X, corner.y() + run.Y, run.Length, 1), ink);
        }
        return;
    }
    if (opaque) {
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillRect(box, QColor::fromRgba(paper));
    }
    // The text itself as QPainter draws it on an image of this ratio, on the same pixels.
    QImage view(bits_, imageSize_.width(), imageSize_.height(), bytesPerLine_, image_->format());
    view.setDevicePixelRatio(ratio_);
    QPainter textPainter(&view);
    textPainter.setFont(entry.Font);
    textPainter.setPen(QColor::fromRgba(ink));
    textPainter.drawText(QPointF(corner.x() / ratio_, corner.y() / ratio_ + entry.Ascent), text);
}
