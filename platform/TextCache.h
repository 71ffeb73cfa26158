#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Graphics.h"

// A calendar draws the same few dozen short texts hundreds of times a paint, so each text
// is shaped and rasterised once per font and device pixel ratio and kept, for the whole
// process, as the runs of device pixels its glyphs cover; drawing it again writes those
// runs. Every part is bounded, so that fonts, texts or colours stepped without end cannot
// grow it. Qt's text machinery runs on the GUI thread only, and so does this cache.

// One text in one font at one ratio.
struct ShapedText {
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
    // Where the glyphs' outlines lie, relative to the text's top-left corner: QFontMetrics'
    // tight box, with an underline or strike-out line. Known once asked for.
    std::optional<QRect> Outline;

    // The text's box in device pixels, when composed blocks can draw it (a whole ratio
    // gives every box the same size); empty otherwise.
    QSize Box;
    // The parts of the runs that lie outside the box, written after a block.
    std::vector<Run> Outside;
    struct Block {
        QRgb Ink;
        QRgb Paper;
        std::vector<QRgb> Pixels;
    };
    std::vector<Block> Blocks;
    size_t NextBlock = 0;
};

// The texts are a few characters long: a plain FNV-1a over them costs far less than Qt's
// seeded string hash, which showed as a quarter of a paint.
struct ShortTextHash {
    size_t operator()(const QString& text) const {
        std::uint64_t hash = 14695981039346656037ull;
        for (const QChar c : text) {
            hash = (hash ^ c.unicode()) * 1099511628211ull;
        }
        return static_cast<size_t>(hash);
    }
};

// A font at a device pixel ratio with the texts shaped in it.
class CachedFont {
public:
    // Texts in larger fonts (in device pixels) are drawn by QPainter each time: their pixel
    // runs would cost more memory than redrawing costs time.
    static constexpr int kLargestRasterisedPixelSize = 128;
    // Past this many texts the font starts over, its composed boxes with them.
    static constexpr size_t kTexts = 512;
    // A text drawn in a colour pair keeps its box composed, ready to copy a row at a time,
    // when the box is small; a paint draws each text in a few pairs only. Bounded per font,
    // so that colours stepped without end cannot grow it.
    static constexpr int kLargestBlockPixels = 64 * 64;
    static constexpr size_t kBlocksPerText = 4;
    static constexpr size_t kBlockBytes = size_t{1} << 20;

    // `Font` is the Qt font that draws the description.
    CachedFont(const FontDescription& description, qreal ratio, const QFont& font);

    // The text's entry, measured; made, and the font started over, as needed.
    ShapedText& Shaped(const QString& text);
    // Renders the text once with QPainter and keeps the runs of the pixels it covers, and
    // the box its composed blocks will have. Leaves the text to QPainter when runs cannot
    // reproduce it.
    void Rasterise(const QString& text, ShapedText& shaped) const;
    // The text's Outline, worked out on the first ask.
    const QRect& OutlineOf(const QString& text, ShapedText& shaped) const;
    // The box in these colours: the paper with the runs' pixels inside it in ink. Null
    // once the font's blocks reached their bound.
    const ShapedText::Block* BlockFor(ShapedText& shaped, QRgb ink, QRgb paper);

    // Whether this is the description at the ratio.
    bool Matches(const FontDescription& description, qreal ratio) const;
    size_t TextCount() const { return Texts.size(); }

    FontDescription Description;
    qreal Ratio;
    QFont Font;
    QFontMetrics Metrics;
    // Asked for at every text: kept rather than asked of Qt each time.
    int Height;
    int Ascent;

private:
    enum class Coverage { Runs, Smoothed, ReachesEdge };
    Coverage Cover(const QString& text, int width, int room,
                   std::vector<ShapedText::Run>& runs) const;
    void PlanBlocks(ShapedText& shaped) const;

    // "0" to "9" take slots 0 to 9, "00" to "99" slots 10 to 109.
    static constexpr size_t kNumberSlots = 110;
    static constexpr size_t kRecentSlots = 128;

    std::unordered_map<QString, ShapedText, ShortTextHash> Texts;
    // In front of the map, as its division by a prime and walk to the node showed as a
    // third of drawing a text: numbers of one or two digits by their slot, other texts by
    // their hash.
    std::array<ShapedText*, kNumberSlots> Numbers{};
    struct RecentText {
        QString Text;
        ShapedText* Shaped = nullptr;
    };
    std::array<RecentText, kRecentSlots> Recent;
    size_t BlockBytes = 0;
};

// The fonts kept, most recently used first.
class TextCache {
public:
    static constexpr size_t kFonts = 8;

    // The one cache the devices of the process share.
    static TextCache& Shared();

    // The font kept for the description at the ratio, now the most recently used; null
    // when none is kept.
    std::shared_ptr<CachedFont> Find(const FontDescription& description, qreal ratio);
    // Keeps the font as the most recently used, dropping the least recently used one past
    // the bound. Whoever holds a dropped font may go on using it.
    void Add(std::shared_ptr<CachedFont> font);
    size_t FontCount() const { return fonts_.size(); }

private:
    std::vector<std::shared_ptr<CachedFont>> fonts_;
    // Fonts dropped since freed memory last went back to the system.
    size_t droppedSinceTrim_ = 0;
};
