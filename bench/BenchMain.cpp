#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RatioTable.h"
#include "StartupBench.h"

namespace {

// Reports every run under its benchmark's own name. The font change benchmarks run a fixed
// number of iterations (each cold one uses up a font never painted), which Google Benchmark
// would otherwise add to their names.
class OwnNames : public benchmark::BenchmarkReporter {
public:
    explicit OwnNames(std::unique_ptr<benchmark::BenchmarkReporter> inner)
        : inner_(std::move(inner)) {}

    bool ReportContext(const Context& context) override {
        // The streams are set on this reporter once the run knows them.
        inner_->SetOutputStream(&GetOutputStream());
        inner_->SetErrorStream(&GetErrorStream());
        return inner_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> renamed = runs;
        for (Run& run : renamed) {
            run.run_name.iterations.clear();
        }
        inner_->ReportRuns(renamed);
    }
    void Finalize() override { inner_->Finalize(); }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> inner_;
};

// JSON or the console's table (Google Benchmark's CSV output is deprecated).
std::unique_ptr<benchmark::BenchmarkReporter> ReporterFor(const std::string& format,
                                                          bool terminal) {
    if (format == "json") {
        return std::make_unique<benchmark::JSONReporter>();
    }
    return std::make_unique<benchmark::ConsoleReporter>(
        terminal ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None);
}

// The value of --name=value, if the argument is that option.
bool OptionValue(const char* argument, const char* name, std::string& value) {
    const size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) != 0 || argument[length] != '=') {
        return false;
    }
    value = argument + length + 1;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Painting is measured on Qt's offscreen platform: no display needed, no compositor.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    bool startup = true;
    std::string resultsPath;
    std::string displayFormat = "console";
    std::string fileFormat = "json";
    bool interleaved = false;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-startup") == 0) {
            startup = false;
            continue;
        }
        OptionValue(argv[i], "--benchmark_out", resultsPath);
        OptionValue(argv[i], "--benchmark_format", displayFormat);
        OptionValue(argv[i], "--benchmark_out_format", fileFormat);
        std::string interleaving;
        if (OptionValue(argv[i], "--benchmark_enable_random_interleaving", interleaving)) {
            interleaved = interleaving == "true";
        }
        arguments.push_back(argv[i]);
    }
    // The ratio table is read back from JSON results: without a file asked for, they go to
    // a temporary one.
    QTemporaryDir temporary;
    std::string outArgument;
    if (resultsPath.empty() && temporary.isValid()) {
        resultsPath = temporary.filePath(QStringLiteral("results.json")).toStdString();
        outArgument = "--benchmark_out=" + resultsPath;
        arguments.push_back(outArgument.data());
        fileFormat = "json";
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    QApplication app(count, arguments.data());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 1;
    }
    OwnNames display(ReporterFor(displayFormat, isatty(STDOUT_FILENO) != 0));
    if (resultsPath.empty()) {
        benchmark::RunSpecifiedBenchmarks(&display);
    } else {
        OwnNames file(ReporterFor(fileFormat, false));
        benchmark::RunSpecifiedBenchmarks(&display, &file);
    }
    benchmark::Shutdown();
    StartupComparison comparison;
    const bool compared = startup && CompareStartup(comparison);
    if (fileFormat == "json" && !resultsPath.empty()) {
        PrintRatioTable(QString::fromStdString(resultsPath), compared ? &comparison : nullptr,
                        interleaved);
    }
    return startup && !compared ? 1 : 0;
}
