/*
 * Reads a Google Benchmark JSON results file and prints two tables: each benchmark's median CPU
 * time, and ratios between those medians checked against targets. Read turns the file into a
 * Results, sorting each entry into a median aggregate, a plain run or a failure. Results::Median
 * prefers the aggregate and otherwise takes the median of the runs. PrintRatioTable builds every
 * ratio from those medians, from two per-calendar figures and, when a StartupComparison is given,
 * from start-up times and peaks. Each ratio is marked met or missed. Nothing is printed but an
 * error when the file cannot be opened or is not a JSON object.
 */
#include "RatioTable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace {

// Factor that turns a time in the given unit into nanoseconds: "ms" gives 1e6, so 2.5 ms becomes
// 2,500,000 ns. Any other unit, "ns" or an empty string included, counts as nanoseconds already.
double NanosecondsPer(const QString& unit) {
    if (unit == QLatin1String("us")) {
        return 1e3;
    }
    if (unit == QLatin1String("ms")) {
        return 1e6;
    }
    if (unit == QLatin1String("s")) {
        return 1e9;
    }
    return 1;
}

// Everything Read keeps from one results file, keyed by run name; failed entries go only into
// errors, never into the time maps.
struct Results {
    std::map<QString, double> medians;  // CPU nanoseconds, by run name
    // Every plain (non-aggregate) CPU time of a name, in nanoseconds, in file order, for when no
    // median aggregate exists.
    std::map<QString, std::vector<double>> runs;
    // Each run's counters, by run name: the median aggregate's, or the last run's.
    std::map<QString, QJsonObject> counters;
    // Message of each entry that reported error_occurred, by run name.
    std::map<QString, QString> errors;
    // Largest repetition count seen, from either an entry's "repetitions" field or the number of
    // plain runs stored under one name.
    int repetitions = 0;

    std::optional<double> Counter(const QString& name, const char* counter) const {
        const auto found = counters.find(name);
        if (found == counters.end() || !found->second.contains(QLatin1String(counter))) {
            return std::nullopt;
        }
        return found->second.value(QLatin1String(counter)).toDouble();
    }

    // The median aggregate wins when present. Otherwise the runs are sorted on a copy and the
    // middle is taken, so an odd count gives the middle value and an even count the mean of the
    // two middles: runs {3, 1, 2, 4} sort to 1, 2, 3, 4, middle is 2, result (2 + 3) / 2 = 2.5.
    std::optional<double> Median(const QString& name) const {
        if (const auto found = medians.find(name); found != medians.end()) {
            return found->second;
        }
        const auto found = runs.find(name);
        if (found == runs.end() || found->second.empty()) {
            return std::nullopt;
        }
        std::vector<double> sorted = found->second;
        std::sort(sorted.begin(), sorted.end());
        const size_t middle = sorted.size() / 2;
        return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }
};

// Empty when the file cannot be opened or its text does not parse as a JSON object. A missing
// "benchmarks" array gives an empty Results rather than failure.
std::optional<Results> Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Google Benchmark writes NaN for the spread of a counter that is always 0, which
    // strict JSON has no word for.
    QByteArray text = file.readAll();
    // Rewritten in the raw bytes before parsing, because QJsonDocument would otherwise reject the
    // whole file.
    for (const char* word : {": -NaN", ": NaN", ": -Infinity", ": Infinity"}) {
        text.replace(word, ": null");
    }
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject()) {
        return std::nullopt;
    }
    Results results;
    for (const QJsonValue& value : document.object().value(QLatin1String("benchmarks")).toArray()) {
        const QJsonObject run = value.toObject();
        // A benchmark that failed its own checks has no time worth a ratio.
        const QString name = run.value(QLatin1String("run_name")).toString();
        // The error is kept under the name, and the entry adds nothing to medians, runs, counters
        // or the repetition count.
        if (run.value(QLatin1String("error_occurred")).toBool()) {
            results.errors[name] = run.value(QLatin1String("error_message")).toString();
            continue;
        }
        // Scaled to nanoseconds so entries written in different units compare: 1.5 with time_unit
        // "us" stores 1500.
        const double cpu = run.value(QLatin1String("cpu_time")).toDouble() *
                           NanosecondsPer(run.value(QLatin1String("time_unit")).toString());
        const QString type = run.value(QLatin1String("run_type")).toString();
        // toInt gives 0 when the field is missing, so entries without it leave the count alone.
        results.repetitions =
            std::max(results.repetitions, run.value(QLatin1String("repetitions")).toInt());
        // Of the aggregates only the median is kept; mean, stddev and the others are dropped, and
        // the median's counters replace any taken from plain runs.
        if (type == QLatin1String("aggregate")) {
            if (run.value(QLatin1String("aggregate_name")).toString() == QLatin1String("median")) {
                results.medians[name] = cpu;
                results.counters[name] = run;
            }
        } else {
            // Plain runs fill counters only while no median aggregate has been seen, so without
            // one the last run's counters remain.
            if (!results.medians.contains(name)) {
                results.counters[name] = run;
            }
            results.runs[name].push_back(cpu);
            results.repetitions =
                std::max(results.repetitions, static_cast<int>(results.runs[name].size()));
        }
    }
    return results;
}

// One printed ratio: its label, measured value (empty when it could not be worked out), the fixed
// "before" text, the target and whether the value must be at most the target (true) or at least it
// (false).
struct Row {
    const char* label;
    std::optional<double> value;
    const char* before;  // as measured when the targets were set
    double target;
    bool atMost;
};

// Empty when either side is missing or the divisor is zero, so a benchmark that did not run shows
// "-" instead of an infinite ratio.
std::optional<double> Divide(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || *b == 0) {
        return std::nullopt;
    }
    return *a / *b;
}

}  // namespace

// Returns false only when Read fails. Missing benchmarks still print, as "not run" or "-".
bool PrintRatioTable(const QString& resultsPath, const StartupComparison* startup,
                     bool interleaved) {
    const std::optional<Results> results = Read(resultsPath);
    if (!results) {
        std::fprintf(stderr, "ratios: cannot read %s\n", qPrintable(resultsPath));
        return false;
    }
    const auto median = [&](const char* name) { return results->Median(QLatin1String(name)); };
    const auto ratio = [&](const char* a, const char* b) { return Divide(median(a), median(b)); };
    std::optional<double> perCalendar;
    // Time per calendar with 100 calendars over time with one: 500,000 ns / 100 = 5,000 against
    // 2,000 ns gives 2.5.
    if (const auto many = median("BM_ManyCalendars/100"), one = median("BM_ManyCalendars/1");
        many && one) {
        perCalendar = Divide(*many / 100, *one);
    }
    // Resident memory each calendar adds beyond the first, in MB, the window's own image
    // (which grows with the window whatever fills it) left out.
    std::optional<double> residentPerCalendar;
    const auto beyondWindow = [&](const char* name) -> std::optional<double> {
        const auto growth = results->Counter(name, "resident_growth_KiB");
        const auto window = results->Counter(name, "window_image_KiB");
        if (!growth || !window) {
            return std::nullopt;
        }
        return *growth - *window;
    };
    if (const auto many = beyondWindow("BM_ManyCalendars/100"),
        one = beyondWindow("BM_ManyCalendars/1");
        many && one) {
        // Extra resident memory spread over the 99 added calendars, in MB. A negative difference
        // is clamped to 0. Example: 73,000 KiB beyond the window at /100 against 1,000 at /1 gives
        // 72,000 / 99 / 1024 ≈ 0.71.
        residentPerCalendar = std::max(0.0, *many - *one) / 99 / 1024;
    }
    std::optional<double> startupLabel;
    std::optional<double> startupButtons;
    std::optional<double> peakButtons;
    std::optional<double> plannerTime;
    // Without a StartupComparison the four start-up rows stay empty and print "-". Peaks are
    // widened to double so the division is not integer division.
    if (startup != nullptr) {
        plannerTime = Divide(startup->Planner.Milliseconds, startup->Demo.Milliseconds);
        startupLabel = Divide(startup->Demo.Milliseconds, startup->LabelWindow.Milliseconds);
        startupButtons = Divide(startup->Demo.Milliseconds, startup->ButtonsWindow.Milliseconds);
        peakButtons = Divide(static_cast<double>(startup->Demo.PeakKilobytes),
                             static_cast<double>(startup->ButtonsWindow.PeakKilobytes));
    }
    const Row rows[] = {
        {"BM_PaintOnly / BM_FloorLean", ratio("BM_PaintOnly", "BM_FloorLean"), "2.5", 1.6, true},
        {"BM_PaintYear / BM_FloorLean", ratio("BM_PaintYear", "BM_FloorLean"), "3.8", 1.8, true},
        {"BM_PaintOnly / BM_FloorExact (device's)", ratio("BM_PaintOnly", "BM_FloorExact"), "1.46",
         1.2, true},
        {"BM_PaintCachedImages / BM_PaintOnly", ratio("BM_PaintCachedImages", "BM_PaintOnly"),
         "~1.0", 1.5, false},
        {"BM_NaiveDrawText / BM_PaintOnly", ratio("BM_NaiveDrawText", "BM_PaintOnly"), "9.7", 10,
         false},
        {"BM_QCalendarWidgets / BM_PaintYear", ratio("BM_QCalendarWidgets", "BM_PaintYear"), "95",
         150, false},
        {"BM_FontChangeCold / BM_FontChangeWarm", ratio("BM_FontChangeCold", "BM_FontChangeWarm"),
         "~16", 3, true},
        {"BM_PressCycle / BM_PaintYear", ratio("BM_PressCycle", "BM_PaintYear"), "~0.6", 0.3, true},
        {"BM_SetMarks / BM_PaintYear", ratio("BM_SetMarks", "BM_PaintYear"), "18", 20, true},
        {"BM_PaintStripes / BM_PaintYear", ratio("BM_PaintStripes", "BM_PaintYear"), "-", 1.3,
         true},
        {"BM_Hover / BM_PaintYear", ratio("BM_Hover", "BM_PaintYear"), "-", 0.05, true},
        {"BM_DragSelect / BM_PaintYear", ratio("BM_DragSelect", "BM_PaintYear"), "-", 0.3, true},
        {"BM_ManyCalendars/100 / /1, per calendar", perCalendar, "2.3-2.6", 2, true},
        {"MB resident per calendar beyond the first", residentPerCalendar, "0.72", 0.1, true},
        {"start-up time, demo / one-label window", startupLabel, "1.37", 1.15, true},
        {"start-up time, demo / 17-button window", startupButtons, "1.32-1.42", 1.25, true},
        {"peak memory, demo / 17-button window", peakButtons, "-", 1.05, true},
        {"start-up, planner 1,000 events / demo", plannerTime, "1.29-1.37", 1.5, true},
    };

    // The label says "median aggregate" as soon as any median aggregate was read, even if some
    // names fell back to their runs.
    std::printf("\nMedian CPU times (%s, %d repetitions",
                results->medians.empty() ? "median of the runs" : "median aggregate",
                results->repetitions);
    std::printf(", %s)\n", interleaved ? "interleaved" : "not interleaved");
    if (!interleaved || results->repetitions < 9) {
        // In one pass each benchmark runs in its place in the order, and the order alone
        // moves a ratio by a third.
        std::printf(
            "  The ratios below hold only for a run with "
            "--benchmark_enable_random_interleaving=true and at least 9 "
            "repetitions.\n");
    }
    // A fixed list, so names missing from the file still get a line. A median takes precedence
    // over a recorded error for the same name; times are printed in microseconds.
    for (const char* name : {"BM_PaintYear",
                             "BM_PaintOnly",
                             "BM_FloorLean",
                             "BM_FloorExact",
                             "BM_Fill",
                             "BM_Memcpy",
                             "BM_PaintCachedImages",
                             "BM_NaiveDrawText",
                             "BM_QCalendarWidgets",
                             "BM_DateAtPoint",
                             "BM_PressCycle",
                             "BM_SetMarks",
                             "BM_SetMarksCopied",
                             "BM_PaintStripes",
                             "BM_Hover",
                             "BM_DragSelect",
                             "BM_FontChangeCold",
                             "BM_FontChangeWarm",
                             "BM_ManyCalendars/1",
                             "BM_ManyCalendars/10",
                             "BM_ManyCalendars/100"}) {
        if (const auto value = median(name)) {
            std::printf("  %-40s %12.3f us\n", name, *value / 1e3);
        } else if (const auto error = results->errors.find(QLatin1String(name));
                   error != results->errors.end()) {
            std::printf("  %-40s %12s  %s\n", name, "failed", qPrintable(error->second));
        } else {
            std::printf("  %-40s %12s\n", name, "not run");
        }
    }
    std::printf("\n%-42s %8s %8s %9s\n", "ratio", "before", "target", "measured");
    for (const Row& row : rows) {
        char target[16];
        // Target text such as "<= 1.6" or ">= 150"; %g drops trailing zeros, and the 16-byte
        // buffer holds every target in the table.
        std::snprintf(target, sizeof target, "%s %g", row.atMost ? "<=" : ">=", row.target);
        if (!row.value) {
            std::printf("%-42s %8s %8s %9s\n", row.label, row.before, target, "-");
            continue;
        }
        // A value exactly on the target counts as met in either direction.
        const bool met = row.atMost ? *row.value <= row.target : *row.value >= row.target;
        std::printf("%-42s %8s %8s %9.2f  %s\n", row.label, row.before, target, *row.value,
                    met ? "met" : "missed");
    }
    return true;
}
