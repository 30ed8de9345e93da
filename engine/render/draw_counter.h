#pragma once
// Draw calls issued this frame. Every drawing node adds its draw calls; the
// renderer resets the count at the start of a frame and keeps the last total.
// Texture binds that reach GL and the fill of sprites and colour layers
// (the share of the target each covers, summed: 1.0 is one full target of
// pixels) are counted alongside, for the benchmarks.

#include <cstdint>

#include "engine/base/types.h"

namespace engine {

void addDrawnBatches(uint32_t n);
uint32_t getDrawnBatches();
void resetDrawnBatches();  // resets the binds and the fill too

void addTextureBind();
uint32_t getTextureBinds();

// A convex quad in clip space (x, y in -1..1 on the target), corners in order
// around it; only its part inside the target counts.
void addFillOfClipQuad(const Vec2 corners[4]);
double getFilledTargets();
// A correction by code that knows its draws cover less than their quads.
void addFilledTargets(double targets);

}  // namespace engine
