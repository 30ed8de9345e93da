#pragma once
// A loopback download through the game's transfer against `curl -o` of the
// same file from the same local server. Returns the number of figures that
// missed their target.

namespace storage_bench {

int downloadFigures();

}  // namespace storage_bench
