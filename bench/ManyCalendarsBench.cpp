// Many calendars in one window: what each costs when the whole window repaints, and what
// each holds in memory.
#include <benchmark/benchmark.h>

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <memory>
#include <vector>

#include "CalendarTesting.h"
#include "ResidentMemory.h"

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// The stored calendar N times, in a grid filling a window just large enough to show each
// one whole; every iteration marks all of them for painting and repaints the window.
void BM_ManyCalendars(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<QString> errors;
    ErrorReporting::SetReceiver([&](const QString& message) { errors.push_back(message); });
    const long residentBefore = ResidentKiB();
    {
        auto window = std::make_unique<QWidget>();
        std::vector<TVkYearCal*> calendars;
        for (int i = 0; i < count; ++i) {
            calendars.push_back(new TVkYearCal(window.get()));
            ApplyStoredLook(*calendars.back());
        }
        // The size each paints itself to.
        const QSize size = calendars.front()->sizeHint();
        // A full grid, so no stretch of bare window counts against the calendars: as many
        // columns as the smallest divisor of the count from its square root up.
        int columns = static_cast<int>(std::ceil(std::sqrt(count)));
        while (count % columns != 0) {
            ++columns;
        }
        const int rows = count / columns;
        for (int i = 0; i < count; ++i) {
            calendars[static_cast<size_t>(i)]->move(i % columns * size.width(),
                                                    i / columns * size.height());
        }
        window->resize(columns * size.width(), rows * size.height());
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        Settle();
        qint64 surfaceBytes = 0;
        for (const TVkYearCal* calendar : calendars) {
            if (ControlPrivate(calendar).Surface().size() != calendar->size()) {
                state.SkipWithError("a calendar is not whole on its surface");
                break;
            }
            // Only what is kept beside the window: none where the paint went straight there.
            surfaceBytes += ControlPrivate(calendar).SurfaceImage.sizeInBytes();
        }
        std::vector<int> before;
        for (const TVkYearCal* calendar : calendars) {
            before.push_back(ControlPrivate(calendar).PaintCount());
        }
        for (auto _ : state) {
            for (TVkYearCal* calendar : calendars) {
                calendar->Invalidate();
            }
            window->repaint();
        }
        for (size_t i = 0; i < calendars.size(); ++i) {
            if (ControlPrivate(calendars[i]).PaintCount() - before[i] !=
                static_cast<int>(state.iterations())) {
                state.SkipWithError("a window repaint did not paint every calendar once");
                break;
            }
        }
        if (!errors.empty()) {
            state.SkipWithError(errors.front().toStdString().c_str());
        }
        state.counters["calendars"] = count;
        // CPU seconds per calendar painted.
        state.counters["per_calendar"] = benchmark::Counter(
            count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["retained_surfaces_KiB"] = static_cast<double>(surfaceBytes) / 1024;
        const long residentGrowth = ResidentKiB() - residentBefore;
        state.counters["resident_growth_KiB"] = static_cast<double>(residentGrowth);
        // The window's own image grows with the window, whatever fills it: what the
        // calendars hold is the rest.
        const auto* windowImage =
            dynamic_cast<const QImage*>(window->backingStore()->paintDevice());
        const double windowKiB =
            windowImage != nullptr ? static_cast<double>(windowImage->sizeInBytes()) / 1024 : 0;
        state.counters["window_image_KiB"] = windowKiB;
        state.counters["resident_per_calendar_KiB"] =
            (static_cast<double>(residentGrowth) - windowKiB) / count;
        state.counters["window_w"] = window->width();
        state.counters["window_h"] = window->height();
    }
    ErrorReporting::SetReceiver(nullptr);
}
BENCHMARK(BM_ManyCalendars)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
