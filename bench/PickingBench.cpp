#include <benchmark/benchmark.h>

#include <QBackingStore>
#include <vector>

#include "CalendarTesting.h"

namespace {

// Reaches the press operation that Qt's mouse events call on a shown calendar.
struct Press : TVkYearCal {
    static void Down(TVkYearCal& calendar, TMouseButton button, std::int16_t x, std::int16_t y) {
        (calendar.*&Press::MouseDown)(button, 0, x, y);
    }
};

// The hit test through the real press path: a right-button press computes and stores
// the date (the whole of the hit test) and draws no outline, which is the left press's
// screen work and not the hit test's. Each iteration is one point of a grid over the
// whole control, bands outside the days included.
void BM_DateAtPoint(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal* calendar = shown.calendar;
    QObject::connect(calendar, &TVkYearCal::OnClick, [](TObject*, TDateTime) {});

    std::vector<std::pair<std::int16_t, std::int16_t>> points;
    for (int y = 0; y < calendar->Height(); y += 3) {
        for (int x = 0; x < calendar->Width(); x += 3) {
            points.emplace_back(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        }
    }
    size_t next = 0;
    double sum = 0;
    for (auto _ : state) {
        const auto [x, y] = points[next];
        next = next + 1 == points.size() ? 0 : next + 1;
        Press::Down(*calendar, mbRight, x, y);
        sum += calendar->SelectedDate();
    }
    benchmark::DoNotOptimize(sum);
    state.counters["points"] = static_cast<double>(points.size());
}
BENCHMARK(BM_DateAtPoint);

// What the window's backing store holds of the calendar: the pixels the screen gets.
QImage Shown(QWidget& window, const TVkYearCal& calendar) {
    QBackingStore* store = window.backingStore();
    const auto* image = store != nullptr ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
    if (image == nullptr) {
        return {};
    }
    return image->copy(QRect(calendar.mapTo(&window, QPoint(0, 0)), calendar.size()));
}

// Press, click and release on the 15th of January through Qt's real mouse events: the
// press outlines the day on the screen and the release takes the outline away.
void BM_PressCycle(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    // The outline is drawn with exclusive-or in the line colour, so the stored look's black
    // leaves every pixel as it was; white makes the same work visible, and checkable.
    calendar.SetLineColor(clWhite);
    shown.Settle();
    int clicks = 0;
    QObject::connect(&calendar, &TVkYearCal::OnClick, [&](TObject*, TDateTime) { ++clicks; });
    const YearCalGeometry geometry = Private(calendar).Geometry();
    const TPoint cell = geometry.CellOrigin(geometry.BlockOrigin(1), 3, 2);
    const QPoint at = calendar.mapTo(shown.window.get(), QPoint(cell.X + 2, cell.Y + 2));
    QWindow* window = shown.window->windowHandle();
    // Once outside the timing: the cycle must reach the backing store both ways.
    const QImage before = Shown(*shown.window, calendar);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    const QImage pressed = Shown(*shown.window, calendar);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    const QImage released = Shown(*shown.window, calendar);
    clicks = 0;
    if (before.isNull()) {
        state.SkipWithError("the window's backing store cannot be read");
        return;
    }
    if (pressed == before || released != before) {
        state.SkipWithError("a press did not show its outline, or its release did not remove it");
        return;
    }
    for (auto _ : state) {
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        // The outline asked for a screen update: that belongs to the cycle too.
        QCoreApplication::processEvents();
    }
    if (clicks != static_cast<int>(state.iterations()) ||
        calendar.SelectedDate() != EncodeDate(1997, 1, 15)) {
        state.SkipWithError("the presses did not all click the 15th of January");
    }
}
BENCHMARK(BM_PressCycle)->Unit(benchmark::kMicrosecond);

}  // namespace
