#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstring>

#include "StartupBench.h"

int main(int argc, char** argv) {
    // Painting is measured on Qt's offscreen platform: no display needed, no compositor.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    bool startup = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-startup") == 0) {
            startup = false;
            std::memmove(argv + i, argv + i + 1, sizeof(char*) * static_cast<size_t>(argc - i));
            --argc;
            --i;
        }
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return startup ? CompareStartup() : 0;
}
