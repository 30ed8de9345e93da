#pragma once
// The catalogue at start and the database lock under a merge: loading a
// 1,000-song catalogue from the music database against a bare read of the
// same rows, and the longest time the main thread waits for the database
// while a 10,000-song merge runs on a worker, against the same call idle.

namespace storage_bench {

void catalogueStartFigures();

}  // namespace storage_bench
