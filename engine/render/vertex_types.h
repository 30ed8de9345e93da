#pragma once
// Vertex layouts shared by the drawing code. Sizes are part of the contract:
// attribute pointers use these strides.

#include <cstdint>

#include "engine/base/types.h"

namespace engine {

struct Vertex3F {
    float x = 0.f, y = 0.f, z = 0.f;
};

struct Tex2F {
    float u = 0.f, v = 0.f;
};

// Position, colour, texture coordinate: 24 bytes.
struct V3F_C4B_T2F {
    Vertex3F vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Position, colour: 16 bytes.
struct V3F_C4B {
    Vertex3F vertices;
    Color4B colors;
};

// A sprite's four corners in triangle-strip order: tl, bl, tr, br.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

static_assert(sizeof(V3F_C4B_T2F) == 24, "vertex layout");
static_assert(sizeof(V3F_C4B) == 16, "vertex layout");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "quad layout");

}  // namespace engine
