#pragma once
// Per-frame figures the benchmarks share: the calling thread's own CPU clock
// (the software renderer's worker threads and the loader are not in it) and
// a distribution printed as p50/p95/p99/max.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// "p50 .. p95 .. p99 .. max ..unit", or "-" when nothing was measured.
inline std::string percentiles(std::vector<double> v, const char* unit, int decimals) {
    if (v.empty()) {
        return "-";
    }
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
    };
    char line[160];
    std::snprintf(line, sizeof line, "p50 %.*f  p95 %.*f  p99 %.*f  max %.*f%s", decimals, at(0.5),
                  decimals, at(0.95), decimals, at(0.99), decimals, v.back(), unit);
    return line;
}

}  // namespace bench
