#pragma once
// Shared drawing of the position-colour shapes: one triangle strip of 16-byte
// vertices through the position-colour program, optionally cut out of what
// lies beneath with a reverse-subtract blend equation.

#include <GLES2/gl2.h>

#include "engine/base/types.h"
#include "engine/render/vertex_types.h"

namespace engine {
class Node;
class GLProgram;
}  // namespace engine

namespace draw {

// The node's program, fetching the standard position-colour one on first use;
// nullptr without a GL context.
engine::GLProgram* positionColorProgram(engine::Node* node);

// Draws count vertices as one strip with the node's program and transform.
// Nothing happens without a GL context.
void drawColorStrip(engine::Node* node, const engine::Mat4& transform,
                    const engine::V3F_C4B* vertices, int count, bool subtract);

// Points the position, colour and texture-coordinate attributes at client-side
// vertices (no array buffer bound), for the sprites that draw their own strip.
void setTexturedVertexPointers(const engine::V3F_C4B_T2F* vertices);

// Left, bottom, right, top space (as origin and size) between a frame's
// untrimmed box and its trimmed rectangle placed at offset from the centre.
engine::Rect trimMargins(const engine::Size& trimmed, const engine::Vec2& offset,
                         const engine::Size& untrimmed);

// Saves the colour and alpha blend equations and sets both to reverse
// subtract; restores them when it goes out of scope.
class ReverseSubtractScope {
public:
    ReverseSubtractScope();
    ~ReverseSubtractScope();
    ReverseSubtractScope(const ReverseSubtractScope&) = delete;
    ReverseSubtractScope& operator=(const ReverseSubtractScope&) = delete;

private:
    GLenum rgb_ = GL_FUNC_ADD;
    GLenum alpha_ = GL_FUNC_ADD;
};

// The fan geometry shared by the circle and the concentrated lines: 2·k·n
// segments of seven vertices (centre, two inner, two outer, two degenerate
// copies; the copies are left out after the last one) starting at startDeg.
void buildFanPositions(engine::V3F_C4B* vertices, int segments, const engine::Vec2& centre,
                       float radius, float width, float startDeg);

// k for a fan of n sectors and step degrees; 0 when n or step is out of range.
int fanSegmentsPerSector(int n, int step);

}  // namespace draw
