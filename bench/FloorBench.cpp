// The floor under a paint and the plain ways to get the same picture: the least work that
// writes the surface's pixels (one fill and the pixels that differ from it), the floor of
// the drawing device's own method (every rectangle and glyph run it writes), the two
// largest parts alone (the fill, and a copy of the finished surface), one
// QPainter::drawText per text, and one cached image per text.
#include <benchmark/benchmark.h>

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <optional>
#include <vector>

#include "CalendarTesting.h"
#include "PaintPaths.h"

namespace {

// What a paint leaves in the surface, worked out before the timed loop: rectangles of one
// colour (the fill, the lines, the text backgrounds) and the glyph pixels of the texts as
// runs from masks rasterised once, everything in image pixels and clipped already.
struct FloorPlan {
    struct Box {
        int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
        QRgb Pixel = 0;
    };
    // Covered pixels of a mask, from the text's top-left corner.
    struct Run {
        int X, Y, Length;
    };
    struct Step {
        Box Fill;
        const std::vector<Run>* Glyphs = nullptr;
        int X = 0, Y = 0;
        QRgb Ink = 0;
        // Every run lies inside the image, so none needs clipping.
        bool Inside = true;
    };

    std::vector<Step> Steps;
    // Node-based, so the steps can point into it.
    std::map<QString, std::vector<Run>> Masks;
    size_t GlyphRuns = 0;
    // The first call the plan cannot reproduce; empty when it reproduces them all.
    QString Unsupported;
};

FloorPlan::Box Clipped(int x0, int y0, int x1, int y1, QRgb pixel, QSize size) {
    FloorPlan::Box box;
    box.X0 = std::clamp(x0, 0, size.width());
    box.X1 = std::clamp(x1, box.X0, size.width());
    box.Y0 = std::clamp(y0, 0, size.height());
    box.Y1 = std::clamp(y1, box.Y0, size.height());
    box.Pixel = pixel;
    return box;
}

// The text's glyphs drawn once by QPainter on a transparent image, in the font the drawing
// device maps the description to, with room around it for ink past the advance.
std::vector<FloorPlan::Run> RasteriseMask(const QString& text, const FontDescription& description) {
    const QFont font = ImageDevice::QtFont(description);
    const QFontMetrics metrics(font);
    const int margin = metrics.height() + 2;
    QImage mask(metrics.horizontalAdvance(text) + 2 * margin, metrics.height() + 2 * margin,
                QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPoint(margin, margin + metrics.ascent()), text);
    }
    std::vector<FloorPlan::Run> runs;
    for (int y = 0; y < mask.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < mask.width();) {
            if (qAlpha(row[x]) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < mask.width() && qAlpha(row[x]) != 0) {
                ++x;
            }
            runs.push_back({start - margin, y - margin, x - start});
        }
    }
    return runs;
}

FloorPlan PlanFloor(const DrawingLog& log, QSize size, QPoint origin, const QPalette& palette) {
    FloorPlan plan;
    const auto pixel = [&](TColor color) { return ToQColor(color, palette).rgba(); };
    const auto fill = [&](int x0, int y0, int x1, int y1, QRgb color) {
        FloorPlan::Step step;
        step.Fill = Clipped(x0 - origin.x(), y0 - origin.y(), x1 - origin.x(), y1 - origin.y(),
                            color, size);
        plan.Steps.push_back(step);
    };
    for (const DrawingLog::Call& call : log.calls) {
        switch (call.What) {
            case DrawingLog::Kind::Fill:
                fill(call.Rect.Left, call.Rect.Top, call.Rect.Right, call.Rect.Bottom,
                     pixel(call.Color));
                break;
            case DrawingLog::Kind::Line: {
                const TPoint from = call.From;
                const TPoint to = call.To;
                if (from == to) {
                    break;
                }
                if (call.Pen.Mode != pmCopy || (from.X != to.X && from.Y != to.Y)) {
                    plan.Unsupported = QStringLiteral("a line that is not straight or not copied");
                    return plan;
                }
                const int stepX = (to.X > from.X) - (to.X < from.X);
                const int stepY = (to.Y > from.Y) - (to.Y < from.Y);
                const QRgb color = pixel(call.Pen.Color);
                if (call.Pen.Style == psDot) {
                    // Every other pixel from the first one.
                    for (TPoint at = from; at != to; at = {at.X + stepX, at.Y + stepY}) {
                        if ((std::abs(at.X - from.X) + std::abs(at.Y - from.Y)) % 2 == 0) {
                            fill(at.X, at.Y, at.X + 1, at.Y + 1, color);
                        }
                    }
                    break;
                }
                // The end point is left out.
                const TPoint last{to.X - stepX, to.Y - stepY};
                fill(std::min(from.X, last.X), std::min(from.Y, last.Y),
                     std::max(from.X, last.X) + 1, std::max(from.Y, last.Y) + 1, color);
                break;
            }
            case DrawingLog::Kind::Text: {
                const QString key = QStringLiteral("%1\n%2\n%3\n%4")
                                        .arg(call.Font.Name)
                                        .arg(call.Font.Height)
                                        .arg(call.Font.Style)
                                        .arg(call.String);
                auto found = plan.Masks.find(key);
                if (found == plan.Masks.end()) {
                    found = plan.Masks.emplace(key, RasteriseMask(call.String, call.Font)).first;
                }
                FloorPlan::Step step;
                step.X = call.At.X - origin.x();
                step.Y = call.At.Y - origin.y();
                step.Fill =
                    Clipped(step.X, step.Y, step.X + call.Extent.width(),
                            step.Y + call.Extent.height(), pixel(call.Background.value()), size);
                step.Glyphs = &found->second;
                step.Ink = pixel(call.Color);
                for (const FloorPlan::Run& run : found->second) {
                    const int x = step.X + run.X;
                    const int y = step.Y + run.Y;
                    step.Inside = step.Inside && x >= 0 && y >= 0 && y < size.height() &&
                                  x + run.Length <= size.width();
                }
                plan.GlyphRuns += found->second.size();
                plan.Steps.push_back(step);
                break;
            }
        }
    }
    return plan;
}

void FillBox(uchar* bits, qsizetype bytesPerLine, const FloorPlan::Box& box) {
    for (int y = box.Y0; y < box.Y1; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
        std::fill(row + box.X0, row + box.X1, box.Pixel);
    }
}

// The timed part: nothing but writes of known pixels to known places.
void DrawFloor(const FloorPlan& plan, uchar* bits, qsizetype bytesPerLine, QSize size) {
    for (const FloorPlan::Step& step : plan.Steps) {
        FillBox(bits, bytesPerLine, step.Fill);
        if (step.Glyphs == nullptr) {
            continue;
        }
        if (step.Inside) {
            for (const FloorPlan::Run& run : *step.Glyphs) {
                QRgb* at = reinterpret_cast<QRgb*>(bits + (step.Y + run.Y) * bytesPerLine) +
                           step.X + run.X;
                std::fill(at, at + run.Length, step.Ink);
            }
            continue;
        }
        for (const FloorPlan::Run& run : *step.Glyphs) {
            const int y = step.Y + run.Y;
            const int x0 = std::max(step.X + run.X, 0);
            const int x1 = std::min(step.X + run.X + run.Length, size.width());
            if (y < 0 || y >= size.height() || x0 >= x1) {
                continue;
            }
            QRgb* row = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
            std::fill(row + x0, row + x1, step.Ink);
        }
    }
}

void ReportErrors(benchmark::State& state, const ShownCalendar& shown) {
    if (!shown.errors.empty()) {
        state.SkipWithError(shown.errors.front().toStdString().c_str());
    }
}

// Only the same picture makes it the same work: a way of drawing that writes other pixels
// than the paint's fails.
void RequireSamePicture(benchmark::State& state, const QImage& image, const QImage& reference,
                        const char* failure) {
    const std::int64_t differ = CountDifferentPixels(image, reference);
    state.counters["pixels_differ"] = static_cast<double>(differ);
    if (differ != 0) {
        state.SkipWithError(failure);
    }
}

// The stored calendar's surface painted through the real drawing device: the picture every
// other way of drawing here must match.
QImage ReferenceSurface(TVkYearCal& calendar) {
    QImage image = BlankLikeSurface(calendar);
    PaintInto(calendar, image);
    return image;
}

// The floor of the drawing device's own method: every rectangle (the fill, lines, text
// backgrounds) and every glyph run it writes, each written once, in its order.
void BM_FloorExact(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    const QImage reference = ReferenceSurface(calendar);
    if (reference.devicePixelRatio() != 1) {
        state.SkipWithError("the floor is written for surfaces at ratio 1");
        return;
    }
    DrawingLog log;
    ControlPrivate(calendar).PaintTo(log);
    const FloorPlan plan = PlanFloor(log, reference.size(),
                                     ControlPrivate(calendar).SurfaceOrigin(), calendar.palette());
    if (!plan.Unsupported.isEmpty()) {
        state.SkipWithError(plan.Unsupported.toStdString().c_str());
        return;
    }
    QImage image = BlankLikeSurface(calendar);
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    for (auto _ : state) {
        DrawFloor(plan, bits, bytesPerLine, image.size());
        benchmark::ClobberMemory();
    }
    ReportErrors(state, shown);
    state.counters["texts"] = static_cast<double>(log.Count(DrawingLog::Kind::Text));
    state.counters["masks"] = static_cast<double>(plan.Masks.size());
    state.counters["glyph_runs"] = static_cast<double>(plan.GlyphRuns);
    RequireSamePicture(state, image, reference, "the floor's pixels differ from the paint's");
}
BENCHMARK(BM_FloorExact)->Unit(benchmark::kMicrosecond);

// The least work that gives the paint's pixels: one fill of the background, then only the
// pixels that differ from it, written from runs of one colour worked out beforehand.
void BM_FloorLean(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    const QImage reference = ReferenceSurface(calendar);
    const QRgb background = ToQColor(calendar.Color(), calendar.palette()).rgba();
    struct Run {
        qsizetype Offset;  // in pixels from the image's first
        int Length;
        QRgb Pixel;
    };
    std::vector<Run> runs;
    const int width = reference.width();
    const qsizetype pixelsPerLine = reference.bytesPerLine() / 4;
    for (int y = 0; y < reference.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < width;) {
            const QRgb pixel = row[x];
            const int start = x;
            while (x < width && row[x] == pixel) {
                ++x;
            }
            if (pixel != background) {
                runs.push_back({y * pixelsPerLine + start, x - start, pixel});
            }
        }
    }
    QImage image = BlankLikeSurface(calendar);
    if (image.bytesPerLine() != reference.bytesPerLine() || image.format() != reference.format()) {
        state.SkipWithError("the floor's image is not laid out as the surface");
        return;
    }
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const size_t pixels = static_cast<size_t>(pixelsPerLine) * static_cast<size_t>(image.height());
    for (auto _ : state) {
        std::wmemset(reinterpret_cast<wchar_t*>(bits), static_cast<wchar_t>(background), pixels);
        for (const Run& run : runs) {
            QRgb* at = bits + run.Offset;
            for (int i = 0; i < run.Length; ++i) {
                at[i] = run.Pixel;
            }
        }
        benchmark::ClobberMemory();
    }
    ReportErrors(state, shown);
    state.counters["runs"] = static_cast<double>(runs.size());
    RequireSamePicture(state, image, reference, "the lean floor's pixels differ from the paint's");
}
BENCHMARK(BM_FloorLean)->Unit(benchmark::kMicrosecond);

void BM_Fill(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    QImage image = BlankLikeSurface(calendar);
    const FloorPlan::Box box =
        Clipped(0, 0, image.width(), image.height(),
                ToQColor(calendar.Color(), calendar.palette()).rgba(), image.size());
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    for (auto _ : state) {
        FillBox(bits, bytesPerLine, box);
        benchmark::ClobberMemory();
    }
    ReportErrors(state, shown);
    state.counters["pixels"] = static_cast<double>(image.width()) * image.height();
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    const QImage& surface = ControlPrivate(shown.calendar).Surface();
    QImage copy = BlankLikeSurface(*shown.calendar);
    if (copy.sizeInBytes() != surface.sizeInBytes()) {
        state.SkipWithError("the copy is not laid out as the surface");
        return;
    }
    uchar* to = copy.bits();
    const uchar* from = surface.constBits();
    const size_t bytes = static_cast<size_t>(surface.sizeInBytes());
    for (auto _ : state) {
        std::memcpy(to, from, bytes);
        benchmark::ClobberMemory();
    }
    ReportErrors(state, shown);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

// A fill, or a straight, solid, copied line, as the rectangle of image pixels it sets;
// nothing for a line of no length, and nothing with `plain` false for another line.
struct Rectangle {
    QRect Rect;
    QColor Color;
};

std::optional<Rectangle> RectangleOf(const DrawingLog::Call& call, QPoint origin,
                                     const QPalette& palette, bool& plain) {
    if (call.What == DrawingLog::Kind::Fill) {
        return Rectangle{QRect(QPoint(call.Rect.Left, call.Rect.Top) - origin,
                               QPoint(call.Rect.Right - 1, call.Rect.Bottom - 1) - origin),
                         ToQColor(call.Color, palette)};
    }
    if (call.From == call.To) {
        return std::nullopt;
    }
    if (call.Pen.Mode != pmCopy || call.Pen.Style != psSolid ||
        (call.From.X != call.To.X && call.From.Y != call.To.Y)) {
        plain = false;
        return std::nullopt;
    }
    const int stepX = (call.To.X > call.From.X) - (call.To.X < call.From.X);
    const int stepY = (call.To.Y > call.From.Y) - (call.To.Y < call.From.Y);
    const QPoint from(call.From.X, call.From.Y);
    const QPoint last(call.To.X - stepX, call.To.Y - stepY);
    return Rectangle{QRect(QPoint(std::min(from.x(), last.x()), std::min(from.y(), last.y())),
                           QPoint(std::max(from.x(), last.x()), std::max(from.y(), last.y())))
                         .translated(-origin),
                     ToQColor(call.Pen.Color, palette)};
}

// The plain way: QPainter on an image, one fillRect per fill, line and text background and
// one drawText per text, with the fonts and colours made once outside the loop.
void BM_NaiveDrawText(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    const QImage reference = ReferenceSurface(calendar);
    DrawingLog log;
    ControlPrivate(calendar).PaintTo(log);
    const QPoint origin = ControlPrivate(calendar).SurfaceOrigin();
    struct Text {
        QPoint Baseline;
        QString String;
        int Font;
        QColor Ink;
    };
    struct Step {
        QRect Fill;
        QColor Color;
        int Text = -1;
    };
    std::vector<QFont> fonts;
    std::vector<FontDescription> described;
    std::vector<Text> texts;
    std::vector<Step> steps;
    const QPalette palette = calendar.palette();
    for (const DrawingLog::Call& call : log.calls) {
        if (call.What != DrawingLog::Kind::Text) {
            bool plain = true;
            if (const std::optional<Rectangle> rectangle =
                    RectangleOf(call, origin, palette, plain)) {
                steps.push_back({rectangle->Rect, rectangle->Color});
            } else if (!plain) {
                state.SkipWithError("a line that is not straight, solid and copied");
                return;
            }
        } else {
            auto found = std::find(described.begin(), described.end(), call.Font);
            if (found == described.end()) {
                described.push_back(call.Font);
                fonts.push_back(ImageDevice::QtFont(call.Font));
                found = described.end() - 1;
            }
            const int font = static_cast<int>(found - described.begin());
            const QPoint at = QPoint(call.At.X, call.At.Y) - origin;
            texts.push_back({at + QPoint(0, QFontMetrics(fonts[font]).ascent()), call.String, font,
                             ToQColor(call.Color, palette)});
            steps.push_back({QRect(at, call.Extent), ToQColor(call.Background.value(), palette),
                             static_cast<int>(texts.size() - 1)});
        }
    }
    QImage image = BlankLikeSurface(calendar);
    for (auto _ : state) {
        QPainter painter(&image);
        int font = -1;
        for (const Step& step : steps) {
            painter.fillRect(step.Fill, step.Color);
            if (step.Text < 0) {
                continue;
            }
            const Text& text = texts[static_cast<size_t>(step.Text)];
            if (text.Font != font) {
                font = text.Font;
                painter.setFont(fonts[static_cast<size_t>(font)]);
            }
            painter.setPen(text.Ink);
            painter.drawText(text.Baseline, text.String);
        }
    }
    ReportErrors(state, shown);
    state.counters["texts"] = static_cast<double>(texts.size());
    RequireSamePicture(state, image, reference, "drawText's pixels differ from the paint's");
}
BENCHMARK(BM_NaiveDrawText)->Unit(benchmark::kMicrosecond);

// The simplest good way: QPainter on an image, one fillRect per fill and line, and each text
// as an image of its background and glyphs made once and drawn with drawImage.
void BM_PaintCachedImages(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    const QImage reference = ReferenceSurface(calendar);
    DrawingLog log;
    ControlPrivate(calendar).PaintTo(log);
    const QPoint origin = ControlPrivate(calendar).SurfaceOrigin();
    const QPalette palette = calendar.palette();
    struct Step {
        QRect Fill;
        QColor Color;
        const QImage* Text = nullptr;
    };
    std::map<QString, QImage> images;
    std::vector<Step> steps;
    for (const DrawingLog::Call& call : log.calls) {
        if (call.What != DrawingLog::Kind::Text) {
            bool plain = true;
            if (const std::optional<Rectangle> rectangle =
                    RectangleOf(call, origin, palette, plain)) {
                steps.push_back({rectangle->Rect, rectangle->Color});
            } else if (!plain) {
                state.SkipWithError("a line that is not straight, solid and copied");
                return;
            }
        } else {
            const QColor ink = ToQColor(call.Color, palette);
            const QColor back = ToQColor(call.Background.value(), palette);
            const QString key = QStringLiteral("%1\n%2\n%3\n%4\n%5\n%6")
                                    .arg(call.Font.Name)
                                    .arg(call.Font.Height)
                                    .arg(call.Font.Style)
                                    .arg(ink.rgba())
                                    .arg(back.rgba())
                                    .arg(call.String);
            auto found = images.find(key);
            if (found == images.end()) {
                // The text's box in its background with the glyphs drawn as the device
                // draws them, clipped to the box.
                QImage text(call.Extent, QImage::Format_ARGB32_Premultiplied);
                text.fill(back);
                QPainter painter(&text);
                const QFont font = ImageDevice::QtFont(call.Font);
                painter.setFont(font);
                painter.setPen(ink);
                painter.drawText(QPoint(0, QFontMetrics(font).ascent()), call.String);
                found = images.emplace(key, text).first;
            }
            steps.push_back({QRect(QPoint(call.At.X, call.At.Y) - origin, call.Extent), QColor(),
                             &found->second});
        }
    }
    QImage image = BlankLikeSurface(calendar);
    for (auto _ : state) {
        QPainter painter(&image);
        for (const Step& step : steps) {
            if (step.Text != nullptr) {
                painter.drawImage(step.Fill.topLeft(), *step.Text);
            } else {
                painter.fillRect(step.Fill, step.Color);
            }
        }
    }
    ReportErrors(state, shown);
    state.counters["images"] = static_cast<double>(images.size());
    RequireSamePicture(state, image, reference,
                       "the cached images' pixels differ from the paint's");
}
BENCHMARK(BM_PaintCachedImages)->Unit(benchmark::kMicrosecond);

}  // namespace
