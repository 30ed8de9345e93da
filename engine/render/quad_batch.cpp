#include "engine/render/quad_batch.h"

#include <cstddef>
#include <iterator>
#include <vector>

#include "engine/render/draw_counter.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_state.h"
#include "engine/render/matrix_stack.h"

namespace engine {

namespace {

// 16-bit indices reach 65,536 vertices: 16,384 quads per draw.
constexpr size_t kMaxQuads = 16384;

struct Batch {
    GLProgram* program = nullptr;
    GLuint texture = 0;
    GLenum src = GL_ONE;
    GLenum dst = GL_ZERO;
    std::vector<V3F_C4B_T2F> vertices;  // four per quad: tl, bl, tr, br
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    size_t indexQuads = 0;  // quads the index buffer covers
    bool flushing = false;
    bool enabled = true;
};

Batch& batch() {
    static Batch b;
    return b;
}

const Mat4 kIdentity;

V3F_C4B_T2F toClip(const Mat4& m, const V3F_C4B_T2F& v) {
    // What the vertex shader does with u_MVPMatrix; under an orthographic
    // projection of an affine model-view w stays 1.
    const float x = v.vertices.x;
    const float y = v.vertices.y;
    const float z = v.vertices.z;
    V3F_C4B_T2F out = v;
    out.vertices.x = m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12];
    out.vertices.y = m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13];
    out.vertices.z = m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14];
    return out;
}

void ensureBuffers(Batch& b, size_t quads) {
    if (!b.vertexBuffer) {
        glGenBuffers(1, &b.vertexBuffer);
    }
    if (!b.indexBuffer) {
        glGenBuffers(1, &b.indexBuffer);
        b.indexQuads = 0;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indexBuffer);
    if (b.indexQuads < quads) {
        // The triangles of the strip tl, bl, tr, br: the same diagonal.
        std::vector<GLushort> indices(kMaxQuads * 6);
        for (size_t q = 0; q < kMaxQuads; ++q) {
            const auto v = static_cast<GLushort>(q * 4);
            GLushort* i = &indices[q * 6];
            i[0] = v;
            i[1] = static_cast<GLushort>(v + 1);
            i[2] = static_cast<GLushort>(v + 2);
            i[3] = static_cast<GLushort>(v + 2);
            i[4] = static_cast<GLushort>(v + 1);
            i[5] = static_cast<GLushort>(v + 3);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                     GL_STATIC_DRAW);
        b.indexQuads = kMaxQuads;
    }
}

}  // namespace

bool hasQueuedQuads() {
    return !batch().vertices.empty();
}

void forgetQuadBatch() {
    Batch& b = batch();
    b.vertices.clear();
    if (b.program) {
        b.program->release();
        b.program = nullptr;
    }
    b.vertexBuffer = 0;
    b.indexBuffer = 0;
    b.indexQuads = 0;
}

void setQuadBatching(bool on) {
    flushQuadBatch();
    batch().enabled = on;
}

bool isQuadBatching() {
    return batch().enabled;
}

void flushQuadBatch() {
    Batch& b = batch();
    if (b.vertices.empty() || b.flushing) {
        return;
    }
    b.flushing = true;
    const size_t quads = b.vertices.size() / 4;
    b.program->use();
    b.program->setUniformLocationWithMatrix4fv(b.program->getMVPLocation(), kIdentity.m);
    gl::blendFunc(b.src, b.dst);
    gl::bindTexture2D(b.texture);
    gl::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    ensureBuffers(b, quads);
    glBindBuffer(GL_ARRAY_BUFFER, b.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(V3F_C4B_T2F)),
                 b.vertices.data(), GL_STREAM_DRAW);
    constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(VERTEX_ATTRIB_TEX_COORDS, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, nullptr);
    // Everything else draws from client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    addDrawnBatches(1);
    b.vertices.clear();
    b.program->release();
    b.program = nullptr;
    b.flushing = false;
}

bool queueQuad(GLProgram* program, GLuint texture, GLenum blendSrc, GLenum blendDst,
               const Mat4& modelView, const V3F_C4B_T2F_Quad& quad) {
    if (!program || program->getMVPLocation() < 0) {
        return false;
    }
    const Mat4 mvp = projectionStack().top() * modelView;
    const V3F_C4B_T2F corners[4] = {toClip(mvp, quad.tl), toClip(mvp, quad.bl),
                                    toClip(mvp, quad.tr), toClip(mvp, quad.br)};
    // Wholly beyond one edge of the target: GL would clip every fragment away.
    auto all = [&](auto beyond) {
        return beyond(corners[0].vertices) && beyond(corners[1].vertices) &&
               beyond(corners[2].vertices) && beyond(corners[3].vertices);
    };
    if (all([](const Vertex3F& v) { return v.x < -1.f; }) ||
        all([](const Vertex3F& v) { return v.x > 1.f; }) ||
        all([](const Vertex3F& v) { return v.y < -1.f; }) ||
        all([](const Vertex3F& v) { return v.y > 1.f; })) {
        return true;
    }
    const Vec2 around[4] = {{corners[0].vertices.x, corners[0].vertices.y},
                            {corners[1].vertices.x, corners[1].vertices.y},
                            {corners[3].vertices.x, corners[3].vertices.y},
                            {corners[2].vertices.x, corners[2].vertices.y}};
    addFillOfClipQuad(around);
    Batch& b = batch();
    if (!b.vertices.empty() && (b.program != program || b.texture != texture || b.src != blendSrc ||
                                b.dst != blendDst || b.vertices.size() / 4 >= kMaxQuads)) {
        flushQuadBatch();
    }
    if (b.vertices.empty()) {
        program->retain();  // a program dropped from its cache mid-frame still draws
        b.program = program;
        b.texture = texture;
        b.src = blendSrc;
        b.dst = blendDst;
    }
    b.vertices.insert(b.vertices.end(), std::begin(corners), std::end(corners));
    return true;
}

}  // namespace engine
