#pragma once
// Draw calls issued this frame. Every drawing node adds its draw calls; the
// renderer resets the count at the start of a frame and keeps the last total.

#include <cstdint>

namespace engine {

void addDrawnBatches(uint32_t n);
uint32_t getDrawnBatches();
void resetDrawnBatches();

}  // namespace engine
