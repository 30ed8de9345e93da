#include "engine/render/draw_counter.h"

namespace engine {

namespace {
uint32_t g_drawnBatches = 0;
}

void addDrawnBatches(uint32_t n) {
    g_drawnBatches += n;
}

uint32_t getDrawnBatches() {
    return g_drawnBatches;
}

void resetDrawnBatches() {
    g_drawnBatches = 0;
}

}  // namespace engine
