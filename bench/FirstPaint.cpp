// Preloaded into a Qt program: the first time a window's backing store is flushed to the
// screen, it writes the time since the process started and its peak memory to the file
// named by YEARCAL_FIRST_PAINT_REPORT, and ends the program.
#include <dlfcn.h>
#include <unistd.h>

#include <QBackingStore>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>

void QBackingStore::flush(const QRegion& region, QWindow* window, const QPoint& offset) {
    using Flush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
    static const auto real = reinterpret_cast<Flush>(
        dlsym(RTLD_NEXT, "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"));
    real(this, region, window, offset);

    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The high-water mark of this program's own memory: getrusage's peak would also count
    // the process that started it, which survives exec.
    long peakKilobytes = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "VmHWM: %ld kB", &peakKilobytes) == 1) {
                break;
            }
        }
        std::fclose(status);
    }
    if (const char* path = std::getenv("YEARCAL_FIRST_PAINT_REPORT")) {
        if (FILE* report = std::fopen(path, "w")) {
            std::fprintf(report, "%lld %ld\n",
                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                         peakKilobytes);
            std::fclose(report);
        }
    }
    _exit(0);
}
