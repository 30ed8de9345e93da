/*
 * Holds the GL submission and geometry arithmetic that several shapes share. Colour shapes pass
 * their vertices to drawColorStrip(), which obtains the program through positionColorProgram()
 * and, for cut-outs, wraps the draw call in a ReverseSubtractScope. Textured shapes use only the
 * pointer setup and the margin calculation. For fans, fanSegmentsPerSector() gives the subdivision
 * and buildFanPositions() fills in the positions.
 */
#include "draw/ShapeGL.h"

#include <cmath>
#include <cstddef>

#include "engine/render/draw_counter.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_state.h"
#include "engine/render/quad_batch.h"
#include "engine/render/shader_cache.h"
#include "engine/scene/node.h"

namespace draw {

using namespace engine;

GLProgram* positionColorProgram(Node* node) {
    if (!gl::hasCurrentContext()) {
        return nullptr;
    }
    // A program already set on the node is kept; the cache is asked only when there is none.
    if (!node->getShaderProgram()) {
        if (GLProgram* p = ShaderCache::getInstance()->getProgram(kShaderPositionColor)) {
            node->setShaderProgram(p);
        }
    }
    return node->getShaderProgram();
}

void setTexturedVertexPointers(const V3F_C4B_T2F* vertices) {
    // With buffer 0 bound, the pointers below are real addresses, so the array must stay alive and
    // in place until the draw call has read it. Colour bytes are normalised, 255 becoming 1.0.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);
    const auto* base = reinterpret_cast<const unsigned char*>(vertices);
    glVertexAttribPointer(VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                          base + offsetof(V3F_C4B_T2F, vertices));
    glVertexAttribPointer(VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          base + offsetof(V3F_C4B_T2F, colors));
    glVertexAttribPointer(VERTEX_ATTRIB_TEX_COORDS, 2, GL_FLOAT, GL_FALSE, kStride,
                          base + offsetof(V3F_C4B_T2F, texCoords));
}

Rect trimMargins(const Size& trimmed, const Vec2& offset, const Size& untrimmed) {
    // Trimming is assumed centred, then shifted by offset. A 16 x 12 rectangle in a 20 x 20 box at
    // offset (1, 2) gives left 1 + 2 = 3, bottom 2 + 4 = 6, right 4 - 3 = 1 and top 8 - 6 = 2.
    const float left = offset.x + (untrimmed.width - trimmed.width) / 2.f;
    const float bottom = offset.y + (untrimmed.height - trimmed.height) / 2.f;
    const float right = untrimmed.width - trimmed.width - left;
    const float top = untrimmed.height - trimmed.height - bottom;
    return Rect(left, bottom, right, top);
}

void drawColorStrip(Node* node, const Mat4& transform, const V3F_C4B* vertices, int count,
                    bool subtract) {
    GLProgram* program = positionColorProgram(node);
    if (!program || count <= 0) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins(transform);
    gl::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    constexpr GLsizei kStride = sizeof(V3F_C4B);
    const auto* base = reinterpret_cast<const unsigned char*>(vertices);
    glVertexAttribPointer(VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                          base + offsetof(V3F_C4B, vertices));
    glVertexAttribPointer(VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          base + offsetof(V3F_C4B, colors));
    gl::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (subtract) {
        // The equation now yields destination x (1 - alpha) minus source x alpha. At alpha 1 that
        // cannot exceed zero, so a normalised target is cleared there. The scope ends right after
        // this one draw, so later drawing gets the previous equations back.
        ReverseSubtractScope scope;
        glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    } else {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    }
    addDrawnBatches(1);
}

ReverseSubtractScope::ReverseSubtractScope() {
    engine::flushQuadBatch();  // queued quads draw with the equation they were queued under
    engine::gl::getBlendEquation(rgb_, alpha_);
    engine::gl::blendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT);
}

ReverseSubtractScope::~ReverseSubtractScope() {
    engine::gl::blendEquationSeparate(rgb_, alpha_);
}

// Writes positions only; colours are left to the caller. The array needs room for 7 * segments - 2
// vertices, for example 26 for four segments.
void buildFanPositions(V3F_C4B* v, int segments, const Vec2& c, float radius, float width,
                       float startDeg) {
    constexpr double kPi = 3.14159265358979323846;
    const double stepRad = 2.0 * kPi / segments;
    const double start = startDeg * kPi / 180.0;
    const float inner = radius - width;
    for (int j = 0; j < segments; ++j) {
        double a0 = start + stepRad * j;
        double a1 = a0 + stepRad;
        float c0 = static_cast<float>(std::cos(a0));
        float s0 = static_cast<float>(std::sin(a0));
        float c1 = static_cast<float>(std::cos(a1));
        float s1 = static_cast<float>(std::sin(a1));
        // Five vertices make three triangles: centre to inner edge, then two filling the band out
        // to the radius. With four segments, start 0, radius 10 and width 3 around the origin, the
        // first segment is (0,0), (7,0), (0,7), (10,0), (0,10).
        V3F_C4B* seg = v + 7 * j;
        seg[0].vertices = {c.x, c.y, 0.f};
        seg[1].vertices = {c.x + inner * c0, c.y + inner * s0, 0.f};
        seg[2].vertices = {c.x + inner * c1, c.y + inner * s1, 0.f};
        seg[3].vertices = {c.x + radius * c0, c.y + radius * s0, 0.f};
        seg[4].vertices = {c.x + radius * c1, c.y + radius * s1, 0.f};
        // Repeating the last outer point and the next centre joins the segments with zero-area
        // triangles; the last segment has nothing to join.
        if (j + 1 < segments) {
            seg[5].vertices = seg[4].vertices;
            seg[6].vertices = {c.x, c.y, 0.f};  // the next segment's centre
        }
    }
}

int fanSegmentsPerSector(int n, int step) {
    // The limit of 180 keeps the whole-number division below at 1 or more, so valid input never
    // gives 0.
    if (n < 1 || n > 180 || step <= 0) {
        return 0;
    }
    int per = 180 / n;
    // Rounds up: for n = 7 and step = 10, per is 25 and the result is 34 / 10 = 3.
    return (per + step - 1) / step;
}

}  // namespace draw
