#pragma once
// Shared by the storage figures: each area has one function that prints its
// figures, each a ratio against a baseline timed in the same run.

#include <algorithm>
#include <string>
#include <vector>

namespace storage_bench {

double nowSeconds();

// Median seconds of one call of f over `runs` runs (setup runs untimed first).
template <typename Setup, typename F>
double medianSeconds(int runs, Setup&& setup, F&& f) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        setup();
        const double t0 = nowSeconds();
        f();
        samples.push_back(nowSeconds() - t0);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// A fresh scratch folder (removed at exit).
std::string scratchDir();

// The music database and the song list (database_bench.cpp).
void databaseFigures();

}  // namespace storage_bench
