// Storage figures, each a ratio against a baseline timed in the same run:
// the music database merge against a raw bulk insert, the song-list parse
// against the bare JSON parse, and the figures other areas add (one call
// each below).

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/storage/catalogue_start_figures.h"
#include "bench/storage/download_figures.h"
#include "bench/storage/extraction_figures.h"
#include "bench/storage/storage_bench.h"
#include "engine/base/clock.h"

namespace storage_bench {

double nowSeconds() {
    static engine::MonotonicClock clock;
    return clock.nowSeconds();
}

namespace {

std::vector<std::string>& scratchDirs() {
    static std::vector<std::string> dirs;
    return dirs;
}

}  // namespace

std::string scratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tapband-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        return {};
    }
    scratchDirs().push_back(tmpl);
    return tmpl;
}

}  // namespace storage_bench

int main() {
    int failures = 0;
    storage_bench::databaseFigures();
    storage_bench::catalogueStartFigures();
    failures += storage_bench::extractionFigures();
    failures += storage_bench::idlePollFigures();
    failures += storage_bench::downloadFigures();
    for (const std::string& d : storage_bench::scratchDirs()) {
        std::error_code ec;
        std::filesystem::remove_all(d, ec);
    }
    return failures == 0 ? 0 : 1;
}
