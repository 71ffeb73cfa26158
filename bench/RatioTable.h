#pragma once

#include <QString>

#include "StartupBench.h"

// Prints the ratios the targets are stated in, from the medians of the CPU times in a
// Google Benchmark JSON results file (the median aggregate when the run had repetitions,
// else the median of its runs) and from the start-up comparison when there is one.
// Says how many repetitions the run had and whether they were interleaved (ratios hold
// only for an interleaved run of at least 9). Returns false when the file cannot be read.
bool PrintRatioTable(const QString& resultsPath, const StartupComparison* startup,
                     bool interleaved);
