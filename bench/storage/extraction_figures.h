#pragma once
// Archive extraction against `unzip -q -o` (throughput and memory growth) and
// the cost of the dispatcher's per-frame poll when nothing runs. Each returns
// the number of figures that missed their target.

namespace storage_bench {

int extractionFigures();
int idlePollFigures();

}  // namespace storage_bench
