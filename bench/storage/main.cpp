// Storage figures, each printed as a ratio measured in the same run.
#include "bench/storage/download_figures.h"
#include "bench/storage/extraction_figures.h"

int main() {
    int failures = 0;
    failures += storage_bench::extractionFigures();
    failures += storage_bench::idlePollFigures();
    failures += storage_bench::downloadFigures();
    return failures == 0 ? 0 : 1;
}
