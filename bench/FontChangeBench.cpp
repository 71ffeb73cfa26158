// A font change as the user makes it (the demonstration's size buttons): the font is set,
// and the calendar paints from the event loop into the window's backing store, once more
// if the new size resized it.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include "CalendarTesting.h"
#include "ResidentMemory.h"

namespace {

// Runs the event loop until the change is on the screen: the first paint, then whatever
// paints follow from it. Returns how many paints that took (0: none came within a second).
int PaintPending(TVkYearCal& calendar) {
    const int start = ControlPrivate(calendar).PaintCount();
    QElapsedTimer waited;
    waited.start();
    while (ControlPrivate(calendar).PaintCount() == start && waited.elapsed() < 1000) {
        QCoreApplication::processEvents();
    }
    for (int before = -1; before != ControlPrivate(calendar).PaintCount();) {
        before = ControlPrivate(calendar).PaintCount();
        QCoreApplication::processEvents();
    }
    return ControlPrivate(calendar).PaintCount() - start;
}

// Sets the font and waits until it is on the screen; returns the paints that took, 0 when
// the calendar had that font already.
int ChangeFont(TVkYearCal& calendar, const FontDescription& description) {
    if (calendar.Font()->Description() == description) {
        return 0;
    }
    TFont font;
    font.SetName(description.Name);
    font.SetHeight(description.Height);
    font.SetStyle(description.Style);
    font.SetColor(clWindowText);
    calendar.SetFont(&font);
    return PaintPending(calendar);
}

// Sizes of the stored look's family that nothing in this process painted before they come
// up here, in the order the size buttons step through them. The glyph caches (the
// calendar's and Qt's) are process-wide, so a size is cold only once. Sizes other
// benchmarks paint are left out: the stored look's 11 pixels (22 at ratio 2), the default
// font's 13 and Qt's own widget font at 12.
const std::vector<FontDescription>& FontsNeverPainted() {
    static const std::vector<FontDescription> fonts = [] {
        TVkYearCal calendar;
        ApplyStoredLook(calendar);
        const FontDescription stored = calendar.Font()->Description();
        std::vector<FontDescription> list;
        for (int pixels = 14; pixels <= 90; ++pixels) {
            if (pixels != 22) {
                list.push_back({stored.Name, -pixels, stored.Style});
            }
        }
        return list;
    }();
    return fonts;
}

// Cold and warm walk the same fonts in the same order, so that they compare the same
// sizes and families. Fonts up to this index have been painted; warm paints its fonts
// before it measures them, so cold starts after whatever warm has used.
size_t paintedFonts = 0;
constexpr int kChanges = 8;

void ReportFontChange(benchmark::State& state, const ShownCalendar& shown, int paints) {
    if (!shown.errors.empty()) {
        state.SkipWithError(shown.errors.front().toStdString().c_str());
    } else if (paints < static_cast<int>(state.iterations())) {
        state.SkipWithError("a font change did not reach the screen");
    }
    state.counters["paints_per_change"] =
        static_cast<double>(paints) / static_cast<double>(state.iterations());
}

// From the stored look to a font never painted before.
void BM_FontChangeCold(benchmark::State& state) {
    const std::vector<FontDescription>& fonts = FontsNeverPainted();
    if (paintedFonts + static_cast<size_t>(state.max_iterations) > fonts.size()) {
        state.SkipWithError("every font installed has been painted once already");
        return;
    }
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    const FontDescription stored = calendar.Font()->Description();
    int paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChangeFont(calendar, stored);
        const FontDescription& font = fonts[paintedFonts++];
        state.ResumeTiming();
        paints += ChangeFont(calendar, font);
    }
    ReportFontChange(state, shown, paints);
    state.counters["fonts_left"] = static_cast<double>(fonts.size() - paintedFonts);
}
BENCHMARK(BM_FontChangeCold)->Iterations(kChanges)->Unit(benchmark::kMicrosecond);

// From the stored look to a font painted just before, as the size buttons do when the
// user steps back.
void BM_FontChangeWarm(benchmark::State& state) {
    static size_t next = 0;
    const std::vector<FontDescription>& fonts = FontsNeverPainted();
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    const FontDescription stored = calendar.Font()->Description();
    int paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t index = next++ % fonts.size();
        paintedFonts = std::max(paintedFonts, index + 1);
        const FontDescription& font = fonts[index];
        ChangeFont(calendar, font);
        ChangeFont(calendar, stored);
        state.ResumeTiming();
        paints += ChangeFont(calendar, font);
    }
    ReportFontChange(state, shown, paints);
}
BENCHMARK(BM_FontChangeWarm)->Iterations(kChanges)->Unit(benchmark::kMicrosecond);

// What the size buttons leave behind: 500 steps up, each painted, and 500 back down must
// leave resident memory within a tenth of where it started, whatever the fonts cached.
void BM_SizeStepsMemory(benchmark::State& state) {
    constexpr int kSteps = 500;
    ShownCalendar shown;
    shown.UseStoredLook();
    TVkYearCal& calendar = *shown.calendar;
    const int start = calendar.Font()->Size();
    const auto step = [&](int points) {
        calendar.Font()->SetSize(points);
        PaintPending(calendar);
    };
    // A few steps first, so that what any paint allocates once is there before counting.
    for (int i = 1; i <= 3; ++i) {
        step(start + i);
    }
    step(start);
    const long before = ResidentKiB();
    long highest = before;
    for (auto _ : state) {
        for (int i = 1; i <= kSteps; ++i) {
            step(start + i);
            highest = std::max(highest, ResidentKiB());
        }
        for (int i = kSteps - 1; i >= 0; --i) {
            step(start + i);
        }
    }
    const long after = ResidentKiB();
    state.counters["resident_before_KiB"] = static_cast<double>(before);
    state.counters["resident_highest_KiB"] = static_cast<double>(highest);
    state.counters["resident_after_KiB"] = static_cast<double>(after);
    state.counters["growth"] = static_cast<double>(after) / static_cast<double>(before);
    if (!shown.errors.empty()) {
        state.SkipWithError(shown.errors.front().toStdString().c_str());
    } else if (calendar.Font()->Size() != start) {
        state.SkipWithError("the steps did not come back to the starting size");
    } else if (after * 10 > before * 11) {
        state.SkipWithError("500 size steps and back grew resident memory by over 10%");
    }
}
BENCHMARK(BM_SizeStepsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
