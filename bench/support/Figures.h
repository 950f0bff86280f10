// What every benchmark program shares for its figures: the time since a moment, the median of runs, and
// its results on the real standard output while the engine's INFO lines go to /dev/null (a handset's
// console costs next to nothing).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace benchruns {

inline double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Where the results go: standard output until quietEngineLog, then a copy of it kept aside.
inline FILE* gOut = stdout;

inline void quietEngineLog() {
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    gOut = fdopen(saved, "w");
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
}

} // namespace benchruns
