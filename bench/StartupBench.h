#pragma once

// Time to first paint and peak memory of one program, medians over its starts.
struct StartupMedians {
    double Milliseconds = 0;
    long PeakKilobytes = 0;
};

struct StartupComparison {
    StartupMedians BareWindow;
    StartupMedians LabelWindow;
    StartupMedians ButtonsWindow;
    StartupMedians Demo;
    StartupMedians Planner;
};

// Starts the demonstration program, the year planner on a file of 1,000 events, a Qt
// window with one label, one with the demonstration's buttons and label but no calendar,
// and a bare Qt window, each
// several times in its own process, and prints the medians of their time to first paint
// and peak memory with their ratios to the one-label window. False when a program did not
// reach its first paint.
bool CompareStartup(StartupComparison& result);
