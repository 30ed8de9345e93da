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

// The benches' song lists (song_lists.cpp): each bench writes its own song
// entries; the genres, one a shelf, and the instrument are the same.
// Puts song id on the shelf of genre (1-based).
void shelveSong(std::vector<std::string>& shelves, int genre, int id);
// The list with the song entries (joined by commas) and one genre per shelf.
std::string songListJson(const std::string& musics, const std::vector<std::string>& shelves);
// Replaces the file at to by a copy of the packaged database.
bool freshCopy(const std::string& to);

// The music database and the song list (database_bench.cpp).
void databaseFigures();

}  // namespace storage_bench
