#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCalendarWidget>
#include <QGridLayout>
#include <QPainter>
#include <QStaticText>
#include <vector>

#include "CalendarTesting.h"
#include "ImageDevice.h"

namespace {

// Every text a paint draws, where and in which colours, measured by the real device.
class TextCollector : public DrawingDevice {
public:
    struct Text {
        QPoint At;
        QString String;
        FontDescription Font;
        TColor Color;
    };

    void FillRect(const TRect&, TColor) override {}
    void MoveTo(TPoint) override {}
    void LineTo(TPoint, const TPen&) override {}
    void Polyline(std::span<const TPoint>, const TPen&) override {}
    void TextOut(TPoint at, const QString& text, const FontDescription& font, TColor color,
                 TColor) override {
        texts.push_back({QPoint(at.X, at.Y), text, font, color});
    }
    QSize TextExtent(const QString& text, const FontDescription& font) override {
        return measurer_.TextExtent(text, font);
    }

    std::vector<Text> texts;

private:
    ImageDevice measurer_{nullptr, QPoint(), QPalette()};
};

void UseBigLook(ShownCalendar& shown) {
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    calendar.Font()->SetSize(200);
    calendar.SetNumColumns(6);
    calendar.SetHorzDayGap(255);
    calendar.SetHorzMonthGap(255);
    calendar.SetVertMonthGap(255);
    calendar.SetVertDayGap(50);  // the largest vertical day gap the calendar accepts
    shown.Settle();
}

void ReportErrors(benchmark::State& state, const ShownCalendar& shown) {
    if (!shown.errors.empty()) {
        state.SkipWithError(shown.errors.front().toStdString().c_str());
    }
}

void BM_PaintYear(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    const int before = shown.calendar->PaintCount();
    for (auto _ : state) {
        shown.calendar->Repaint();
    }
    // At its settled size a paint sizes nothing, so each repaint is exactly one paint.
    if (shown.calendar->PaintCount() - before != static_cast<int>(state.iterations())) {
        state.SkipWithError("a repaint did not paint exactly once");
    }
    ReportErrors(state, shown);
    state.counters["width"] = shown.calendar->Width();
    state.counters["height"] = shown.calendar->Height();
}
BENCHMARK(BM_PaintYear)->Unit(benchmark::kMicrosecond);

// The stored calendar with every day of its year marked on its own, and 100,000 marks in
// other years: the marks cost a lookup per day, not a walk through them.
void BM_PaintMarked(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    // Hidden meanwhile, so that marking does not repaint 100,365 times.
    shown.calendar->SetVisible(false);
    const TDateTime first = EncodeDate(1997, 1, 1);
    for (int day = 0; day < 365; ++day) {
        shown.calendar->MarkDays(first + day, first + day, day % 2 == 0 ? clYellow : clAqua);
    }
    const TDateTime elsewhere = EncodeDate(2000, 1, 1);
    for (int mark = 0; mark < 100000; ++mark) {
        shown.calendar->MarkDays(elsewhere + mark % 3000, elsewhere + mark % 3000 + 2, clLime);
    }
    shown.calendar->SetVisible(true);
    shown.Settle();
    for (auto _ : state) {
        shown.calendar->Repaint();
    }
    ReportErrors(state, shown);
    state.counters["marks"] = static_cast<double>(shown.calendar->Marks().size());
}
BENCHMARK(BM_PaintMarked)->Unit(benchmark::kMicrosecond);

// The stored calendar painted at device pixel ratio 2: four times the pixels, with its
// texts rasterised at that resolution.
void BM_PaintHiDpi(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    QImage image = shown.calendar->PaintToImage(2);
    for (auto _ : state) {
        ImageDevice device(&image, QPoint(0, 0), shown.calendar->palette());
        shown.calendar->PaintTo(device);
    }
    benchmark::DoNotOptimize(image.constBits());
    ReportErrors(state, shown);
    state.counters["device_width"] = image.width();
    state.counters["device_height"] = image.height();
}
BENCHMARK(BM_PaintHiDpi)->Unit(benchmark::kMicrosecond);

void BM_PaintFloor(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TextCollector collector;
    shown.calendar->PaintTo(collector);
    const QPalette palette = shown.calendar->palette();
    const QColor background = ResolveColor(shown.calendar->Color(), palette);

    const FontDescription& description = collector.texts.front().Font;
    QFont font(description.Name);
    font.setPixelSize(ImageDevice::PixelSizeFor(description.Height));
    font.setStyleStrategy(QFont::NoAntialias);
    struct Prepared {
        QPoint At;
        QStaticText Text;
        QColor Color;
    };
    std::vector<Prepared> prepared;
    for (const TextCollector::Text& text : collector.texts) {
        QStaticText staticText(text.String);
        staticText.prepare(QTransform(), font);
        prepared.push_back({text.At, staticText, ResolveColor(text.Color, palette)});
    }

    QImage image(shown.calendar->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), background);
        painter.setFont(font);
        for (const Prepared& text : prepared) {
            painter.setPen(text.Color);
            painter.drawStaticText(text.At, text.Text);
        }
    }
    benchmark::DoNotOptimize(image.constBits());
    state.counters["texts"] = static_cast<double>(prepared.size());
}
BENCHMARK(BM_PaintFloor)->Unit(benchmark::kMicrosecond);

void BM_QCalendarWidgets(benchmark::State& state) {
    QWidget window;
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(4);
    for (int month = 1; month <= 12; ++month) {
        auto* widget = new QCalendarWidget(&window);
        widget->setCurrentPage(1997, month);
        widget->setNavigationBarVisible(false);
        grid->addWidget(widget, (month - 1) / 4, (month - 1) % 4);
    }
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    QImage image(window.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        window.render(&image);
    }
    benchmark::DoNotOptimize(image.constBits());
    state.counters["width"] = window.width();
    state.counters["height"] = window.height();
}
BENCHMARK(BM_QCalendarWidgets)->Unit(benchmark::kMicrosecond);

void BM_PaintBigFont(benchmark::State& state) {
    ShownCalendar shown;
    UseBigLook(shown);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        shown.calendar->Repaint();
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    ReportErrors(state, shown);
    // The control is far larger than its window; only the visible part has a surface.
    state.counters["control_w"] = shown.calendar->Width();
    state.counters["control_h"] = shown.calendar->Height();
    state.counters["surface_w"] = shown.calendar->Surface().width();
    state.counters["surface_h"] = shown.calendar->Surface().height();
    state.counters["peak_rss_growth_KiB"] = static_cast<double>(after.ru_maxrss - before.ru_maxrss);
    state.counters["peak_rss_KiB"] = static_cast<double>(after.ru_maxrss);
}
BENCHMARK(BM_PaintBigFont)->Unit(benchmark::kMillisecond);

}  // namespace
