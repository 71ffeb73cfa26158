#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCalendarWidget>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <array>

#include "CalendarTesting.h"
#include "ImageDevice.h"
#include "PaintPaths.h"

namespace {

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
    const int before = ControlPrivate(shown.calendar).PaintCount();
    for (auto _ : state) {
        shown.calendar->Repaint();
    }
    // At its settled size a paint sizes nothing, so each repaint is exactly one paint.
    if (ControlPrivate(shown.calendar).PaintCount() - before !=
        static_cast<int>(state.iterations())) {
        state.SkipWithError("a repaint did not paint exactly once");
    }
    ReportErrors(state, shown);
    state.counters["width"] = shown.calendar->Width();
    state.counters["height"] = shown.calendar->Height();
}
BENCHMARK(BM_PaintYear)->Unit(benchmark::kMicrosecond);

// Paint alone: the retained surface's pixels through the real drawing device, nothing
// shown on the screen.
void BM_PaintOnly(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    QImage image = BlankLikeSurface(calendar);
    for (auto _ : state) {
        PaintInto(calendar, image);
    }
    benchmark::DoNotOptimize(image.constBits());
    ReportErrors(state, shown);
    // Unless it gives the window's own surface, it is not the paint the window does.
    const std::int64_t differ = CountDifferentPixels(image, ControlPrivate(calendar).Surface());
    state.counters["pixels_differ"] = static_cast<double>(differ);
    if (differ != 0) {
        state.SkipWithError("the paint's pixels differ from the window's surface");
    }
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMicrosecond);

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

// A planner's 100,000 named marks, most of them in other years, and the same list with
// its first mark in another colour.
std::array<std::vector<TVkYearCal::TDayMark>, 2> PlannerMarks() {
    std::vector<TVkYearCal::TDayMark> marks;
    marks.reserve(100000);
    const TDateTime elsewhere = EncodeDate(2000, 1, 1);
    for (int mark = 0; mark < 100000; ++mark) {
        const TDateTime first =
            mark < 300 ? EncodeDate(1997, 1, 1) + mark : elsewhere + mark % 3000;
        marks.push_back({first,
                         first + mark % 5,
                         mark % 2 == 0 ? clYellow : clAqua,
                         QStringLiteral("Holiday %1").arg(mark),
                         {}});
    }
    std::vector<TVkYearCal::TDayMark> other = marks;
    other.front().Color = clLime;
    return {std::move(marks), std::move(other)};
}

// A program handing over its planner's marks, as it builds them, with std::move: all taken
// and painted with one repaint. The two lists alternate, so each call changes the marks;
// making the list to hand over is the program's work, not timed.
void BM_SetMarks(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    const auto lists = PlannerMarks();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        state.PauseTiming();
        std::vector<TVkYearCal::TDayMark> next = lists[flip ? 0 : 1];
        state.ResumeTiming();
        benchmark::DoNotOptimize(shown.calendar->SetMarks(std::move(next)));
    }
    ReportErrors(state, shown);
    state.counters["marks"] = static_cast<double>(shown.calendar->Marks().size());
}
BENCHMARK(BM_SetMarks)->Unit(benchmark::kMicrosecond);

// The same lists handed over by reference, which the calendar copies.
void BM_SetMarksCopied(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    const auto lists = PlannerMarks();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        benchmark::DoNotOptimize(shown.calendar->SetMarks(lists[flip ? 0 : 1]));
    }
    ReportErrors(state, shown);
}
BENCHMARK(BM_SetMarksCopied)->Unit(benchmark::kMicrosecond);

// A crowded planner's year in stripes: 200 named marks of one to three weeks, every day
// under several (eight on average, up to ten), so every day shows four bands.
void BM_PaintStripes(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    std::vector<TVkYearCal::TDayMark> marks;
    const TColor colours[] = {clYellow, clAqua, clLime, clSilver, clFuchsia};
    const TDateTime first = EncodeDate(1997, 1, 1);
    for (int mark = 0; mark < 200; ++mark) {
        const TDateTime from = first + (mark * 53) % 350;
        marks.push_back({from,
                         from + 7 + mark % 14,
                         colours[mark % 5],
                         QStringLiteral("Event %1").arg(mark),
                         {}});
    }
    shown.calendar->SetMarks(marks);
    shown.calendar->SetMarkStyle(TVkYearCal::TMarkStyle::Stripes);
    shown.Settle();
    for (auto _ : state) {
        shown.calendar->Repaint();
    }
    ReportErrors(state, shown);
    state.counters["marks"] = static_cast<double>(shown.calendar->Marks().size());
}
BENCHMARK(BM_PaintStripes)->Unit(benchmark::kMicrosecond);

// The pointer moving across 100 days with day hints on: each move finds the day under it
// and tells OnDayHover, and repaints nothing.
void BM_Hover(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    calendar.SetDayHints(true);
    int hovers = 0;
    QObject::connect(&calendar, &TVkYearCal::OnDayHover,
                     [&hovers](TObject*, TDateTime) { ++hovers; });
    std::vector<QPoint> path;
    const TDateTime first = EncodeDate(1997, 1, 1);
    for (int day = 0; day < 100; ++day) {
        path.push_back(calendar.DayRect(first + day * 3).center());
    }
    const int paints = ControlPrivate(calendar).PaintCount();
    size_t at = 0;
    for (auto _ : state) {
        const QPointF point = path[at];
        at = (at + 1) % path.size();
        QMouseEvent move(QEvent::MouseMove, point, calendar.mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&calendar, &move);
    }
    ReportErrors(state, shown);
    if (ControlPrivate(calendar).PaintCount() != paints) {
        state.SkipWithError("a hover repainted");
    } else if (hovers != static_cast<int>(state.iterations())) {
        state.SkipWithError("a move onto another day was not told");
    }
}
BENCHMARK(BM_Hover)->Unit(benchmark::kMicrosecond);

// A drag selecting a range, the pointer moving one day at a time across 60 days and
// back: each move redraws only the days that joined or left the selection.
void BM_DragSelect(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    calendar.SetSelectionMode(TVkYearCal::TSelectionMode::Range);
    const TDateTime first = EncodeDate(1997, 3, 1);
    std::vector<QPointF> path;
    for (int day = 0; day < 60; ++day) {
        path.push_back(calendar.DayRect(first + day).center());
    }
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, calendar.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&calendar, &event);
    };
    send(QEvent::MouseButtonPress, path.front(), Qt::LeftButton);
    const int paints = ControlPrivate(calendar).PaintCount();
    size_t at = 0;
    int step = 1;
    for (auto _ : state) {
        if (at + step >= path.size()) {
            step = -step;
        }
        at += step;
        send(QEvent::MouseMove, path[at], Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, path[at], Qt::NoButton);
    ReportErrors(state, shown);
    if (ControlPrivate(calendar).PaintCount() != paints) {
        state.SkipWithError("a move repainted the whole calendar");
    }
    state.counters["selected_days"] =
        calendar.SelectedRange().Last - calendar.SelectedRange().First + 1;
}
BENCHMARK(BM_DragSelect)->Unit(benchmark::kMicrosecond);

// The stored calendar painted at device pixel ratio 2: four times the pixels, with its
// texts rasterised at that resolution.
void BM_PaintHiDpi(benchmark::State& state) {
    ShownCalendar shown;
    shown.UseStoredLook();
    QImage image = shown.calendar->PaintToImage(2);
    for (auto _ : state) {
        ImageDevice device(&image, QPoint(0, 0), shown.calendar->palette());
        ControlPrivate(shown.calendar).PaintTo(device);
    }
    benchmark::DoNotOptimize(image.constBits());
    ReportErrors(state, shown);
    state.counters["device_width"] = image.width();
    state.counters["device_height"] = image.height();
}
BENCHMARK(BM_PaintHiDpi)->Unit(benchmark::kMicrosecond);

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
    state.counters["surface_w"] = ControlPrivate(shown.calendar).Surface().width();
    state.counters["surface_h"] = ControlPrivate(shown.calendar).Surface().height();
    state.counters["peak_rss_growth_KiB"] = static_cast<double>(after.ru_maxrss - before.ru_maxrss);
    state.counters["peak_rss_KiB"] = static_cast<double>(after.ru_maxrss);
}
BENCHMARK(BM_PaintBigFont)->Unit(benchmark::kMillisecond);

}  // namespace
