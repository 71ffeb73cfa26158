// Opening calendar files of 1,000, 10,000 and 100,000 events: the planner's document (read,
// then the year's occurrences) and the exporter's marks. Time per event should stay level
// as files grow (linear work), and the peak memory of an open stays a small multiple of
// the file's size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QFile>
#include <QTimeZone>
#include <cstdio>
#include <cstring>

#include "CalendarDocument.h"
#include "ICalendarEvents.h"

namespace {

// A planner's file: three in four events all-day on days spread over ten years, the rest
// weekly series; each with the lines web calendars write.
QByteArray EventsFile(int events) {
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    const QDate first(2022, 1, 1);
    for (int i = 0; i < events; ++i) {
        const QDate day = first.addDays(i * 7 % 3650);
        text += "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(i) +
                "@bench\r\nDTSTAMP:20260101T000000Z\r\n";
        if (i % 4 == 3) {
            text += "DTSTART:" + day.toString(u"yyyyMMdd").toLatin1() +
                    "T090000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY;COUNT=10\r\n";
        } else {
            text += "DTSTART;VALUE=DATE:" + day.toString(u"yyyyMMdd").toLatin1() +
                    "\r\nDTEND;VALUE=DATE:" + day.addDays(2).toString(u"yyyyMMdd").toLatin1() +
                    "\r\n";
        }
        text += "SUMMARY:Event " + QByteArray::number(i) +
                "\r\nDESCRIPTION:\r\nLOCATION:\r\nSTATUS:CONFIRMED\r\nEND:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

long StatusKiB(const char* field) {
    long value = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, field, length) == 0) {
                value = std::atol(line + length);
            }
        }
        std::fclose(status);
    }
    return value;
}

// The peak of resident memory that `work` adds, in bytes: the high-water mark is reset
// first (Linux's clear_refs), and memory freed before goes back to the system.
template <typename Work>
double PeakBytes(Work work) {
    malloc_trim(0);
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
    const long before = StatusKiB("VmRSS:");
    work();
    return static_cast<double>(StatusKiB("VmHWM:") - before) * 1024;
}

void Report(benchmark::State& state, const QByteArray& file, double peak) {
    state.counters["events"] = static_cast<double>(state.range(0));
    state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
    state.counters["per_event"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_per_file_byte"] = peak / static_cast<double>(file.size());
}

void BM_OpenCalendarDocument(benchmark::State& state) {
    const QByteArray file = EventsFile(static_cast<int>(state.range(0)));
    const auto open = [&file] {
        CalendarProblem refusal;
        const std::optional<CalendarDocument> document = CalendarDocument::Read(file, refusal);
        if (!document) {
            std::abort();
        }
        benchmark::DoNotOptimize(
            document->Occurrences(DateSpan::OfYear(2027), QTimeZone::utc()).size());
    };
    for (auto _ : state) {
        open();
    }
    Report(state, file, PeakBytes(open));
}
BENCHMARK(BM_OpenCalendarDocument)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_ExportCalendarEvents(benchmark::State& state) {
    const QByteArray file = EventsFile(static_cast<int>(state.range(0)));
    const auto read = [&file] {
        const FileEvents events = ReadICalendar(file, DateSpan::OfYear(2027), QTimeZone::utc());
        if (!events.Error.isEmpty()) {
            std::abort();
        }
        benchmark::DoNotOptimize(events.Events.size());
    };
    for (auto _ : state) {
        read();
    }
    Report(state, file, PeakBytes(read));
}
BENCHMARK(BM_ExportCalendarEvents)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
