#include "ExportWriter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "AtomicSave.h"
#include "LegendEntries.h"
#include "YearCal.h"

namespace {

// A PNG beyond this many pixels would take gigabytes of memory to paint.
constexpr qint64 kLargestPngPixels = 100'000'000;
// The screen's logical resolution, which the calendar's pixels stand for.
constexpr qreal kScreenDotsPerMetre = yearcal::kScreenPixelsPerInch / 0.0254;
constexpr qreal kPageMarginMillimetres = 10;

// The heading above the calendar: its text in the calendar's font, bold and twice the
// size, in the month titles' colour, centred in a band of one and a half lines.
struct Heading {
    QString text;
    QFont font;
    QColor color;
    // In the calendar's pixels; both 0 without a heading.
    int width = 0;
    int height = 0;
};

// The year shown, or both years where the months shown run into the next one.
QString YearsShown(const TVkYearCal& calendar) {
    const QString year = QString::number(calendar.Year());
    return calendar.FirstMonth() == 1 ? year
                                      : year + QChar(0x2013) + QString::number(calendar.Year() + 1);
}

Heading HeadingFor(const TVkYearCal& calendar, const ExportJob& job) {
    Heading heading;
    heading.text =
        job.Title.value_or(job.Format == ExportFormat::Pdf ? YearsShown(calendar) : QString());
    if (heading.text.isEmpty()) {
        return heading;
    }
    const TFont& font = *calendar.Font();
    heading.font = QFont(font.Name());
    heading.font.setPixelSize(std::max(1, 2 * std::abs(font.Height())));
    heading.font.setBold(true);
    heading.color = ToQColor(calendar.MonthColor(), calendar.palette());
    const QFontMetricsF metrics(heading.font);
    heading.height = static_cast<int>(std::ceil(metrics.height() * 1.5));
    // Half a band of room at either side.
    heading.width =
        static_cast<int>(std::ceil(metrics.horizontalAdvance(heading.text))) + heading.height;
    return heading;
}

// The legend under the calendar: the marks touching the months shown in as many columns as the
// calendar's width holds, filled down first, in the calendar's font and colours. Each
// entry is a swatch of the mark's colour framed in the text colour, the name (shortened
// with an ellipsis where a column is too narrow) and the dates.
struct Legend {
    std::vector<LegendEntry> entries;
    std::vector<QColor> colors;
    QFont font;
    QColor text;
    QColor background;
    int columns = 0;
    int rows = 0;
    qreal columnWidth = 0;
    qreal lineHeight = 0;
    qreal swatch = 0;
    // Between the swatch, the name and the dates; twice it between columns.
    qreal gap = 0;
    // In the calendar's pixels; the height is 0 without a legend.
    int width = 0;
    int height = 0;
};

Legend LegendFor(const TVkYearCal& calendar, const ExportJob& job) {
    Legend legend;
    if (job.Legend) {
        legend.entries = LegendEntries(calendar);
    }
    if (legend.entries.empty()) {
        return legend;
    }
    const TFont& font = *calendar.Font();
    legend.font = QFont(font.Name());
    legend.font.setPixelSize(std::max(1, std::abs(font.Height())));
    legend.font.setBold((font.Style() & fsBold) != 0);
    legend.font.setItalic((font.Style() & fsItalic) != 0);
    legend.text = ToQColor(font.Color(), calendar.palette());
    legend.background = ToQColor(calendar.Color(), calendar.palette());
    for (const LegendEntry& entry : legend.entries) {
        legend.colors.push_back(ToQColor(entry.Color, calendar.palette()));
    }
    const QFontMetricsF metrics(legend.font);
    legend.lineHeight = std::ceil(metrics.height() * 1.25);
    legend.swatch = std::round(metrics.ascent());
    legend.gap = std::ceil(metrics.horizontalAdvance(QLatin1Char('M')) / 2);
    legend.width = calendar.sizeHint().width();
    qreal widest = 0;
    for (const LegendEntry& entry : legend.entries) {
        widest =
            std::max(widest, legend.swatch + legend.gap + metrics.horizontalAdvance(entry.Name) +
                                 legend.gap + metrics.horizontalAdvance(entry.Dates));
    }
    const qreal columnGap = 2 * legend.gap;
    const int count = static_cast<int>(legend.entries.size());
    legend.columns =
        std::clamp(static_cast<int>((legend.width + columnGap) / (widest + columnGap)), 1, count);
    legend.rows = (count + legend.columns - 1) / legend.columns;
    legend.columnWidth = qreal(legend.width) / legend.columns;
    // Half a line above and below the entries.
    legend.height = static_cast<int>(std::ceil((legend.rows + 1) * legend.lineHeight));
    return legend;
}

// Paints the legend with its top left corner at the painter's origin.
void PaintLegend(QPainter& painter, const Legend& legend) {
    painter.fillRect(QRectF(0, 0, legend.width, legend.height), legend.background);
    painter.setFont(legend.font);
    painter.setPen(legend.text);
    const QFontMetricsF metrics(legend.font);
    for (size_t i = 0; i < legend.entries.size(); ++i) {
        const LegendEntry& entry = legend.entries[i];
        const int column = static_cast<int>(i) / legend.rows;
        const int row = static_cast<int>(i) % legend.rows;
        // Whole pixels, so that a swatch is exactly its colour inside a one-pixel frame.
        const qreal left = std::floor(column * legend.columnWidth);
        const qreal top = std::floor((row + 0.5) * legend.lineHeight);
        const QRectF swatch(left, top + std::floor((legend.lineHeight - legend.swatch) / 2),
                            legend.swatch, legend.swatch);
        painter.fillRect(swatch, legend.text);
        painter.fillRect(swatch.adjusted(1, 1, -1, -1), legend.colors[i]);
        const qreal datesWidth = metrics.horizontalAdvance(entry.Dates);
        qreal x = swatch.right() + legend.gap;
        if (!entry.Name.isEmpty()) {
            const qreal room =
                left + legend.columnWidth - 2 * legend.gap - x - legend.gap - datesWidth;
            const QString name =
                metrics.elidedText(entry.Name, Qt::ElideRight, std::max(room, 0.0));
            if (!name.isEmpty()) {
                painter.drawText(QRectF(x, top, metrics.horizontalAdvance(name), legend.lineHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter, name);
                x += metrics.horizontalAdvance(name) + legend.gap;
            }
        }
        painter.drawText(QRectF(x, top, datesWidth, legend.lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, entry.Dates);
    }
}

// The size a paint gives the calendar, known without painting: the size hint measures as
// a paint does, and PaintTo and PaintToImage settle the size themselves before drawing.
QSize CalendarSize(const TVkYearCal& calendar) {
    return calendar.sizeHint();
}

// The calendar with its heading and legend, in the calendar's pixels.
QSize PictureSize(const TVkYearCal& calendar, const Heading& heading, const Legend& legend) {
    const QSize size = CalendarSize(calendar);
    return QSize(std::max(size.width(), heading.width),
                 heading.height + size.height() + legend.height);
}

void PaintHeading(QPainter& painter, const Heading& heading, int width) {
    painter.setFont(heading.font);
    painter.setPen(heading.color);
    painter.drawText(QRectF(0, 0, width, heading.height), Qt::AlignCenter, heading.text);
}

// Paints the heading, below it the calendar, clipped to itself as the screen clips it,
// and below that the legend, all centred across the picture's width.
void PaintPicture(TVkYearCal& calendar, const Heading& heading, const Legend& legend,
                  QPainter& painter) {
    const QSize picture = PictureSize(calendar, heading, legend);
    const QSize size = CalendarSize(calendar);
    if (!heading.text.isEmpty()) {
        PaintHeading(painter, heading, picture.width());
    }
    painter.save();
    painter.translate((picture.width() - size.width()) / 2.0, heading.height);
    painter.setClipRect(QRect(QPoint(0, 0), size));
    calendar.PaintTo(painter);
    painter.restore();
    if (legend.height > 0) {
        painter.save();
        painter.translate((picture.width() - size.width()) / 2.0, heading.height + size.height());
        PaintLegend(painter, legend);
        painter.restore();
    }
}

// Paints the picture into the rectangle of the painter's device, centred and scaled to
// fill it in one direction.
void PaintFitted(TVkYearCal& calendar, const Heading& heading, const Legend& legend,
                 QPainter& painter, const QSizeF& area) {
    const QSize size = PictureSize(calendar, heading, legend);
    const qreal scale = std::min(area.width() / size.width(), area.height() / size.height());
    painter.translate((area.width() - scale * size.width()) / 2,
                      (area.height() - scale * size.height()) / 2);
    painter.scale(scale, scale);
    PaintPicture(calendar, heading, legend, painter);
}

// The image's colours in the order they first appear, or nothing past 256 of them.
QList<QRgb> PaletteOf(const QImage& image) {
    constexpr qsizetype kLargestPalette = 256;
    QList<QRgb> palette;
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Most pixels repeat the one before them.
            if ((x > 0 && row[x] == row[x - 1]) || seen.contains(row[x])) {
                continue;
            }
            if (palette.size() == kLargestPalette) {
                return {};
            }
            seen.insert(row[x]);
            palette.append(row[x]);
        }
    }
    return palette;
}

QByteArray Png(TVkYearCal& calendar, const Heading& heading, const Legend& legend, qreal scale,
               QString& error) {
    const QSize size = PictureSize(calendar, heading, legend);
    const qint64 width = static_cast<qint64>(std::ceil(size.width() * scale));
    const qint64 height = static_cast<qint64>(std::ceil(size.height() * scale));
    if (width * height > kLargestPngPixels) {
        error = QStringLiteral(
                    "the picture would be %1 x %2 pixels; PNG output is limited to %3 "
                    "million pixels")
                    .arg(width)
                    .arg(height)
                    .arg(kLargestPngPixels / 1'000'000);
        return {};
    }
    QImage image = calendar.PaintToImage(scale);
    if (image.isNull()) {
        error = QStringLiteral("the picture could not be painted");
        return {};
    }
    if (!heading.text.isEmpty() || legend.height > 0) {
        // The calendar's own pixels, exactly as without a heading or a legend, between bands
        // on its background.
        const int band = static_cast<int>(std::lround(heading.height * scale));
        const int below = static_cast<int>(std::ceil(legend.height * scale));
        QImage picture(std::max(image.width(), static_cast<int>(std::ceil(heading.width * scale))),
                       band + image.height() + below, QImage::Format_RGB32);
        picture.fill(ToQColor(calendar.Color(), calendar.palette()));
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.save();
        painter.scale(scale, scale);
        if (!heading.text.isEmpty()) {
            PaintHeading(painter, heading, static_cast<int>(picture.width() / scale));
        }
        painter.restore();
        image.setDevicePixelRatio(1);
        const int left = (picture.width() - image.width()) / 2;
        painter.drawImage(QPoint(left, band), image);
        if (legend.height > 0) {
            painter.scale(scale, scale);
            painter.translate(left / scale, (band + image.height()) / scale);
            PaintLegend(painter, legend);
        }
        painter.end();
        image = picture;
    }
    // Viewers then show it at the calendar's size on a screen of the same ratio.
    image.setDotsPerMeterX(static_cast<int>(std::lround(kScreenDotsPerMetre * scale)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(kScreenDotsPerMetre * scale)));
    QByteArray contents = EncodePng(image);
    if (contents.isEmpty()) {
        error = QStringLiteral("the PNG could not be encoded");
    }
    return contents;
}

QByteArray Svg(TVkYearCal& calendar, const Heading& heading, const Legend& legend) {
    const QSize size = PictureSize(calendar, heading, legend);
    QByteArray contents;
    QBuffer buffer(&contents);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // One user unit per calendar pixel, at the screen's resolution.
    generator.setResolution(yearcal::kScreenPixelsPerInch);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(heading.text.isEmpty() ? YearsShown(calendar) : heading.text);
    QPainter painter(&generator);
    if (!heading.text.isEmpty() || legend.height > 0) {
        // One picture, as the PNG is.
        painter.fillRect(QRect(QPoint(0, 0), size), ToQColor(calendar.Color(), calendar.palette()));
    }
    PaintFitted(calendar, heading, legend, painter, size);
    painter.end();
    return contents;
}

QByteArray Pdf(TVkYearCal& calendar, const Heading& heading, const Legend& legend,
               const ExportJob& job, QString& error) {
    QByteArray contents;
    QBuffer buffer(&contents);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("yearcal-export"));
    writer.setTitle(heading.text.isEmpty() ? YearsShown(calendar) : heading.text);
    writer.setPageLayout(QPageLayout(QPageSize(job.Page), job.Orientation,
                                     QMarginsF(kPageMarginMillimetres, kPageMarginMillimetres,
                                               kPageMarginMillimetres, kPageMarginMillimetres),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = QStringLiteral("the PDF could not be started");
        return {};
    }
    // The writer's pixels inside the margins; the painter starts at the margins' corner.
    PaintFitted(calendar, heading, legend, painter, QSizeF(writer.width(), writer.height()));
    painter.end();
    return contents;
}

// The job's day, or none, for one paint only.
class TodayForPaint {
public:
    TodayForPaint(TVkYearCal& calendar, const ExportJob& job)
        : calendar_(calendar), previous_(calendar.Today()) {
        if (job.Today) {
            calendar.SetToday(*job.Today == 0 ? TVkYearCal::NoToday : *job.Today);
        }
    }
    ~TodayForPaint() { calendar_.SetToday(previous_); }
    TodayForPaint(const TodayForPaint&) = delete;
    TodayForPaint& operator=(const TodayForPaint&) = delete;

private:
    TVkYearCal& calendar_;
    const TDateTime previous_;
};

}  // namespace

QByteArray EncodePng(const QImage& image) {
    // A calendar has a handful of colours: a byte a pixel indexing them compresses in a
    // fraction of the time that three or four bytes a pixel take. The palette holds the
    // exact ARGB values (Qt's writer, too, writes other formats as ARGB32).
    const QImage pixels = image.format() == QImage::Format_RGB32
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32);
    const QList<QRgb> palette = PaletteOf(pixels);
    const QImage written =
        palette.isEmpty() ? image : pixels.convertToFormat(QImage::Format_Indexed8, palette);
    QByteArray contents;
    QBuffer buffer(&contents);
    buffer.open(QIODevice::WriteOnly);
    if (!written.save(&buffer, "PNG")) {
        return {};
    }
    return contents;
}

RenderedExport RenderExport(TVkYearCal& calendar, const ExportJob& job) {
    const TodayForPaint today(calendar, job);
    RenderedExport rendered;
    if (calendar.sizeHint().isEmpty()) {
        // Its 16-bit layout wrapped: on screen it shows nothing either.
        rendered.Error = QStringLiteral(
            "the calendar is too large to lay out with these settings (over 32767 pixels)");
        return rendered;
    }
    try {
        const Heading heading = HeadingFor(calendar, job);
        const Legend legend = LegendFor(calendar, job);
        switch (job.Format) {
            case ExportFormat::Png:
                rendered.Contents = Png(calendar, heading, legend, job.Scale, rendered.Error);
                break;
            case ExportFormat::Svg:
                rendered.Contents = Svg(calendar, heading, legend);
                break;
            case ExportFormat::Pdf:
                rendered.Contents = Pdf(calendar, heading, legend, job, rendered.Error);
                break;
        }
    } catch (const EConvertError& error) {
        rendered.Contents.clear();
        rendered.Error = QString::fromUtf8(error.what());
    }
    if (rendered.Error.isEmpty() && rendered.Contents.isEmpty()) {
        rendered.Error = QStringLiteral("nothing was drawn");
    }
    return rendered;
}

QString WriteExport(TVkYearCal& calendar, const ExportJob& job) {
    const RenderedExport rendered = RenderExport(calendar, job);
    if (!rendered.Error.isEmpty()) {
        return QStringLiteral("%1: %2").arg(job.Output, rendered.Error);
    }
    return SaveFileAtomically(job.OutputPath, rendered.Contents);
}

void PaintExportPage(TVkYearCal& calendar, const ExportJob& job, QPainter& painter,
                     const QSizeF& area) {
    const TodayForPaint today(calendar, job);
    ExportJob page = job;
    page.Format = ExportFormat::Pdf;
    PaintFitted(calendar, HeadingFor(calendar, page), LegendFor(calendar, page), painter, area);
}
