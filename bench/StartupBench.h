#pragma once

// Starts the demonstration program and a bare Qt window program, each several times in
// its own process, and prints the medians of their time to first paint and peak memory
// with their ratios. Returns a process exit code.
int CompareStartup();
