#include "ExportWriter.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "AtomicSave.h"
#include "YearCal.h"

namespace {

// A PNG beyond this many pixels would take gigabytes of memory to paint.
constexpr qint64 kLargestPngPixels = 100'000'000;
// The screen's logical resolution, which the calendar's pixels stand for.
constexpr qreal kScreenDotsPerMetre = kScreenPixelsPerInch / 0.0254;
constexpr qreal kPageMarginMillimetres = 10;

// Today as the job says for as long as it lives; afterwards the system date again.
class TodayForPaint {
public:
    explicit TodayForPaint(const std::optional<TDateTime>& today) : set_(today.has_value()) {
        if (set_) {
            const TDateTime day = *today;
            SetTodaySource([day] { return day; });
        }
    }
    ~TodayForPaint() {
        if (set_) {
            SetTodaySource(nullptr);
        }
    }
    TodayForPaint(const TodayForPaint&) = delete;
    TodayForPaint& operator=(const TodayForPaint&) = delete;

private:
    bool set_;
};

// On screen the first paint sizes the calendar and a second one draws it at its size; a
// paint onto a painter is a single one, so a throwaway paint settles the size first.
void SettleSize(TVkYearCal& calendar) {
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    calendar.PaintTo(painter);
}

// Paints the calendar into the rectangle of the painter's device, centred and scaled to
// fill it in one direction, clipped to the calendar as the screen clips it.
void PaintFitted(TVkYearCal& calendar, QPainter& painter, const QSizeF& area) {
    const QSize size(calendar.Width(), calendar.Height());
    const qreal scale = std::min(area.width() / size.width(), area.height() / size.height());
    painter.translate((area.width() - scale * size.width()) / 2,
                      (area.height() - scale * size.height()) / 2);
    painter.scale(scale, scale);
    painter.setClipRect(QRect(QPoint(0, 0), size));
    calendar.PaintTo(painter);
}

QByteArray Png(TVkYearCal& calendar, qreal scale, QString& error) {
    const QSize size = calendar.sizeHint();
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
    // Viewers then show it at the calendar's size on a screen of the same ratio.
    image.setDotsPerMeterX(static_cast<int>(std::lround(kScreenDotsPerMetre * scale)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(kScreenDotsPerMetre * scale)));
    QByteArray contents;
    QBuffer buffer(&contents);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        error = QStringLiteral("the PNG could not be encoded");
        return {};
    }
    return contents;
}

QByteArray Svg(TVkYearCal& calendar) {
    SettleSize(calendar);
    const QSize size(calendar.Width(), calendar.Height());
    QByteArray contents;
    QBuffer buffer(&contents);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // One user unit per calendar pixel, at the screen's resolution.
    generator.setResolution(kScreenPixelsPerInch);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(QString::number(calendar.Year()));
    QPainter painter(&generator);
    PaintFitted(calendar, painter, size);
    painter.end();
    return contents;
}

QByteArray Pdf(TVkYearCal& calendar, const ExportJob& job, QString& error) {
    SettleSize(calendar);
    QByteArray contents;
    QBuffer buffer(&contents);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("yearcal-export"));
    writer.setTitle(QString::number(calendar.Year()));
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
    PaintFitted(calendar, painter, QSizeF(writer.width(), writer.height()));
    painter.end();
    return contents;
}

}  // namespace

RenderedExport RenderExport(TVkYearCal& calendar, const ExportJob& job) {
    const TodayForPaint today(job.Today);
    RenderedExport rendered;
    if (calendar.sizeHint().isEmpty()) {
        // Its 16-bit layout wrapped: on screen it shows nothing either.
        rendered.Error = QStringLiteral(
            "the calendar is too large to lay out with these settings (over 32767 pixels)");
        return rendered;
    }
    try {
        switch (job.Format) {
            case ExportFormat::Png:
                rendered.Contents = Png(calendar, job.Scale, rendered.Error);
                break;
            case ExportFormat::Svg:
                rendered.Contents = Svg(calendar);
                break;
            case ExportFormat::Pdf:
                rendered.Contents = Pdf(calendar, job, rendered.Error);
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
