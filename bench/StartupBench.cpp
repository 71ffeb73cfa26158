#include "StartupBench.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 15;

struct Sample {
    double milliseconds;
    long peakKilobytes;
};

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// One run of the program on the offscreen platform, ended by the preloaded reporter at
// its first flush to the screen.
std::optional<Sample> RunOnce(const char* program, const char* argument,
                              const std::string& report) {
    std::remove(report.c_str());
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        if (variable.rfind("QT_QPA_PLATFORM=", 0) != 0 && variable.rfind("LD_PRELOAD=", 0) != 0) {
            environment.push_back(variable);
        }
    }
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back(std::string("LD_PRELOAD=") + YEARCAL_FIRST_PAINT_PATH);
    environment.push_back("YEARCAL_FIRST_PAINT_REPORT=" + report);
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};

    const long long started = MonotonicNanoseconds();
    pid_t child = 0;
    if (posix_spawn(&child, program, nullptr, nullptr, argv, envp.data()) != 0) {
        return std::nullopt;
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(report);
    long long paintedAt = 0;
    Sample sample{};
    if (!(in >> paintedAt >> sample.peakKilobytes)) {
        return std::nullopt;
    }
    sample.milliseconds = static_cast<double>(paintedAt - started) / 1e6;
    return sample;
}

// A calendar file of 1,000 all-day events of one to four days, spread over this year and
// the next, as a busy person's export might hold.
bool WriteEvents(const QString& path) {
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//yearcal bench//EN\r\n";
    const QDate first(QDate::currentDate().year(), 1, 1);
    for (int i = 0; i < 1000; ++i) {
        const QDate start = first.addDays(i * 7 % 730);
        text += QStringLiteral(
                    "BEGIN:VEVENT\r\nUID:event-%1@bench\r\n"
                    "DTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:%2\r\n"
                    "DTEND;VALUE=DATE:%3\r\nSUMMARY:Event %1\r\n"
                    "DESCRIPTION:What happens on event %1\r\nEND:VEVENT\r\n")
                    .arg(i)
                    .arg(start.toString(QStringLiteral("yyyyMMdd")),
                         start.addDays(1 + i % 4).toString(QStringLiteral("yyyyMMdd")))
                    .toUtf8();
    }
    text += "END:VCALENDAR\r\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

bool CompareStartup(StartupComparison& result) {
    QTemporaryDir dir;
    const std::string report = dir.filePath(QStringLiteral("first-paint")).toStdString();
    const QString events = dir.filePath(QStringLiteral("events.ics"));
    if (!WriteEvents(events)) {
        std::fprintf(stderr, "start-up: cannot write %s\n", qPrintable(events));
        return false;
    }
    const std::string eventsPath = events.toStdString();
    // The planner's settings of this run stay in the temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    const struct {
        const char* name;
        const char* path;
        const char* argument;
        StartupMedians* medians;
    } programs[] = {
        {"bare Qt window", YEARCAL_BARE_WINDOW_PATH, nullptr, &result.BareWindow},
        {"Qt window, one label", YEARCAL_BARE_WINDOW_PATH, "--label", &result.LabelWindow},
        {"Qt window, 17 buttons", YEARCAL_BARE_WINDOW_PATH, "--buttons", &result.ButtonsWindow},
        {"yearcal-demo", YEARCAL_DEMO_PATH, nullptr, &result.Demo},
        {"planner, 1,000 events", YEARCAL_PLANNER_PATH, eventsPath.c_str(), &result.Planner},
    };
    constexpr size_t kPrograms = std::size(programs);
    std::vector<double> times[kPrograms];
    std::vector<long> peaks[kPrograms];
    // Alternating runs, so a slow spell of the machine hits every program alike; the first
    // round warms the file cache and is not counted.
    for (int run = 0; run <= kRuns; ++run) {
        for (size_t p = 0; p < kPrograms; ++p) {
            const std::optional<Sample> sample =
                RunOnce(programs[p].path, programs[p].argument, report);
            if (!sample) {
                std::fprintf(stderr, "start-up: %s did not reach its first paint\n",
                             programs[p].name);
                return false;
            }
            if (run > 0) {
                times[p].push_back(sample->milliseconds);
                peaks[p].push_back(sample->peakKilobytes);
            }
        }
    }
    for (size_t p = 0; p < kPrograms; ++p) {
        *programs[p].medians = {Median(times[p]), Median(peaks[p])};
    }
    // Any program that shows text loads Qt's font machinery first, so the window with one
    // label is the reference; the bare window shows what that machinery costs, the window
    // of buttons what the demonstration's Qt widgets cost without the calendar.
    std::printf("\nStart-up to first paint, offscreen, median of %d runs each\n", kRuns);
    std::printf("%-22s %10s %15s %12s %12s\n", "program", "time (ms)", "peak RSS (KiB)",
                "time ratio", "peak ratio");
    const StartupMedians& reference = result.LabelWindow;
    for (const auto& program : programs) {
        const StartupMedians& medians = *program.medians;
        std::printf("%-22s %10.1f %15ld %11.2fx %11.2fx\n", program.name, medians.Milliseconds,
                    medians.PeakKilobytes, medians.Milliseconds / reference.Milliseconds,
                    static_cast<double>(medians.PeakKilobytes) /
                        static_cast<double>(reference.PeakKilobytes));
    }
    std::printf("ratios to the Qt window with one label\n");
    return true;
}
