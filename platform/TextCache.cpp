#include "TextCache.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The first byte from `x` on that differs from `value`, or `end`: eight at a time, as a
// mask is mostly empty room.
int SkipBytes(const uchar* row, int x, int end, uchar value) {
    const std::uint64_t repeated = 0x0101010101010101ull * value;
    for (; x + 8 <= end; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, row + x, sizeof eight);
        if (eight != repeated) {
            break;
        }
    }
    while (x < end && row[x] == value) {
        ++x;
    }
    return x;
}

// The slot of a text of one or two digits; other texts have none.
int NumberSlot(const QString& text) {
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1; };
    if (text.size() == 1) {
        return digit(text[0]);
    }
    if (text.size() == 2) {
        const int tens = digit(text[0]);
        const int ones = digit(text[1]);
        return tens >= 0 && ones >= 0 ? 10 + 10 * tens + ones : -1;
    }
    return -1;
}

bool SameText(const QString& a, const QString& b) {
    return a.size() == b.size() &&
           (a.constData() == b.constData() ||
            std::memcmp(a.constData(), b.constData(),
                        static_cast<size_t>(a.size()) * sizeof(QChar)) == 0);
}

// Most descriptions a device sees share their name's characters with the cached one, so
// comparing where they are settles it before comparing them.
bool SameFont(const FontDescription& a, const FontDescription& b) {
    return a.Height == b.Height && a.Style == b.Style &&
           ((a.Name.constData() == b.Name.constData() && a.Name.size() == b.Name.size()) ||
            a.Name == b.Name);
}

// Fonts leave the cache when the user has stepped through many: the memory that they, and
// Qt's glyphs for the sizes stepped past, held goes back to the system rather than staying
// with the allocator, so that stepping sizes up and back leaves the program's size as it
// was. Not at every font dropped: what goes back comes again as page faults on the next
// fill, which would cost a font change more than its paint.
constexpr size_t kDropsPerTrim = TextCache::kFonts;

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

CachedFont::CachedFont(const FontDescription& description, qreal ratio, const QFont& font)
    : Description(description),
      Ratio(ratio),
      Font(font),
      Metrics(Font),
      Height(Metrics.height()),
      Ascent(Metrics.ascent()) {}

bool CachedFont::Matches(const FontDescription& description, qreal ratio) const {
    return Ratio == ratio && SameFont(Description, description);
}

ShapedText& CachedFont::Shaped(const QString& text) {
    // Day and week numbers, most of a paint's texts, are found by their number.
    const int number = NumberSlot(text);
    if (number >= 0 && Numbers[static_cast<size_t>(number)] != nullptr) {
        return *Numbers[static_cast<size_t>(number)];
    }
    RecentText* recent = nullptr;
    if (number < 0) {
        recent = &Recent[ShortTextHash()(text) % Recent.size()];
        if (recent->Shaped != nullptr && SameText(recent->Text, text)) {
            return *recent->Shaped;
        }
    }
    auto found = Texts.find(text);
    if (found == Texts.end()) {
        if (Texts.size() >= kTexts) {
            Texts.clear();
            Numbers.fill(nullptr);
            Recent.fill({});
            BlockBytes = 0;
        }
        ShapedText shaped;
        shaped.Width = Metrics.horizontalAdvance(text);
        found = Texts.emplace(text, std::move(shaped)).first;
    }
    if (recent != nullptr) {
        *recent = {found->first, &found->second};
    } else {
        Numbers[static_cast<size_t>(number)] = &found->second;
    }
    return found->second;
}

const QRect& CachedFont::OutlineOf(const QString& text, ShapedText& shaped) const {
    if (!shaped.Outline) {
        QRect outline = Metrics.tightBoundingRect(text).translated(0, Ascent);
        if (Font.underline() || Font.strikeOut()) {
            // The line runs along the whole advance, within the line's height.
            outline |= QRect(0, 0, shaped.Width, Height);
        }
        shaped.Outline = outline;
    }
    return *shaped.Outline;
}

// Renders into a transparent mask, with room around it for glyphs that reach past their
// advance, in device pixels from the text's device corner. A text whose ink reaches the
// edge of the usual room gets the room of three lines instead.
void CachedFont::Rasterise(const QString& text, ShapedText& shaped) const {
    shaped.Rasterised = true;
    if (Font.pixelSize() * Ratio > kLargestRasterisedPixelSize) {
        return;
    }
    std::vector<ShapedText::Run> runs;
    Coverage coverage = Cover(text, shaped.Width, (Height + 1) / 2 + 2, runs);
    if (coverage == Coverage::ReachesEdge) {
        runs.clear();
        coverage = Cover(text, shaped.Width, Height + 2, runs);
    }
    if (coverage != Coverage::Runs) {
        return;
    }
    for (const ShapedText::Run& run : runs) {
        shaped.Ink |= QRect(run.X, run.Y, run.Length, 1);
    }
    shaped.Runs = std::move(runs);
    shaped.Drawable = true;
    PlanBlocks(shaped);
}

// The text drawn with `room` control pixels around its box. The mask holds coverage alone:
// a byte a pixel is a quarter of what colour pixels cost to clear and scan.
CachedFont::Coverage CachedFont::Cover(const QString& text, int width, int room,
                                       std::vector<ShapedText::Run>& runs) const {
    // Drawn as QPainter draws on an image of the device pixel ratio: the glyphs are
    // rendered at the device resolution, from a device pixel of the mask.
    const int margin = static_cast<int>(std::ceil(room * Ratio));
    QImage mask(static_cast<int>(std::ceil(width * Ratio)) + 2 * margin,
                static_cast<int>(std::ceil(Height * Ratio)) + 2 * margin, QImage::Format_Alpha8);
    mask.setDevicePixelRatio(Ratio);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setFont(Font);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(margin / Ratio, margin / Ratio + Ascent), text);
    }
    const int columns = mask.width();
    const int rows = mask.height();
    for (int y = 0; y < rows; ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < columns;) {
            x = SkipBytes(row, x, columns, 0);
            if (x == columns) {
                break;
            }
            // A smoothed pixel is something the runs cannot reproduce: that text is
            // left to QPainter.
            if (row[x] != 255) {
                return Coverage::Smoothed;
            }
            if (x == 0 || y == 0 || y == rows - 1) {
                return Coverage::ReachesEdge;
            }
            const int start = x;
            x = SkipBytes(row, x, columns, 255);
            if (x == columns) {
                return Coverage::ReachesEdge;
            }
            if (row[x] != 0) {
                return Coverage::Smoothed;
            }
            runs.push_back({start - margin, y - margin, x - start});
        }
    }
    return Coverage::Runs;
}

void CachedFont::PlanBlocks(ShapedText& shaped) const {
    if (Ratio != std::floor(Ratio)) {
        return;
    }
    const int ratio = static_cast<int>(Ratio);
    const QSize box(shaped.Width * ratio, Height * ratio);
    if (box.isEmpty() || box.width() * box.height() > kLargestBlockPixels) {
        return;
    }
    shaped.Box = box;
    for (const ShapedText::Run& run : shaped.Runs) {
        const int end = run.X + run.Length;
        if (run.Y < 0 || run.Y >= box.height() || end <= 0 || run.X >= box.width()) {
            shaped.Outside.push_back(run);
            continue;
        }
        if (run.X < 0) {
            shaped.Outside.push_back({run.X, run.Y, -run.X});
        }
        if (end > box.width()) {
            shaped.Outside.push_back({box.width(), run.Y, end - box.width()});
        }
    }
}

const ShapedText::Block* CachedFont::BlockFor(ShapedText& shaped, QRgb ink, QRgb paper) {
    for (const ShapedText::Block& block : shaped.Blocks) {
        if (block.Ink == ink && block.Paper == paper) {
            return &block;
        }
    }
    const int width = shaped.Box.width();
    ShapedText::Block* block = nullptr;
    if (shaped.Blocks.size() < kBlocksPerText) {
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(shaped.Box.height());
        if (BlockBytes + pixels * sizeof(QRgb) > kBlockBytes) {
            return nullptr;
        }
        BlockBytes += pixels * sizeof(QRgb);
        block = &shaped.Blocks.emplace_back();
        block->Pixels.resize(pixels);
    } else {
        // The pairs give their places in turn, oldest first.
        block = &shaped.Blocks[shaped.NextBlock];
        shaped.NextBlock = (shaped.NextBlock + 1) % kBlocksPerText;
    }
    block->Ink = ink;
    block->Paper = paper;
    std::fill(block->Pixels.begin(), block->Pixels.end(), paper);
    for (const ShapedText::Run& run : shaped.Runs) {
        if (run.Y < 0 || run.Y >= shaped.Box.height()) {
            continue;
        }
        const int from = std::max(run.X, 0);
        const int to = std::min(run.X + run.Length, width);
        if (from < to) {
            const size_t row = static_cast<size_t>(run.Y) * static_cast<size_t>(width);
            std::fill(block->Pixels.begin() + static_cast<qsizetype>(row + from),
                      block->Pixels.begin() + static_cast<qsizetype>(row + to), ink);
        }
    }
    return block;
}

TextCache& TextCache::Shared() {
    static TextCache cache;
    return cache;
}

std::shared_ptr<CachedFont> TextCache::Find(const FontDescription& description, qreal ratio) {
    const auto found = std::find_if(fonts_.begin(), fonts_.end(), [&](const auto& font) {
        return font->Matches(description, ratio);
    });
    if (found == fonts_.end()) {
        return nullptr;
    }
    std::rotate(fonts_.begin(), found, found + 1);
    return fonts_.front();
}

void TextCache::Add(std::shared_ptr<CachedFont> font) {
    if (fonts_.size() >= kFonts) {
        fonts_.pop_back();
        if (++droppedSinceTrim_ >= kDropsPerTrim) {
            droppedSinceTrim_ = 0;
            ReturnFreedMemory();
        }
    }
    fonts_.insert(fonts_.begin(), std::move(font));
}
